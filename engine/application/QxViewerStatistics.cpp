/*
 * Brackets the viewer's update and draw with timers, feeds camera and frame values into one
 * statistics manager, and samples optional graphs from it. Each begin call makes this manager
 * current and starts a timer that the matching end call stops, so the calls go in pairs. The
 * graphs are made late, by the option's setter or at the end of a draw, whichever first finds
 * techniques.
 */
#include "application/QxViewerStatistics.h"

#include "application/QxViewer.h"
#include "camera/QxCamera2.h"
#include "overlays/QxOverlayList.h"
#include "statistics/QxStatisticsManager.h"
#include "threads/QxThreadRole.h"

namespace QxEngine {

namespace {

const float scGreen[4] = {0.0f, 1.0f, 0.0f, 1.0f};
const float scYellow[4] = {1.0f, 1.0f, 0.0f, 1.0f};
const float scRed[4] = {1.0f, 0.2f, 0.2f, 1.0f};
const float scBlue[4] = {0.3f, 0.5f, 1.0f, 1.0f};

} // namespace

QxViewerStatistics::QxViewerStatistics(QxViewer& viewer)
    : mViewer(viewer), mManager(std::make_unique<QxStatisticsManager>())
{
    makeCurrent();
}

QxViewerStatistics::~QxViewerStatistics()
{
    releaseOverlayList();
}

void QxViewerStatistics::makeCurrent()
{
    // The current manager is set through a static call, so another instance may have replaced it
    // since the last step.
    QxStatisticsManager::setCurrent(mManager.get());
}

void QxViewerStatistics::beginUpdate()
{
    makeCurrent();
    mManager->startTimer(QxStatisticsRecord::eUpdateScene);
}

void QxViewerStatistics::endUpdate()
{
    mManager->stopTimer(QxStatisticsRecord::eUpdateScene);
    // Read once the timer has stopped, so the values are those the update left and reading them is
    // not timed.
    const QxCamera2* camera = mViewer.getCamera();
    const QxVec3f position = camera->getPosition();
    mManager->setFloat(QxStatisticsRecord::ePosX, position[0]);
    mManager->setFloat(QxStatisticsRecord::ePosY, position[1]);
    mManager->setFloat(QxStatisticsRecord::ePosZ, position[2]);
    mManager->setFloat(QxStatisticsRecord::eMinZ, camera->getFrustum()[QxCamera2::eNear]);
    mManager->setFloat(QxStatisticsRecord::eMaxZ, camera->getFrustum()[QxCamera2::eFar]);
}

void QxViewerStatistics::beginDraw()
{
    makeCurrent();
    // Comes before the timer starts, which keeps the manager's own work out of the render time.
    mManager->update(static_cast<int>(mViewer.getFrameCount()), mViewer.getFrameTime());
    mManager->startTimer(QxStatisticsRecord::eRenderScene);
}

void QxViewerStatistics::endDraw()
{
    mManager->stopTimer(QxStatisticsRecord::eRenderScene);
    if (mOverlayListOption && !mOverlayList)
        createOverlayList();
    if (mOverlayList)
        mOverlayList->update();
}

void QxViewerStatistics::setOverlayListOption(bool enabled)
{
    QX_ASSERT_MAIN_THREAD();
    // Set before the graphs are made, since createOverlayList takes their first visibility from
    // it.
    mOverlayListOption = enabled;
    if (enabled && !mOverlayList)
        createOverlayList();
    // Tested again because creation leaves the list null while the viewer has no techniques;
    // endDraw then retries.
    if (mOverlayList)
        mOverlayList->setVisible(enabled);
}

void QxViewerStatistics::releaseOverlayList()
{
    // The option keeps its value, so a later endDraw can make the graphs anew.
    mOverlayList.reset();
}

void QxViewerStatistics::createOverlayList()
{
    // The graphs are made of the viewer's built-in techniques, which come with a configuration.
    if (!mViewer.getTechniques())
        return;
    mOverlayList = std::make_unique<QxOverlayList>(mViewer, *mManager);
    const float fps[2] = {0.0f, 60.0f};
    mOverlayList->addFloatGraph(QxStatisticsRecord::eFPS, fps, scGreen, false);
    const float drawCalls[2] = {0.0f, 100.0f};
    mOverlayList->addIntGraph(QxStatisticsRecord::eNumDrawCalls, drawCalls, scYellow, true);
    // Microseconds: a frame of 60 per second lasts 16667.
    const float frameTime[2] = {0.0f, 16667.0f};
    // Both timers share one range and can be compared: 4000 microseconds is about 24% of it in
    // either.
    mOverlayList->addTimerGraph(QxStatisticsRecord::eUpdateScene, frameTime, scRed, true);
    mOverlayList->addTimerGraph(QxStatisticsRecord::eRenderScene, frameTime, scBlue, true);
    mOverlayList->setVisible(mOverlayListOption);
}

std::string QxViewerStatistics::takeOverlayText()
{
    return mManager->getText();
}

} // namespace QxEngine
