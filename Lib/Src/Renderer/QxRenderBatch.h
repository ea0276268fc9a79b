#pragma once

#include "archive/QxObject.h"

class QxGeometry;

// The unit the renderer draws: one geometry (with, later, its technique and textures).
class QxRenderBatch : public QxObject
{
    QX_DECLARE_CLASS_TYPE(QxRenderBatch)

public:
    QxRenderBatch();
    explicit QxRenderBatch(QxGeometry* geometry);
    QxRenderBatch(const QxRenderBatch&) = delete;
    QxRenderBatch& operator=(const QxRenderBatch&) = delete;
    ~QxRenderBatch() override;

    QxGeometry* getGeometry() const { return mGeometry.get(); }
    void setGeometry(QxGeometry* geometry);

private:
    QxRefPtr<QxGeometry> mGeometry;
};
