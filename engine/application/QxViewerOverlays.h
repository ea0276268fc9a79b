#pragma once

#include "foundation/QxRefPtr.h"

#include <memory>
#include <string>
#include <vector>

class QxLogoOverlay;
class QxTextOverlay;

namespace QxEngine {

class QxViewer;

// What the viewer draws over the scene from its configuration: the text overlay node ("textOverlay", drawn
// with the viewer's overlay font) and the logo ("/qxconfig/logo"), and the selected dataset's notice line.
// The viewer owns one and calls it from its set-up, overlay task, frame, viewport change and unloading.
// Main thread only.
class QxViewerOverlays
{
public:
    // Pixels between the notice and the viewport's sides and bottom.
    static constexpr float mscNoticeMargin = 8.0f;

    explicit QxViewerOverlays(QxViewer& viewer);
    QxViewerOverlays(const QxViewerOverlays&) = delete;
    QxViewerOverlays& operator=(const QxViewerOverlays&) = delete;
    ~QxViewerOverlays();

    // Set-up, once the techniques are read: the logo of the configuration, when it has a "logo" element. Its
    // image is the element's "@resource" ("logo.qxe" when empty) in the images folder; a name that leaves
    // the bundle gives no logo.
    void createLogo();
    // The overlay task: the text overlay under the scene root when the viewer has an overlay font (scaled to
    // the viewport), then the logo's node.
    void attach();
    // Unloading: both nodes detached from their parents and released.
    void release();
    // The frame, before the renderer's frame starts: lays out the text queued since the last frame.
    void buildText();
    // The viewport changed: the font's scales follow, so that a line stays 16 pixels high, and the logo keeps
    // its shape.
    void updateScales(unsigned width, unsigned height);
    // After a drawn frame: queues the selected dataset's notice ("@copyright", UTF-8) for the next frame, in
    // black at half opacity, centred, the top of its line at -0.9 in normalised device coordinates. It
    // stays mscNoticeMargin pixels inside the viewport's edges: a notice wider than that is broken into
    // lines (at spaces where it can), stacked upwards from the last, and a line that would reach into the
    // bottom margin is raised. Nothing without a configuration, a dataset, a notice or a text overlay.
    void queueDatasetNotice();
    // Queues the statistics' performance text (empty in their display mode 0: nothing shown) for this frame,
    // from the top-left corner in dark grey so it reads over the venue's light floors.
    void queuePerformanceText(const std::string& text);

    QxTextOverlay* getTextOverlay() const { return mTextOverlay.get(); }
    QxLogoOverlay* getLogo() const { return mLogo.get(); }

private:
    QxViewer& mViewer;
    QxRefPtr<QxTextOverlay> mTextOverlay;
    std::unique_ptr<QxLogoOverlay> mLogo;
    // The notice's lines of the last frame, kept for their strings' capacity.
    std::vector<std::string> mNoticeLines;
    // The viewport in pixels, as last given to updateScales.
    unsigned mWidth = 0;
    unsigned mHeight = 0;
};

} // namespace QxEngine
