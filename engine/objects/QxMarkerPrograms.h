#pragma once

#include "foundation/QxRefPtr.h"

#include <cstdint>

class QxGeometry;
class QxGraphicsTexture;
class QxIndexBuffer;
class QxRenderBatch;
class QxRenderBinRegistry;
class QxRenderingTechniqueInstance;
class QxRenderingTechniqueLibrary;
class QxVertexBuffer;
class QxVisual;

// The stock drawables of markers and lines: the textured unit quad of icons and image labels, the flat line
// strip of tracks, the coloured and the textured ribbon of lines, and a unit icosahedron. Each builder
// returns a new visual (count 0, for a QxRefPtr to take) over a new model of one render batch; the caller
// names it, places it and owns it. The builders pick the technique by name from the library (the library's
// first technique when the name is missing), fill the vertices, and write uniforms and samplers into pass 0
// of the technique instance, each only when the technique declares it. They return null when there is no
// technique to draw with (a null library or instance, an empty library).
//
// Every textured quad draws the one unit quad this object keeps; what differs between markers (texture,
// colour, texture rectangle, depth state) lives in the caller's technique instance and the visual's scale,
// so two quads built with one instance share those settings. Visuals hold their own references to the
// shared buffers: deleting this object leaves the markers intact. The viewer keeps one (getMarkerPrograms)
// while a configuration is loaded. Main thread only; no lock.
class QxMarkerPrograms
{
public:
    QxMarkerPrograms();
    QxMarkerPrograms(const QxMarkerPrograms&) = delete;
    QxMarkerPrograms& operator=(const QxMarkerPrograms&) = delete;
    ~QxMarkerPrograms();

    // The quad of the texture rectangle (0, 0, 1, 1) in white.
    QxVisual* createTexturedBatch(const float size[2], QxGraphicsTexture* texture,
                                  QxRenderingTechniqueInstance* instance);
    // A marker's quad, size[0] by size[1] scene units centred on the visual's origin in its x-y plane
    // (the visual's local scale): the instance gets "uUniformColor" = colour, the texture in "sDiffuse", a
    // texture matrix "uDiffuseMatrix" mapping the quad's (s, t) onto (x + width s, y + height t) of
    // rect = (x, y, width, height), and a depth state of its own that tests but never writes. A null size,
    // rectangle or colour stands for 1 x 1, the whole texture or white.
    QxVisual* createTexturedQuad(const float size[2], QxGraphicsTexture* texture, const float rect[4],
                                 const float colour[4], QxRenderingTechniqueInstance* instance);
    // In white.
    QxVisual* createTexturedQuad(const float size[2], QxGraphicsTexture* texture, const float rect[4],
                                 QxRenderingTechniqueInstance* instance);
    // The whole texture, in the colour.
    QxVisual* createTexturedQuadWithColor(const float size[2], QxGraphicsTexture* texture, const float colour[4],
                                          QxRenderingTechniqueInstance* instance);
    // The rectangle in texels (x, y, width, height) of the texture's level 0; a texture without a size yet
    // (or none) gives the whole texture.
    QxVisual* createTexturedQuad(const float size[2], QxGraphicsTexture* texture, const std::int32_t texels[4],
                                 QxRenderingTechniqueInstance* instance);
    QxVisual* createTexturedQuad(const float size[2], QxGraphicsTexture* texture, const std::int32_t texels[4],
                                 const float colour[4], QxRenderingTechniqueInstance* instance);

    // As createTexturedQuad, on a quad of its own whose four vertices carry the colour (each component
    // x 255) instead of "uUniformColor".
    QxVisual* createColoredQuad(const float size[2], QxGraphicsTexture* texture, const float rect[4],
                                const float colour[4], QxRenderingTechniqueInstance* instance);
    QxVisual* createColoredQuad(const float size[2], QxGraphicsTexture* texture, const float colour[4],
                                QxRenderingTechniqueInstance* instance);
    QxVisual* createColoredQuad(const float size[2], QxGraphicsTexture* texture, const std::int32_t texels[4],
                                const float colour[4], QxRenderingTechniqueInstance* instance);

    // A line strip through the points ("P3f", static buffer) drawn with "track" in one colour and width. It
    // sets no render bin: it is drawn in the bin of its parents, or "scene".
    QxVisual* createTrackLine(QxRenderingTechniqueLibrary* library, int count, const float (*points)[3],
                              const float colour[4], float width);
    // A triangle strip through the positions, facing +z, with a colour per vertex when colours are given
    // ("P3fN3fC4b", else "P3fN3f"; drawn from memory), drawn with "sceneColoredWithTransform". A ribbon whose
    // smallest alpha is below 0.999 (any ribbon without colours) is translucent: blended, no depth writes, in
    // the bin "transparent"; otherwise opaque in "scene". drawOnTop switches the depth test off. A bin the
    // registry lacks leaves the visual without render context.
    QxVisual* createColoredRibbon(QxRenderingTechniqueLibrary* library, bool drawOnTop, QxRenderBinRegistry* bins,
                                  int count, const float (*positions)[3], const float (*colours)[4]);
    // As createColoredRibbon; with both a texture and texture coordinates the ribbon is textured
    // ("T02f" appended, "sceneTexturedWithTransform", the texture repeating in both directions, "uHasColor"
    // = 1), and a non-zero animation speed scrolls the texture along t by one repetition every
    // textureLength / animationSpeed seconds (backwards for a negative speed). A texture makes the ribbon
    // translucent.
    QxVisual* createTexturedRibbon(QxRenderingTechniqueLibrary* library, bool drawOnTop, QxRenderBinRegistry* bins,
                                   int count, const float (*positions)[3], float textureLength,
                                   float animationSpeed, const float (*colours)[4], const float (*texCoords)[2],
                                   QxGraphicsTexture* texture);
    // A unit icosahedron drawn with "sceneUniformColorWithTransform": its 20 triangles, or its 30 edges.
    QxVisual* createSphere(QxRenderingTechniqueLibrary* library);
    QxVisual* createWireSphere(QxRenderingTechniqueLibrary* library);

    // The unit quad (-0.5 to 0.5 in x and y, z 0, texture coordinates 0 to 1 from the corner (-0.5, -0.5)) as
    // a four-vertex triangle strip in a static buffer, "P3fT02f", or "P3fT02fC4b" in opaque white.
    static QxGeometry* createQuadGeometry(bool withColor);

    // The shared unit quad; null before the first textured quad.
    QxGeometry* getQuadGeometry() const { return mQuadGeometry.get(); }

private:
    // The icosahedron's vertices, triangles and edges, made together on first use.
    void buildSphere();

    QxRefPtr<QxGeometry> mQuadGeometry;
    QxRefPtr<QxVertexBuffer> mSphereVertices;
    QxRefPtr<QxIndexBuffer> mSphereTriangles;
    QxRefPtr<QxIndexBuffer> mSphereEdges;
};

// Quad geometries for overlays (new, count 0): four vertices in the order given as a triangle strip in a
// static buffer. Textured: "P3fT02f". Coloured: "P3fC4b", each colour component given as 0 to 255 (clamped,
// truncated). The outline draws the same four vertices as a line strip through the one-byte indices 0, 1, 3
// and 2.
QxGeometry* createTexturedQuadGeometry(const float positions[4][3], const float texCoords[4][2]);
QxGeometry* createColoredQuadGeometry(const float positions[4][3], const float colours[4][4]);
QxGeometry* createColoredQuadOutline(const float positions[4][3], const float colours[4][4]);

// The engine's debug wire cube: the twelve edges of [-1, 1]^3 drawn with "sceneUniformColorWithTransform",
// one batch for the whole engine, made when a viewer takes a configuration into use and released when one
// unloads it (a later creation replaces the batch). Null while none exists, or when the library has no
// technique. Main thread only.
void createDebugWireCube(QxRenderingTechniqueLibrary* library);
void releaseDebugWireCube();
QxRenderBatch* getDebugWireCube();
