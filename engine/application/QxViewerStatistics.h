#pragma once

#include <memory>
#include <string>

class QxOverlayList;
class QxStatisticsManager;

namespace QxEngine {

class QxViewer;

// The viewer's frame statistics: its statistics manager (QxStatisticsManager), made current at each of the
// viewer's steps, the counters the viewer's frame feeds (update and render times, the traversals' times, the
// camera's position and clip planes, the frame number and time), and the performance graphs
// (QxOverlayList) that the overlay-list option shows.
//
// The viewer owns it. The manager outlives the renderer, which counts the draws into it; the graphs hold
// buffers the renderer draws, so they go with the configuration (releaseOverlayList) before the renderer.
// Main thread only.
class QxViewerStatistics
{
public:
    // Makes the manager and makes it current.
    explicit QxViewerStatistics(QxViewer& viewer);
    QxViewerStatistics(const QxViewerStatistics&) = delete;
    QxViewerStatistics& operator=(const QxViewerStatistics&) = delete;
    ~QxViewerStatistics();

    QxStatisticsManager* getManager() const { return mManager.get(); }
    void makeCurrent();

    // Around the viewer's update: current, the update timer; then the timer stopped and the camera's
    // position and clip planes recorded.
    void beginUpdate();
    void endUpdate();
    // Around the viewer's draw: current, the frame recorded (the manager's update with the viewer's frame
    // count and frame time) and the render timer started; then the timer stopped and the graphs sampled
    // with the frame's counters (made first when the option is on and the viewer has its techniques).
    void beginDraw();
    void endDraw();

    // The graphs are shown while the option is on, hidden otherwise.
    void setOverlayListOption(bool enabled);
    bool getOverlayListOption() const { return mOverlayListOption; }
    // Null until the option is first on with a configuration; deleted with the configuration.
    QxOverlayList* getOverlayList() const { return mOverlayList.get(); }
    // The graphs' nodes leave the scene and the graphs go.
    void releaseOverlayList();

    // The lines of the performance text for the manager's display mode ("" in mode 0), one per "\n";
    // reading it restarts the timers' totals.
    std::string takeOverlayText();

private:
    void createOverlayList();

    QxViewer& mViewer;
    std::unique_ptr<QxStatisticsManager> mManager;
    std::unique_ptr<QxOverlayList> mOverlayList;
    bool mOverlayListOption = false;
};

} // namespace QxEngine
