#include "QxVenueModelBuilder.h"

#include "buffers/QxDataBuffer.h"
#include "objects/QxVisual.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxGraphicsBuffer.h"
#include "renderer/QxIndexBuffer.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderer/QxRenderingTechniqueLibrary.h"
#include "renderer/QxVertexBuffer.h"
#include "renderer/QxVertexFormat.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

namespace {

const char* const kTechnique = "sceneColoredWithTransform";
// Metres between a building's outer and inner wall faces.
constexpr double kWallThickness = 0.1;

struct Vec
{
    double mX, mY, mZ;
};

Vec operator-(const Vec& a, const Vec& b)
{
    return {a.mX - b.mX, a.mY - b.mY, a.mZ - b.mZ};
}

Vec cross(const Vec& a, const Vec& b)
{
    return {a.mY * b.mZ - a.mZ * b.mY, a.mZ * b.mX - a.mX * b.mZ, a.mX * b.mY - a.mY * b.mX};
}

struct Rgb
{
    double mRed, mGreen, mBlue;
};

constexpr Rgb rgb(unsigned hex)
{
    return {double((hex >> 16) & 0xff), double((hex >> 8) & 0xff), double(hex & 0xff)};
}

// The triangles of one model, each face with vertices of its own in its shade.
class Mesh
{
public:
    // A flat polygon, its corners counter-clockwise seen from outside (the side its normal faces).
    void addFace(const std::vector<Vec>& corners, const Rgb& colour)
    {
        assert(corners.size() >= 3);
        Vec normal = cross(corners[1] - corners[0], corners[2] - corners[0]);
        const double length = std::sqrt(normal.mX * normal.mX + normal.mY * normal.mY + normal.mZ * normal.mZ);
        if (!(length > 1e-12))
            return;
        normal = {normal.mX / length, normal.mY / length, normal.mZ / length};
        // A light high in the south-west: the top brightest, the fronts the start camera sees next, the
        // faces turned east darkest.
        static const Vec light = [] {
            const Vec d{-0.4, -0.6, 0.7};
            const double n = std::sqrt(d.mX * d.mX + d.mY * d.mY + d.mZ * d.mZ);
            return Vec{d.mX / n, d.mY / n, d.mZ / n};
        }();
        const double facing = normal.mX * light.mX + normal.mY * light.mY + normal.mZ * light.mZ;
        const double shade = 0.5 + 0.5 * std::max(facing, 0.0);
        const auto channel = [shade](double value) {
            return static_cast<uint8_t>(std::clamp(std::lround(value * shade), 0L, 255L));
        };
        const uint8_t colour4[4] = {channel(colour.mRed), channel(colour.mGreen), channel(colour.mBlue), 255};
        const size_t first = mVertices.size();
        for (const Vec& corner : corners) {
            Vertex vertex;
            vertex.mPosition[0] = float(corner.mX);
            vertex.mPosition[1] = float(corner.mY);
            vertex.mPosition[2] = float(corner.mZ);
            std::memcpy(vertex.mColour, colour4, sizeof colour4);
            mVertices.push_back(vertex);
        }
        assert(mVertices.size() <= 65536 && "models are small");
        for (size_t i = 1; i + 1 < corners.size(); ++i)
            for (size_t corner : {first, first + i, first + i + 1})
                mIndices.push_back(static_cast<uint16_t>(corner));
    }

    // An upright box without its bottom.
    void addBox(const Vec& low, const Vec& high, const Rgb& colour)
    {
        const double x0 = low.mX, y0 = low.mY, z0 = low.mZ, x1 = high.mX, y1 = high.mY, z1 = high.mZ;
        addFace({{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}}, colour);
        addFace({{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}}, colour);
        addFace({{x1, y1, z0}, {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}}, colour);
        addFace({{x0, y1, z0}, {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}}, colour);
        addFace({{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}}, colour);
    }

    // An upright frustum around the z axis from radius `bottom` at z0 to `top` at z1 (0: a cone), with its
    // top cap when it has one; no bottom.
    void addFrustum(double z0, double z1, double bottom, double top, int sides, const Rgb& colour,
                    const Rgb& capColour)
    {
        const auto at = [sides](int i, double radius, double z) {
            const double angle = 2.0 * std::numbers::pi * double(i % sides) / double(sides);
            return Vec{radius * std::cos(angle), radius * std::sin(angle), z};
        };
        for (int i = 0; i < sides; ++i) {
            if (top > 0.0)
                addFace({at(i, bottom, z0), at(i + 1, bottom, z0), at(i + 1, top, z1), at(i, top, z1)}, colour);
            else
                addFace({at(i, bottom, z0), at(i + 1, bottom, z0), {0.0, 0.0, z1}}, colour);
        }
        if (top > 0.0) {
            std::vector<Vec> cap;
            for (int i = 0; i < sides; ++i)
                cap.push_back(at(i, top, z1));
            addFace(cap, capColour);
        }
    }

    QxRefPtr<QxGeometry> makeGeometry() const
    {
        QxRefPtr<QxVertexFormat> format(QxVertexFormat::fromString("P3fC4b"));
        QxRefPtr<QxVertexBuffer> vertices(
            new QxVertexBuffer(format.get(), static_cast<int>(mVertices.size()), QxGraphicsBuffer::eUsageStatic));
        assert(format->getStride() == int(sizeof(Vertex)));
        std::memcpy(vertices->getData()->getData(), mVertices.data(), mVertices.size() * sizeof(Vertex));
        QxRefPtr<QxIndexBuffer> indices(
            new QxIndexBuffer(static_cast<int>(mIndices.size()), 2, QxGraphicsBuffer::eUsageStatic));
        std::memcpy(indices->getData()->getData(), mIndices.data(), mIndices.size() * sizeof(uint16_t));
        return QxRefPtr<QxGeometry>(new QxGeometry(QxGeometry::eTriangles, vertices.get(), indices.get(), true));
    }

private:
    struct Vertex
    {
        float mPosition[3];
        uint8_t mColour[4];
    };

    std::vector<Vertex> mVertices;
    std::vector<uint16_t> mIndices;
};

// 1.8 m long, seat at 0.5 m, backrest to 0.9 m along its north edge.
void makeBench(Mesh& mesh)
{
    const Rgb wood = rgb(0xb07a43), backrest = rgb(0x9c6a38), metal = rgb(0x4a4d52);
    mesh.addBox({-0.9, -0.24, 0.42}, {0.9, 0.2, 0.5}, wood);
    mesh.addBox({-0.9, 0.16, 0.58}, {0.9, 0.24, 0.9}, backrest);
    for (double x : {-0.75, 0.69}) {
        mesh.addBox({x, -0.2, 0.0}, {x + 0.06, -0.14, 0.42}, metal);
        mesh.addBox({x, 0.14, 0.0}, {x + 0.06, 0.2, 0.42}, metal);
        mesh.addBox({x, 0.2, 0.42}, {x + 0.06, 0.24, 0.58}, metal);
    }
}

// 2.3 m tall: a plinth, a blue column with a pale screen on its front, a white cap.
void makeKiosk(Mesh& mesh)
{
    const Rgb plinth = rgb(0x55585e), column = rgb(0x1f5fa8), screen = rgb(0xbfe6ff), cap = rgb(0xf4f4f0);
    mesh.addFrustum(0.0, 0.15, 0.5, 0.45, 12, plinth, plinth);
    mesh.addFrustum(0.15, 2.1, 0.35, 0.35, 12, column, column);
    mesh.addFrustum(2.1, 2.3, 0.42, 0.42, 12, cap, cap);
    mesh.addBox({-0.24, -0.41, 0.95}, {0.24, -0.3, 1.65}, screen);
}

// 3.2 m tall: a terracotta pot, a trunk and two tiers of foliage.
void makeTree(Mesh& mesh)
{
    const Rgb pot = rgb(0xb5562f), soil = rgb(0x4a3322), trunk = rgb(0x6b4423), lower = rgb(0x3a8a36),
              upper = rgb(0x52a84a);
    mesh.addFrustum(0.0, 0.7, 0.42, 0.55, 10, pot, soil);
    mesh.addFrustum(0.7, 1.4, 0.08, 0.08, 6, trunk, trunk);
    mesh.addFrustum(1.2, 2.5, 0.95, 0.0, 10, lower, lower);
    mesh.addFrustum(1.9, 3.2, 0.72, 0.0, 10, upper, upper);
}

struct Catalogue
{
    const char* mName;
    void (*mMake)(Mesh&);
};

// Sorted by name.
const Catalogue kModels[] = {{"bench", &makeBench}, {"kiosk", &makeKiosk}, {"tree", &makeTree}};

// One batch of the mesh's triangles, named.
QxRefPtr<QxVisual> makeVisual(QxRenderingTechniqueLibrary& techniques, const std::string& name, const Mesh& mesh)
{
    QxRefPtr<QxGeometry> geometry = mesh.makeGeometry();
    QxRefPtr<QxRenderingTechniqueInstance> technique(techniques.createInstance(kTechnique));
    QxRefPtr<QxModel> model(new QxModel());
    model->addRenderBatch(new QxRenderBatch(geometry.get(), technique.get()));
    QxRefPtr<QxVisual> visual(new QxVisual(model.get()));
    visual->setName(name);
    // Bounds as the engine would compute them, so the archive holds them ready.
    visual->updateBound();
    return visual;
}

} // namespace

QxVenueModelBuilder::QxVenueModelBuilder() : mTechniques(new QxRenderingTechniqueLibrary())
{
    mTechniques->getOrCreateTechnique(kTechnique);
}

QxVenueModelBuilder::~QxVenueModelBuilder() = default;

const std::vector<std::string>& QxVenueModelBuilder::getNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const Catalogue& model : kModels)
            out.push_back(model.mName);
        return out;
    }();
    return names;
}

bool QxVenueModelBuilder::isName(const std::string& name)
{
    const std::vector<std::string>& names = getNames();
    return std::binary_search(names.begin(), names.end(), name);
}

QxRefPtr<QxVisual> QxVenueModelBuilder::build(const std::string& name) const
{
    const Catalogue* found = nullptr;
    for (const Catalogue& model : kModels)
        if (name == model.mName)
            found = &model;
    if (!found)
        return nullptr;
    Mesh mesh;
    found->mMake(mesh);
    return makeVisual(*mTechniques, name, mesh);
}

QxRefPtr<QxVisual> QxVenueModelBuilder::buildShell(const std::string& name,
                                                   const std::vector<std::pair<double, double>>& ring,
                                                   double bottom, double top, unsigned colour) const
{
    if (ring.size() < 3 || !(top > bottom))
        return nullptr;
    // Counter-clockwise seen from above, so that each wall's outer face runs counter-clockwise from outside.
    double area = 0.0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const auto& [x0, y0] = ring[i];
        const auto& [x1, y1] = ring[(i + 1) % ring.size()];
        area += x0 * y1 - x1 * y0;
    }
    Mesh mesh;
    const Rgb walls = rgb(colour);
    for (size_t i = 0; i < ring.size(); ++i) {
        const size_t next = (i + 1) % ring.size();
        const auto& [ax, ay] = ring[area >= 0.0 ? i : next];
        const auto& [bx, by] = ring[area >= 0.0 ? next : i];
        mesh.addFace({{ax, ay, bottom}, {bx, by, bottom}, {bx, by, top}, {ax, ay, top}}, walls);
        // The inside, seen over the far walls from above: a wall's thickness in, so that the two faces never
        // meet in the depth buffer where both are drawn.
        const double length = std::hypot(bx - ax, by - ay);
        if (!(length > 0.0))
            continue;
        const double inX = -(by - ay) / length * kWallThickness, inY = (bx - ax) / length * kWallThickness;
        mesh.addFace({{bx + inX, by + inY, bottom},
                      {ax + inX, ay + inY, bottom},
                      {ax + inX, ay + inY, top},
                      {bx + inX, by + inY, top}},
                     walls);
    }
    return makeVisual(*mTechniques, name, mesh);
}
