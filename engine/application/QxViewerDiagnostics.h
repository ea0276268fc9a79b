#pragma once

#include "foundation/QxRefPtr.h"

#include <string>

class QxRenderBatch;
class QxRenderingTechniqueInstance;
class QxTransform;

namespace QxEngine {

class QxViewer;

// Developer aids for a debug overlay or a log: texts that describe the build and the loading, and a batch
// that draws axes. They read the viewer as it is at each call (its configuration, window, load queue and
// threads, techniques and renderer).
//
// The viewer owns it. The axis batch holds back-end objects of the renderer: the viewer destroys the
// diagnostics before its renderer. Main thread only.
class QxViewerDiagnostics
{
public:
    explicit QxViewerDiagnostics(QxViewer& viewer);
    QxViewerDiagnostics(const QxViewerDiagnostics&) = delete;
    QxViewerDiagnostics& operator=(const QxViewerDiagnostics&) = delete;
    ~QxViewerDiagnostics();

    // The platform and compile options, then, with a configuration, its "largeMemoryFootPrint" and "tesmar"
    // flags; one "name: value" line each.
    std::string getBuildInfoText() const;
    // The window size, the queued load requests, what each load thread runs ("empty" when idle) and the
    // finished requests waiting for the main thread.
    std::string getLoadingInfoText() const;
    // Three unit axes through the transform: red x, green y, blue z, as lines. One batch, made on the first
    // call (with the "sceneColoredWithTransform" technique when the viewer has techniques then) and
    // rewritten by the next ones; its vertices are handed to the renderer at each call.
    QxRenderBatch* makeAxisBatch(const QxTransform& transform);

private:
    QxViewer& mViewer;
    ::QxRefPtr<QxRenderBatch> mAxisBatch;
    ::QxRefPtr<QxRenderingTechniqueInstance> mAxisTechnique;
};

} // namespace QxEngine
