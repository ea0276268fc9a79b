#pragma once

#include "archive/QxObject.h"

#include <map>
#include <string>

class QxGeometry;
class QxRenderingTechniqueInstance;
class QxTextureDescriptor;

// The unit the renderer draws: one geometry, drawn once per pass of its technique instance, with the
// textures its descriptors name by sampler.
class QxRenderBatch : public QxObject
{
    QX_DECLARE_CLASS_TYPE(QxRenderBatch)

public:
    using TextureDescriptorMap = std::map<std::string, QxRefPtr<QxTextureDescriptor>>;

    QxRenderBatch();
    explicit QxRenderBatch(QxGeometry* geometry);
    QxRenderBatch(const QxRenderBatch&) = delete;
    QxRenderBatch& operator=(const QxRenderBatch&) = delete;
    ~QxRenderBatch() override;

    QxGeometry* getGeometry() const { return mGeometry.get(); }
    void setGeometry(QxGeometry* geometry);

    // Descriptors by sampler name; setting a name again replaces its descriptor.
    const TextureDescriptorMap& getTextureDescriptors() const { return mTextureDescriptors; }
    void setTextureDescriptor(const std::string& samplerName, QxTextureDescriptor* descriptor);

    // Null until a technique is chosen.
    QxRenderingTechniqueInstance* getTechnique() const { return mTechnique.get(); }
    void setTechnique(QxRenderingTechniqueInstance* technique);

private:
    QxRefPtr<QxGeometry> mGeometry;
    TextureDescriptorMap mTextureDescriptors;
    QxRefPtr<QxRenderingTechniqueInstance> mTechnique;
};
