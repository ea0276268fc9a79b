#pragma once

#include "foundation/QxReferenced.h"

#include <string>

class QxSpatial;
template <class T> class QxRefPtr;

namespace QxEngine {
class QxBinaryBuffer;
class QxHandleHost;
} // namespace QxEngine

namespace Qx3DModule {

class QxIGeometry;
class QxModelManagerPrivate;

// The 3D module's public model manager: turns a scene archive that the application holds in memory (a
// model file it downloaded, say) into a geometry it can put into a layer, show, hide, move and pick like a
// point or a line. Not the engine's model library (::QxModelManager, which keeps the configuration's
// prototypes for layers to place); this one keeps nothing about the geometries it makes. Main thread only.
class QxModelManager
{
public:
    // Without a private part: createModel gives null.
    QxModelManager();
    QxModelManager(const QxModelManager&) = delete;
    QxModelManager& operator=(const QxModelManager&) = delete;
    ~QxModelManager();

    // Gives the manager a private part reading archives through the engine's viewer (the engine must
    // outlive the manager's use); any earlier private part is deleted first. A null engine removes it.
    void setEngine(QxEngine::QxHandleHost* engine);

    // createModel with an empty id.
    QxEngine::QxRefPtr<QxIGeometry> createModel(const QxEngine::QxConstRefPtr<QxEngine::QxBinaryBuffer>& buffer);
    // A new geometry (type 0, in no layer) owning the spatial stored in the buffer's binary archive; with a
    // non-empty id, queries find it by "ID" and taps on it select it as a place. Null without a private
    // part or an engine viewer, for a null buffer, and for bytes that are not an archive or hold no spatial:
    // a bare model is refused, unlike in the engine's model library.
    QxEngine::QxRefPtr<QxIGeometry> createModel(const QxEngine::QxConstRefPtr<QxEngine::QxBinaryBuffer>& buffer,
                                                const std::string& id);

    // The public geometry of a model already in the scene (one placed by a layer, found by a query): its
    // implementation takes the spatial as its node, with the place-selection flag on when it has an ID.
    static QxEngine::QxRefPtr<QxIGeometry> makeGeometry(QxEngine::QxHandleHost* engine,
                                                        const ::QxRefPtr<::QxSpatial>& spatial, bool hasID);

private:
    QxModelManagerPrivate* mPrivate = nullptr;
};

} // namespace Qx3DModule
