#pragma once

#include "classes/QxObject.h"

#include <string>

class QxGraphicsTexture;

// The archived description of one texture of a render batch: how the texture is stored in a scene archive
// and the filter and wrap modes its sampler takes.
class QxTextureDescriptor : public QxObject
{
    QX_DECLARE_CLASS_TYPE(QxTextureDescriptor)

public:
    enum SaveMode
    {
        // The texture object itself is archived.
        eSaveEmbedded = 0,
        // The bytes of the file named by getFileName(), read when saving.
        eSaveInlineFile = 1,
        eSaveNone = 2,
        // Only the file name; reading asks the texture library for it.
        eSaveFileName = 3,
        // Entry getLibraryIndex() of the texture library archive of the layer that loads the batch.
        eSaveLibrary = 4
    };

    QxTextureDescriptor();
    QxTextureDescriptor(const QxTextureDescriptor&) = delete;
    QxTextureDescriptor& operator=(const QxTextureDescriptor&) = delete;
    ~QxTextureDescriptor() override;

    const std::string& getFileName() const { return mFileName; }
    void setFileName(const std::string& fileName) { mFileName = fileName; }
    // With eSaveLibrary, the entry of the layer's texture library.
    int getLibraryIndex() const { return mLibraryIndex; }
    void setLibraryIndex(int index) { mLibraryIndex = index; }
    QxGraphicsTexture* getTexture() const { return mTexture.get(); }
    void setTexture(QxGraphicsTexture* texture);
    int getSaveMode() const { return mSaveMode; }
    void setSaveMode(int mode) { mSaveMode = mode; }
    // A sampler filter and the sampler clamps 0, 1 and 2.
    int getFilter() const { return mFilter; }
    void setFilter(int filter) { mFilter = filter; }
    int getWrapS() const { return mWrapS; }
    void setWrapS(int wrap) { mWrapS = wrap; }
    int getWrapT() const { return mWrapT; }
    void setWrapT(int wrap) { mWrapT = wrap; }
    int getWrapR() const { return mWrapR; }
    void setWrapR(int wrap) { mWrapR = wrap; }

private:
    std::string mFileName;
    int mLibraryIndex = 0;
    QxRefPtr<QxGraphicsTexture> mTexture;
    int mSaveMode = eSaveEmbedded;
    // Linear-nearest filtering, clamped to the edge.
    int mFilter = 5;
    int mWrapS = 1;
    int mWrapT = 1;
    int mWrapR = 1;
};
