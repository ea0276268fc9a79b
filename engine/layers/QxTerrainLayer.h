#pragma once

#include "layers/QxLayer.h"
#include "layers/QxLayerLoader.h"

class QxGraphicsTexture;
class QxRealArchive;
class QxTerrainTileContext;

// A tiled terrain: a quadtree of elevation tiles (the DEM archive: root a spatial layout, parts switch
// nodes holding the tiles' meshes) draped with map imagery (the carto archive: the tiles' images by the
// same tile id, encoded image files). A tile shows as soon as its mesh is loaded; until its own image
// arrives it borrows the nearest ancestor's, through a texture matrix that selects the right quarter of
// it per generation. The layer node has no alpha or colour matrix.
//
// Threads: meshes and images are read on load threads into new objects; tile contexts, textures and
// technique instances of live tiles change only in the requests' main-thread completions.
class QxTerrainLayer : public QxLayer
{
    QX_DECLARE_CLASS_TYPE(QxTerrainLayer)

public:
    // When the DEM root is a spatial layout it takes the factors (already square-rooted) and the tags.
    QxTerrainLayer(const std::string& name, const std::string& semanticTag, QxArchiveManager* archiveManager,
                   QxSpatialTagMap& tagMap, QxRealArchive* dem, QxRealArchive* carto, int distanceMode,
                   bool noUnload, bool extraPixel, float lodFactor, float loadFactor);
    ~QxTerrainLayer() override;

    QxRefPtr<QxLoadRequest> createLoadRequest(QxSpatial* tileNode, int partId) override;
    // A tile context below `parent` (a terrain tile context, or null for the root).
    QxSpatialContext* createLayerContext(QxSpatialContext* parent, int quadrant) override;
    // The released tile's context (the spatial's under the layer's name tag, else its parent's) lets go of
    // its image.
    void visitSpatial(QxSpatial& spatial) override;
    // Named "QxTerrainLayer::<name>", with a root tile context and the layout's root. Null while the DEM
    // archive has no spatial layout.
    QxNode* editNode() override;
    QxSpatialLayout* editSpatialLayout() override;
    const QxSpatialLayout* getSpatialLayout() const;
    void setLODFactor(float factor) override;
    void setLoadFactor(float factor) override;
    float getLODFactor() const override;
    float getLoadFactor() const override;
    void accept(QxLayerVisitor& visitor) override;
    void detachArchiveManager() override;

    QxRealArchive* getDemArchive() const { return mDem.get(); }
    QxRealArchive* getCartoArchive() const { return mCarto.get(); }
    int getDistanceMode() const { return mDistanceMode; }
    bool hasExtraPixel() const { return mExtraPixel; }

    // The matrix that maps texture coordinates into an image (16 floats, rows stored one after the other,
    // translation in the fourth row): the identity, or, for images with one extra pixel on each border,
    // the one that leaves those pixels out. Computed once, from the first image whose size is known.
    const float* getDiffuseMatrix() const { return mDiffuseMatrix; }
    bool isDiffuseMatrixComputed() const { return mDiffuseMatrixComputed; }
    // `size` is the image's side in pixels; ignored (0 or less) while the image's size is unknown, which
    // only matters with the extra-pixel flag. Main thread.
    void computeDiffuseMatrix(int size);

    // The context of the tile under the layer's name tag, or null.
    QxTerrainTileContext* getTileContext(const QxSpatial& tile) const;

    // Main thread. The image a tile without its own borrows (null when no ancestor has one) and, in
    // `matrix`, the product of the quarter matrices of the generations climbed.
    static QxGraphicsTexture* findBorrowedImage(const QxTerrainTileContext& tile, float matrix[16]);
    // The quarter matrix of a quadrant: a scale by 0.5 then the quarter's offset.
    static void quarterMatrix(int quadrant, float matrix[16]);
    // out = a x b on stored rows; out may be a or b.
    static void multiply(const float a[16], const float b[16], float out[16]);

private:
    QxRefPtr<QxRealArchive> mDem;
    QxRefPtr<QxRealArchive> mCarto;
    int mDistanceMode;
    float mDiffuseMatrix[16];
    bool mExtraPixel;
    bool mDiffuseMatrixComputed = false;
};

// Registered under "QxTerrainLayer": "@semanticTag", "@demArchive" and "@cartoArchive" (both read even
// when empty; a missing root is accepted), "@distancePolicy", "@noUnload", "@extraPixel", "@LODFactor"
// (1.5), "@loadFactor" (0.8), then the models and "@translate".
class QxTerrainLayerLoader : public QxLayerLoader
{
public:
    QxRefPtr<QxLayer> load(const QxLayerDescription& description, QxArchiveManager* archiveManager) override;
};
