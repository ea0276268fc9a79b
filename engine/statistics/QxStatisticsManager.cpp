/*
 * Collects counters, timers and peaks in a single record and turns them into frame figures, rates,
 * display text and recordings. Callers add to the counters and run the timers during a frame;
 * update then computes times and rates, offers the record to the recorder, raises the maxima and
 * clears the per-frame counters, in that order. Timer totals follow another cycle and grow until
 * getText or resetTimers clears them. The shared instance comes from getCurrent, which falls back
 * to a default manager.
 */
#include "statistics/QxStatisticsManager.h"

#include "clock/QxTimeHelpers.h"
#include "foundation/QxStringToolbox.h"
#include "statistics/QxStatisticsRecorder.h"

#include <atomic>
#include <cassert>
#include <cstring>

namespace {

std::atomic<QxStatisticsManager*> sCurrent{nullptr};

QxStatisticsManager& defaultManager()
{
    static QxStatisticsManager manager;
    return manager;
}

const char* const scModeNames[QxStatisticsManager::mscModeCount] = {
    "No statistic",
    "FPS",
    "FPS+Memory",
    "FPS+Memory+TilesMem",
    "FPS+Memory+Buildings+Vertices",
    "FPS+Memory+Buildings+QxNodes+Vertices",
    "FPS+Memory+Buildings+QxNodes+Vertices+CartoDem",
    "All",
};

// Counters a frame starts from 0: what one frame draws, binds and visits.
const int scPerFrameCounters[] = {
    QxStatisticsRecord::eNumVertices,
    QxStatisticsRecord::eNumDrawCalls,
    QxStatisticsRecord::eNumPoints,
    QxStatisticsRecord::eNumLines,
    QxStatisticsRecord::eNumLineStrip,
    QxStatisticsRecord::eNumTriangles,
    QxStatisticsRecord::eNumTriangleStrip,
    QxStatisticsRecord::eNumTriangleFan,
    QxStatisticsRecord::eNbTexturesActiveSet,
    QxStatisticsRecord::eNbTexturesActivated,
    QxStatisticsRecord::eNodesVisited,
    QxStatisticsRecord::eNbProgramSwitches,
    QxStatisticsRecord::eNbComputeBoxVisibility,
    QxStatisticsRecord::eNbBind,
    QxStatisticsRecord::eBindSz,
    QxStatisticsRecord::eBindPtr,
    QxStatisticsRecord::eNbAllocs,
    QxStatisticsRecord::eAllocsSz,
    QxStatisticsRecord::eNbFrees,
    QxStatisticsRecord::eNbEnqueue,
    QxStatisticsRecord::eNbDequeue,
    QxStatisticsRecord::eNbEvents,
    QxStatisticsRecord::eNbPush,
    QxStatisticsRecord::eNbGLCalls,
};

// The sum is made in unsigned arithmetic because signed overflow is undefined; a delta of -1
// arrives as 0xFFFFFFFF and turns 5 into 4.
int32_t wrappingAdd(int32_t value, uint32_t delta)
{
    return static_cast<int32_t>(static_cast<uint32_t>(value) + delta);
}

// A per-second rate of a byte or item count over the window, truncated like the counter it lands in.
int32_t perSecond(int32_t count, double seconds)
{
    return static_cast<int32_t>(static_cast<double>(count) / seconds);
}

double milliseconds(uint64_t microseconds)
{
    return static_cast<double>(microseconds) / 1000.0;
}

} // namespace

QxStatisticsManager::QxStatisticsManager()
{
    std::memset(&mRecord, 0, sizeof mRecord);
}

QxStatisticsManager::~QxStatisticsManager()
{
    // The exchange clears the pointer only while it still names this manager, so destroying an
    // older one leaves its successor current. A local copy is needed because a failed exchange
    // writes the found pointer into it.
    QxStatisticsManager* self = this;
    sCurrent.compare_exchange_strong(self, nullptr);
}

QxStatisticsManager* QxStatisticsManager::getCurrent()
{
    QxStatisticsManager* current = sCurrent.load();
    return current ? current : &defaultManager();
}

void QxStatisticsManager::setCurrent(QxStatisticsManager* manager)
{
    sCurrent.store(manager);
}

void QxStatisticsManager::update(int frameNumber, double timeSeconds)
{
    QxStatisticsRecord& r = mRecord;
    r.mInts[QxStatisticsRecord::eFrameNum] = frameNumber;
    // The first call measures from 0, as the record starts zeroed. Later, 0.02 s between calls
    // gives an eFPS of 50, a single-frame figure unlike the averaged mFps below.
    const double delta = timeSeconds - r.mLastTime;
    r.mFloats[QxStatisticsRecord::eTimeDelta] = static_cast<float>(delta);
    r.mFloats[QxStatisticsRecord::eFPS] = static_cast<float>(1.0 / delta);
    r.mFloats[QxStatisticsRecord::eTime] = static_cast<float>(timeSeconds);
    r.mLastTime = timeSeconds;

    // A window closes at the first update more than a second after it opened: from 10.0 s on frame
    // 600 to 11.25 s on frame 675 it gives 75 / 1.25 = 60.
    if (timeSeconds > r.mWindowStart + 1.0) {
        // Frame 0 stands for no window yet, so the first crossing just marks the start.
        if (r.mWindowFrame != 0) {
            const double elapsed = timeSeconds - r.mWindowStart;
            r.mFps = static_cast<double>(frameNumber - r.mWindowFrame) / elapsed;
            int32_t* ints = r.mInts;
            // The rate is taken before the count is cleared for the next window: 3000 bytes over
            // 1.25 s give 2400.
            ints[QxStatisticsRecord::eNbReadBandwidth] =
                perSecond(ints[QxStatisticsRecord::eNbReadBytes], elapsed);
            ints[QxStatisticsRecord::eNbReadBytes] = 0;
            ints[QxStatisticsRecord::eNbTexturesPerSecond] =
                perSecond(ints[QxStatisticsRecord::eNbTexturesRead], elapsed);
            ints[QxStatisticsRecord::eNbTexturesRead] = 0;
            ints[QxStatisticsRecord::eNbTexturesBytesPerSecond] =
                perSecond(ints[QxStatisticsRecord::eNbTexturesBytesRead], elapsed);
            ints[QxStatisticsRecord::eNbTexturesBytesRead] = 0;
        }
        r.mWindowStart = timeSeconds;
        r.mWindowFrame = frameNumber;
    }

    // Appending comes before the clearing below, so the record still holds the finished frame's
    // counts, while mMaxInts does not include them yet. The recorder is dropped when append
    // returns true and it closes when full.
    if (mRecorder && mRecorder->isOpen() && mRecorder->append(r) && mRecorder->closesWhenFull())
        mRecorder.reset();

    for (int i = 0; i < QxStatisticsRecord::eIntCounterSize; ++i)
        if (r.mInts[i] > r.mMaxInts[i])
            r.mMaxInts[i] = r.mInts[i];

    // The count is about to be cleared, so its last non-zero value is kept apart.
    if (r.mInts[QxStatisticsRecord::eNbTexturesActivated] != 0)
        r.mLastTexturesActivated = r.mInts[QxStatisticsRecord::eNbTexturesActivated];
    for (int counter : scPerFrameCounters)
        r.mInts[counter] = 0;
}

// Unlike addInt, this leaves eMemGeometriesMax alone. The index is checked by an assert, which
// NDEBUG removes, so callers must pass a valid one.
void QxStatisticsManager::setInt(int counter, int32_t value)
{
    assert(counter >= 0 && counter < QxStatisticsRecord::eIntCounterSize);
    mRecord.mInts[counter] = value;
}

int32_t QxStatisticsManager::getInt(int counter) const
{
    assert(counter >= 0 && counter < QxStatisticsRecord::eIntCounterSize);
    return mRecord.mInts[counter];
}

void QxStatisticsManager::setFloat(int counter, float value)
{
    assert(counter >= 0 && counter < QxStatisticsRecord::eFloatCounterSize);
    mRecord.mFloats[counter] = value;
}

float QxStatisticsManager::getFloat(int counter) const
{
    assert(counter >= 0 && counter < QxStatisticsRecord::eFloatCounterSize);
    return mRecord.mFloats[counter];
}

void QxStatisticsManager::addInt(int counter, int32_t delta)
{
    assert(counter >= 0 && counter < QxStatisticsRecord::eIntCounterSize);
    int32_t* ints = mRecord.mInts;
    ints[counter] = wrappingAdd(ints[counter], static_cast<uint32_t>(delta));
    // Additions of 100, -40 and 20 leave eMemGeometries at 80 and its maximum at 100.
    if (counter == QxStatisticsRecord::eMemGeometries &&
        ints[QxStatisticsRecord::eMemGeometries] > ints[QxStatisticsRecord::eMemGeometriesMax])
        ints[QxStatisticsRecord::eMemGeometriesMax] = ints[QxStatisticsRecord::eMemGeometries];
}

// Converts a vertex count to primitives by type: 12 vertices are 6 separate lines, 11 strip lines,
// 4 separate triangles, or 10 in a strip or fan. Other types add the count unchanged to
// eNumTriangles.
void QxStatisticsManager::addPrimitives(int type, uint32_t count)
{
    int counter = QxStatisticsRecord::eNumTriangles;
    uint32_t added = count;
    switch (type) {
    case 1:
        counter = QxStatisticsRecord::eNumPoints;
        break;
    case 2:
        counter = QxStatisticsRecord::eNumLines;
        added = count / 2;
        break;
    case 3:
        counter = QxStatisticsRecord::eNumLineStrip;
        added = count - 1;
        break;
    case 4:
        added = count / 3;
        break;
    case 5:
        counter = QxStatisticsRecord::eNumTriangleStrip;
        added = count - 2;
        break;
    case 6:
        counter = QxStatisticsRecord::eNumTriangleFan;
        added = count - 2;
        break;
    default:
        break;
    }
    int32_t* ints = mRecord.mInts;
    ints[counter] = wrappingAdd(ints[counter], added);
    if (added > mRecord.mMaxPrimitivesPerCall)
        mRecord.mMaxPrimitivesPerCall = added;
    ints[QxStatisticsRecord::eNumDrawCalls] = wrappingAdd(ints[QxStatisticsRecord::eNumDrawCalls], 1);
}

void QxStatisticsManager::startTimer(int timer)
{
    assert(timer >= 0 && timer < QxStatisticsRecord::eTimerCount);
    mRecord.mTimerStart[timer] = Qx::getTimeMicroseconds();
}

void QxStatisticsManager::stopTimer(int timer)
{
    assert(timer >= 0 && timer < QxStatisticsRecord::eTimerCount);
    const uint64_t now = Qx::getTimeMicroseconds();
    mRecord.mTimerStop[timer] = now;
    // Pairs add up: 1000 to 1500 and 2000 to 2300 total 800 microseconds. A second start before
    // the stop replaces the first, so one timer cannot be nested.
    mRecord.mTimerTotal[timer] += now - mRecord.mTimerStart[timer];
}

void QxStatisticsManager::resetTimers()
{
    // Start times stay, so a timer running across the reset still adds its full span when it
    // stops.
    for (uint64_t& total : mRecord.mTimerTotal)
        total = 0;
}

// Reading has a side effect: the totals are reset, so the times shown cover the span since the
// last reset rather than one frame. Mode 0 returns before that, and the totals go on growing. The
// reference is to mText, which the next call overwrites.
const std::string& QxStatisticsManager::getText()
{
    mText.clear();
    if (mMode == 0)
        return mText;
    const double fps = mRecord.mFps;
    mText += QxStringToolbox::format("FPS: %2.2f (%1.2f ms)\n", fps, 1000.0 / fps);
    uint64_t* totals = mRecord.mTimerTotal;
    mText += QxStringToolbox::format("Update: %1.2f ms Render: %1.2f ms\n",
                                     milliseconds(totals[QxStatisticsRecord::eUpdateScene]),
                                     milliseconds(totals[QxStatisticsRecord::eRenderScene]));
    for (int timer = 0; timer < QxStatisticsRecord::eTimerCount; ++timer) {
        if (timer == QxStatisticsRecord::eUpdateScene || timer == QxStatisticsRecord::eRenderScene)
            continue;
        mText += QxStringToolbox::format("%s: %1.2f ms\n", QxStatisticsRecord::getTimerShortName(timer),
                                         milliseconds(totals[timer]));
    }
    mText += "\n";
    resetTimers();
    return mText;
}

void QxStatisticsManager::setMode(int mode)
{
    if (mode >= 0 && mode < mscModeCount)
        mMode = mode;
}

void QxStatisticsManager::nextMode()
{
    // The last mode wraps round to 0, which turns the text off.
    mMode = (mMode + 1) % mscModeCount;
}

const char* QxStatisticsManager::getModeName(int mode)
{
    return mode >= 0 && mode < mscModeCount ? scModeNames[mode] : scModeNames[0];
}

bool QxStatisticsManager::startRecording(const std::string& base, size_t byteSize, bool closeWhenFull)
{
    // The old recorder is replaced before the new one opens, so a failed open also ends an earlier
    // recording. mRecordingFileName then keeps its previous name.
    mRecorder = std::make_unique<QxStatisticsRecorder>(closeWhenFull);
    if (!mRecorder->open(base, byteSize))
        return false;
    mRecordingFileName = mRecorder->getFileName();
    return true;
}

void QxStatisticsManager::stopRecording()
{
    mRecorder.reset();
}

bool QxStatisticsManager::isRecording() const
{
    return mRecorder && mRecorder->isOpen();
}
