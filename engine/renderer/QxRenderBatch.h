#pragma once

#include "classes/QxObject.h"

#include <map>
#include <string>

class QxGeometry;
class QxGraphicsObject;
class QxRenderingTechniqueInstance;
class QxTextureDescriptor;

// The unit the renderer draws: one geometry, drawn once per pass of its technique instance, with the
// textures its descriptors name by sampler. Built (or read) once, realised by a renderer on its first draw.
class QxRenderBatch : public QxObject
{
    QX_DECLARE_CLASS_TYPE(QxRenderBatch)

public:
    using TextureDescriptorMap = std::map<std::string, QxRefPtr<QxTextureDescriptor>>;

    QxRenderBatch();
    // References both; the technique may be null.
    explicit QxRenderBatch(QxGeometry* geometry, QxRenderingTechniqueInstance* technique = nullptr);
    // Shares the geometry; the technique becomes a new instance whose passes are children of the source's,
    // so the copy changes its own shader values and samplers. Descriptors are not copied; not realised.
    QxRenderBatch(const QxRenderBatch& other);
    QxRenderBatch& operator=(const QxRenderBatch&) = delete;
    // Has the renderer that realised the batch drop its back-end object.
    ~QxRenderBatch() override;

    QxGeometry* getGeometry() const { return mGeometry.get(); }
    void setGeometry(QxGeometry* geometry);

    // Descriptors by sampler name; setting a name again replaces its descriptor.
    const TextureDescriptorMap& getTextureDescriptors() const { return mTextureDescriptors; }
    void setTextureDescriptor(const std::string& samplerName, QxTextureDescriptor* descriptor);

    // Null until a technique is chosen.
    QxRenderingTechniqueInstance* getTechnique() const { return mTechnique.get(); }
    void setTechnique(QxRenderingTechniqueInstance* technique);

    // The back-end object of the renderer that realised the batch; null until then.
    QxGraphicsObject* getRealised() const { return mRealised; }

private:
    friend class QxRenderer;

    mutable QxGraphicsObject* mRealised = nullptr;
    QxRefPtr<QxGeometry> mGeometry;
    TextureDescriptorMap mTextureDescriptors;
    QxRefPtr<QxRenderingTechniqueInstance> mTechnique;
};
