#pragma once

class QxSpatialLayout;

// Makes the spatial layout that a layout descriptor describes.
class QxLayoutBuilder
{
public:
    virtual ~QxLayoutBuilder() = default;
    // A new layout (count 0), or null when the description cannot be built.
    virtual QxSpatialLayout* create() = 0;
};

namespace QxEngine {

// Base of the public descriptors of scene layouts: a layer descriptor names one, and the instance factory
// asks its builder for the new layer's layout. Only derived descriptors are made; each installs its
// builder, which the base owns.
class QxLayoutDescriptor
{
public:
    virtual ~QxLayoutDescriptor();
    QxLayoutDescriptor(const QxLayoutDescriptor&) = delete;
    QxLayoutDescriptor& operator=(const QxLayoutDescriptor&) = delete;

    QxLayoutBuilder* getBuilder() const { return mBuilder; }

protected:
    QxLayoutDescriptor() = default;
    // Takes ownership; replaces (and deletes) a builder installed before.
    void setBuilder(QxLayoutBuilder* builder);

private:
    QxLayoutBuilder* mBuilder = nullptr;
};

} // namespace QxEngine
