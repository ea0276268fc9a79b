/*
 * Builds a terrain layer from its XML description and serves the tiles that grow under it. The
 * loader reads both archives and the options. The constructor hands the factors and tags to the
 * elevation archive's spatial layout, which the layer looks up anew on each use. editNode() makes
 * the root, after which createLoadRequest() and createLayerContext() supply a mesh request and a
 * context for a tile. The matrix helpers treat points as row vectors, so in multiply(a, b) it is a
 * that applies first.
 */
#include "layers/QxTerrainLayer.h"

#include "application/loading/QxLayerDescription.h"
#include "archivemanager/QxArchiveManager.h"
#include "foundation/QxStringToolbox.h"
#include "layerdata/QxRealArchive.h"
#include "layerdata/QxSpatialLayout.h"
#include "layers/QxLayerVisitor.h"
#include "layers/QxTerrainMeshRequest.h"
#include "layers/QxTerrainTileContext.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialTagMap.h"
#include "textures/QxGraphicsTexture.h"
#include "tiles/QxPagedLOD.h"
#include "xml/QxXmlNode.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr float mscIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

} // namespace

// The factors are kept in the layout and not in the layer. Without an elevation archive whose root
// is a spatial layout they are dropped, and the getters answer NaN.
QxTerrainLayer::QxTerrainLayer(const std::string& name, const std::string& semanticTag,
                               QxArchiveManager* archiveManager, QxSpatialTagMap& tagMap, QxRealArchive* dem,
                               QxRealArchive* carto, int distanceMode, bool noUnload, bool extraPixel,
                               float lodFactor, float loadFactor)
    : QxLayer(name, semanticTag, tagMap, noUnload, archiveManager), mDem(dem), mCarto(carto),
      mDistanceMode(distanceMode), mExtraPixel(extraPixel)
{
    // Gives getDiffuseMatrix() defined values from the start, although the matrix still counts as
    // not computed.
    std::memcpy(mDiffuseMatrix, mscIdentity, sizeof(mDiffuseMatrix));
    if (QxSpatialLayout* layout = editSpatialLayout()) {
        layout->setLODFactor(lodFactor);
        layout->setLoadFactor(loadFactor);
        layout->initTags(tagMap);
    }
}

QxTerrainLayer::~QxTerrainLayer() = default;

QxRefPtr<QxLoadRequest> QxTerrainLayer::createLoadRequest(QxSpatial* tileNode, int partId)
{
    return new QxTerrainMeshRequest(this, tileNode, partId);
}

QxSpatialContext* QxTerrainLayer::createLayerContext(QxSpatialContext* parent, int quadrant)
{
    return new QxTerrainTileContext(parent ? parent->asTerrainTileContext() : nullptr, quadrant);
}

QxTerrainTileContext* QxTerrainLayer::getTileContext(const QxSpatial& tile) const
{
    QxSpatialContext* context = tile.getContext(getLayerNameTag());
    return context ? context->asTerrainTileContext() : nullptr;
}

void QxTerrainLayer::visitSpatial(QxSpatial& spatial)
{
    QxTerrainTileContext* tile = getTileContext(spatial);
    // The mesh request tags a mesh with the layer's name but puts no tile context on it, so for a
    // mesh the context is found one level up, on the tile node.
    if (!tile && spatial.getParent())
        tile = getTileContext(*spatial.getParent());
    // Later searches by descendants pass over this tile and go on to the next ancestor that has an
    // image.
    if (tile)
        tile->setTexture(nullptr);
}

QxNode* QxTerrainLayer::editNode()
{
    if (mNode)
        return mNode.get();
    // Nothing is stored on this way out, so a later call can still succeed once the layout is
    // there.
    QxSpatialLayout* layout = editSpatialLayout();
    if (!layout)
        return nullptr;
    QxRefPtr<QxNode> node(new QxNode());
    node->setName("QxTerrainLayer::" + getName());
    node->setContext(getLayerNameTag(), new QxTerrainTileContext(nullptr, 0));
    if (QxArchiveManager* archiveManager = getArchiveManager()) {
        QxRefPtr<QxPagedLOD> root = layout->createRoot(*archiveManager);
        // A context without parent ends the climb in findBorrowedImage(), so the root tile has
        // nothing to borrow from.
        root->setContext(getLayerNameTag(), new QxTerrainTileContext(nullptr, 0));
        root->setDistanceMode(mDistanceMode);
        root->setNoUnload(getNoUnload());
        node->addChild(root.get());
    }
    node->setWorldBoundDirty(true, true);
    node->setUpdateBoundDirty(true);
    setNode(node.get());
    return mNode.get();
}

QxSpatialLayout* QxTerrainLayer::editSpatialLayout()
{
    QxDataLayout* layout = mDem ? mDem->getLayout() : nullptr;
    return layout ? layout->asSpatialLayout() : nullptr;
}

const QxSpatialLayout* QxTerrainLayer::getSpatialLayout() const
{
    const QxDataLayout* layout = mDem ? mDem->getLayout() : nullptr;
    return layout ? layout->asSpatialLayout() : nullptr;
}

void QxTerrainLayer::setLODFactor(float factor)
{
    if (QxSpatialLayout* layout = editSpatialLayout())
        layout->setLODFactor(factor);
}

void QxTerrainLayer::setLoadFactor(float factor)
{
    if (QxSpatialLayout* layout = editSpatialLayout())
        layout->setLoadFactor(factor);
}

float QxTerrainLayer::getLODFactor() const
{
    const QxSpatialLayout* layout = getSpatialLayout();
    // NaN stands for "no layout". It compares unequal even to itself, so callers have to test it
    // with std::isnan.
    return layout ? layout->getLODFactor() : std::numeric_limits<float>::quiet_NaN();
}

float QxTerrainLayer::getLoadFactor() const
{
    const QxSpatialLayout* layout = getSpatialLayout();
    return layout ? layout->getLoadFactor() : std::numeric_limits<float>::quiet_NaN();
}

void QxTerrainLayer::accept(QxLayerVisitor& visitor)
{
    visitor.visitLayer(*this);
}

void QxTerrainLayer::detachArchiveManager()
{
    // The base class does not know the two archives, so they are detached separately below.
    QxLayer::detachArchiveManager();
    if (mDem)
        mDem->detachArchiveManager();
    if (mCarto)
        mCarto->detachArchiveManager();
}

void QxTerrainLayer::computeDiffuseMatrix(int size)
{
    if (mDiffuseMatrixComputed)
        return;
    // Without border pixels the size plays no part, so the matrix is settled even by a call with
    // size 0. Mesh requests borrow no image until the computed flag is set.
    if (!mExtraPixel) {
        std::memcpy(mDiffuseMatrix, mscIdentity, sizeof(mDiffuseMatrix));
        mDiffuseMatrixComputed = true;
        return;
    }
    // The flag stays false, so the next image with a known size gets its turn.
    if (size <= 0)
        return;
    // Skip the outer pixel of each border: move in by one pixel, then keep all but two.
    const float pixel = 1.0f / static_cast<float>(size);
    float translate[16];
    std::memcpy(translate, mscIdentity, sizeof(translate));
    translate[12] = pixel;
    translate[13] = pixel;
    float scale[16];
    std::memcpy(scale, mscIdentity, sizeof(scale));
    // With a side of 256 pixels, pixel is 0.00390625 and the scale 0.9921875, which is 254 / 256.
    scale[0] = 1.0f - 2.0f * pixel;
    scale[5] = 1.0f - 2.0f * pixel;
    multiply(translate, scale, mDiffuseMatrix);
    mDiffuseMatrixComputed = true;
}

// Maps a tile's 0 to 1 coordinates onto its quarter of the parent's image. Quadrant 1, for
// example, takes (u, v) to (0.5u + 0.5, 0.5v + 0.5), the quarter from (0.5, 0.5) to (1, 1).
void QxTerrainLayer::quarterMatrix(int quadrant, float matrix[16])
{
    static const float offsets[4][2] = {{0.0f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.5f, 0.0f}};
    std::memcpy(matrix, mscIdentity, 16 * sizeof(float));
    matrix[0] = 0.5f;
    matrix[5] = 0.5f;
    // A quadrant out of range counts as 0, which keeps the table lookup within bounds.
    const int q = quadrant >= 0 && quadrant < 4 ? quadrant : 0;
    matrix[12] = offsets[q][0];
    matrix[13] = offsets[q][1];
}

void QxTerrainLayer::multiply(const float a[16], const float b[16], float out[16])
{
    // findBorrowedImage() multiplies in place. Writing straight into out would overwrite terms
    // that later sums still read.
    float result[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a[i * 4 + k] * b[k * 4 + j];
            result[i * 4 + j] = sum;
        }
    std::memcpy(out, result, sizeof(result));
}

// Starts at the parent and never looks at the tile's own image. Example: a tile in quadrant 1 of a
// parent that is itself quadrant 2, with an image only on the grandparent, gets (u, v) to (0.25u +
// 0.25, 0.25v + 0.25).
QxGraphicsTexture* QxTerrainLayer::findBorrowedImage(const QxTerrainTileContext& tile, float matrix[16])
{
    std::memcpy(matrix, mscIdentity, 16 * sizeof(float));
    for (const QxTerrainTileContext* context = &tile; context->getParent(); context = context->getParent()) {
        float quarter[16];
        quarterMatrix(context->getQuadrant(), quarter);
        // The younger generation's quarter stands on the left and so applies first. The other
        // order would pick the wrong part of the image as soon as two generations are climbed.
        multiply(matrix, quarter, matrix);
        if (QxGraphicsTexture* image = context->getParent()->getTexture())
            return image;
    }
    // The matrix now holds the product up to the root and belongs to no image, so callers must
    // test the pointer first.
    return nullptr;
}

QxRefPtr<QxLayer> QxTerrainLayerLoader::load(const QxLayerDescription& description,
                                             QxArchiveManager* archiveManager)
{
    // The owner is the tag map that the constructor takes by reference, so it has to exist.
    if (!archiveManager || !archiveManager->getOwner())
        return nullptr;
    const QxXmlNode& node = description.mNode;
    const std::string base = getBaseFolder(*archiveManager);
    const std::string semanticTag = readString(node, "@semanticTag");
    QxRefPtr<QxRealArchive> dem = loadArchive(description.mName, "elevation archive", base,
                                              readString(node, "@demArchive"), *archiveManager);
    QxRefPtr<QxRealArchive> carto = loadArchive(description.mName, "imagery archive", base,
                                                readString(node, "@cartoArchive"), *archiveManager);
    const int distanceMode = parseDistancePolicy(readString(node, "@distancePolicy"));
    const bool noUnload = QxStringToolbox::toBool(readString(node, "@noUnload"));
    const bool extraPixel = QxStringToolbox::toBool(readString(node, "@extraPixel"));
    const float lodFactor = readFloat(node, "@LODFactor", 1.5f);
    const float loadFactor = readFloat(node, "@loadFactor", 0.8f);
    // The layout receives the square roots: the defaults 1.5 and 0.8 become about 1.225 and 0.894.
    // setLODFactor() and setLoadFactor() take no root, so their callers pass values already on
    // that scale.
    QxRefPtr<QxLayer> layer(new QxTerrainLayer(description.mName, semanticTag, archiveManager,
                                               *archiveManager->getOwner(), dem.get(), carto.get(), distanceMode,
                                               noUnload, extraPixel, std::sqrt(lodFactor), std::sqrt(loadFactor)));
    finishLayer(*layer, node);
    return layer;
}
