/*
 * Tests the per-frame counters and timers, the rates derived from them, and the two ways of
 * getting them out: a CSV recording and a text for display. Code sets counters and runs timers
 * during a frame, then calls update with the frame number and the time; update works out the rates
 * and maxima, stores a row if a recording runs, and clears the counters that belong to one frame.
 * The timer checks use a clock that the test moves by hand, so the durations are exact.
 */
#include "clock/QxClock.h"
#include "statistics/QxStatisticsManager.h"
#include "statistics/QxStatisticsRecorder.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using Record = QxStatisticsRecord;

// A final line break adds no element, but an empty line does: two line breaks at the end give one
// empty string. The test of the display text relies on this.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        result.push_back(line);
    return result;
}

// A comma at the end gives no extra cell, so a row that ends in one still splits into as many
// cells as it has columns.
std::vector<std::string> cells(const std::string& row)
{
    std::vector<std::string> result;
    std::istringstream stream(row);
    for (std::string cell; std::getline(stream, cell, ',');)
        result.push_back(cell);
    return result;
}

// Columns of a row: the floats, then the integers, then the timers.
constexpr size_t scIntColumn = Record::eFloatCounterSize;
// A counter's cell is the start of its group plus its own number, so these offsets follow along
// when an enum grows.
constexpr size_t scTimerColumn = scIntColumn + Record::eIntCounterSize;
constexpr size_t scColumns = scTimerColumn + Record::eTimerCount;

// The engine clock at a microsecond the test chooses.
class FakeClock
{
public:
    // Splits the microseconds into seconds and a rest: 1500000 becomes 1 s and 500000. The lambda
    // captures nothing, so the time is static and is shared by every FakeClock; a test has to set
    // it before timing anything.
    FakeClock()
    {
        QxClock::setSource([] { return QxClock::Time{msNow / 1000000, msNow % 1000000}; });
    }
    // Without this, tests that run later in the same program would go on reading the stopped
    // clock.
    ~FakeClock() { QxClock::setSource(nullptr); }
    void set(int64_t microseconds) { msNow = microseconds; }

private:
    static inline int64_t msNow = 0;
};

} // namespace

TEST(StatisticsRecording, WritesTheHeaderThenOneRowPerFrameFromTheFirstAndClosesWhenFull)
{
    TempDir dir;
    FakeClock clock;
    QxStatisticsManager statistics;
    const std::string base = dir.file("frames");
    // The size is in bytes and leaves room for exactly three records.
    ASSERT_TRUE(statistics.startRecording(base, 3 * QxStatisticsRecorder::mscRecordBytes, true));
    EXPECT_EQ(statistics.getRecordingFileName(), base + "0.iphone.es2.csv");
    EXPECT_TRUE(statistics.isRecording());

    for (int frame = 1; frame <= 3; ++frame) {
        statistics.setInt(Record::eNumVBOs, 10 * frame);
        // Type 4 is triangles, so 30 vertices make the 10 triangles expected in each row. The
        // count does not grow from row to row because update clears it.
        statistics.addPrimitives(4, 30);
        // Going back to 0 for each frame does no harm, since a timer adds the difference between
        // its stop and its start.
        clock.set(0);
        statistics.startTimer(Record::eCullVisitor);
        clock.set(1500 * frame);
        statistics.stopTimer(Record::eCullVisitor);
        statistics.update(frame, 0.25 * frame);
        // Still recording after the third frame, although the buffer is full by then: the write
        // waits for the next update.
        EXPECT_TRUE(statistics.isRecording()) << frame;
    }
    // The buffer holds the three frames; the fourth finds it full, writes it out and ends the recording.
    statistics.update(4, 1.0);
    EXPECT_FALSE(statistics.isRecording());

    const std::vector<std::string> file = lines(readFile(base + "0.iphone.es2.csv"));
    // The header and three rows. The fourth update ended the recording without adding a row of its
    // own.
    ASSERT_EQ(file.size(), 4u);
    const std::vector<std::string> header = cells(file[0]);
    ASSERT_EQ(header.size(), scColumns);
    EXPECT_EQ(header[0], "Time");
    EXPECT_EQ(header[scIntColumn - 1], "MaxZ");
    EXPECT_EQ(header[scIntColumn], "FrameNum");
    EXPECT_EQ(header[scTimerColumn - 1], "NbMemoryWarnings");
    EXPECT_EQ(header[scTimerColumn], "UpdateShaderValues");
    EXPECT_EQ(header.back(), "ChainTransUpdateBound");
    EXPECT_EQ(file[0].back(), ',');

    for (int frame = 1; frame <= 3; ++frame) {
        const std::string& row = file[size_t(frame)];
        const std::vector<std::string> values = cells(row);
        ASSERT_EQ(values.size(), scColumns) << row;
        EXPECT_EQ(row.back(), ',');
        // Builds the text expected for a float: in quotes and with six decimals, for example
        // "0.250000".
        std::ostringstream time;
        time << "\"" << std::fixed;
        time.precision(6);
        time << 0.25 * frame << "\"";
        EXPECT_EQ(values[Record::eTime], time.str());
        EXPECT_EQ(values[scIntColumn + Record::eFrameNum], "\"" + std::to_string(frame) + "\"");
        EXPECT_EQ(values[scIntColumn + Record::eNumVBOs], "\"" + std::to_string(10 * frame) + "\"");
        EXPECT_EQ(values[scIntColumn + Record::eNumTriangles], "\"10\"");
        EXPECT_EQ(values[scIntColumn + Record::eNumDrawCalls], "\"1\"");
        // The timer's total since the start, in seconds.
        const int microseconds = 1500 * frame * (frame + 1) / 2;
        EXPECT_EQ(values[scTimerColumn + Record::eCullVisitor], "\"0.00" + std::to_string(microseconds) + "\"")
            << frame;
    }
}

TEST(StatisticsRecording, StoppingWritesWhatIsBufferedAndANewRecordingTakesTheNextFreeName)
{
    TempDir dir;
    const std::string base = dir.file("run");
    // Whatever already has the first name is left as it is.
    dir.write("run0.iphone.es2.csv", "keep me");
    QxStatisticsManager statistics;

    // The buffer has room for 100 records, so the two updates do not fill it and it is
    // stopRecording that has to write them.
    ASSERT_TRUE(statistics.startRecording(base, 100 * QxStatisticsRecorder::mscRecordBytes, false));
    EXPECT_EQ(statistics.getRecordingFileName(), base + "1.iphone.es2.csv");
    statistics.update(1, 0.1);
    statistics.update(2, 0.2);
    statistics.stopRecording();
    EXPECT_FALSE(statistics.isRecording());
    // The header and two rows.
    EXPECT_EQ(lines(readFile(base + "1.iphone.es2.csv")).size(), 3u);

    ASSERT_TRUE(statistics.startRecording(base, QxStatisticsRecorder::mscRecordBytes, false));
    EXPECT_EQ(statistics.getRecordingFileName(), base + "2.iphone.es2.csv");
    statistics.update(3, 0.3);
    // A new start ends the running recording first.
    ASSERT_TRUE(statistics.startRecording(base, QxStatisticsRecorder::mscRecordBytes, false));
    // The header and the one frame, which shows that the running recording was written out before
    // the new file was begun.
    EXPECT_EQ(lines(readFile(base + "2.iphone.es2.csv")).size(), 2u);
    EXPECT_EQ(statistics.getRecordingFileName(), base + "3.iphone.es2.csv");
    EXPECT_EQ(readFile(base + "0.iphone.es2.csv"), "keep me");
}

TEST(StatisticsRecording, RefusedStartsRecordNothingAndKeepTheLastFileName)
{
    TempDir dir;
    QxStatisticsManager statistics;
    // This recording is still running when the first case comes, so the cases also show that a
    // refused start ends a recording in progress.
    ASSERT_TRUE(statistics.startRecording(dir.file("good"), QxStatisticsRecorder::mscRecordBytes, true));
    const std::string kept = statistics.getRecordingFileName();

    struct Case
    {
        std::string base;
        size_t bytes;
    };
    // One byte less than a record leaves room for none. The last size stands for 2^32 records, and
    // the shift needs a size_t of 64 bits.
    const Case cases[] = {
        {"", QxStatisticsRecorder::mscRecordBytes},
        {dir.file("small"), QxStatisticsRecorder::mscRecordBytes - 1},
        {dir.file("missing/folder/x"), QxStatisticsRecorder::mscRecordBytes},
        // More records than a buffer can count.
        {dir.file("huge"), QxStatisticsRecorder::mscRecordBytes * (size_t(1) << 32)},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(statistics.startRecording(c.base, c.bytes, true)) << c.base;
        EXPECT_FALSE(statistics.isRecording()) << c.base;
        EXPECT_EQ(statistics.getRecordingFileName(), kept) << c.base;
        // An update after a refused start has to pass without a recorder.
        statistics.update(1, 1.0);
    }
    // The size is turned down without leaving an empty file behind.
    EXPECT_FALSE(std::ifstream(dir.file("small0.iphone.es2.csv")).good());
    EXPECT_FALSE(std::ifstream(dir.file("huge0.iphone.es2.csv")).good());
}

TEST(StatisticsManager, FrameRateAndRatesAreTakenOverOneSecondWindowsFromTheSecondOn)
{
    QxStatisticsManager statistics;
    // A reference to the live counters, so each check below sees the latest update without
    // fetching them again.
    const Record& record = *statistics.getCounters();

    statistics.update(1, 0.5);
    // The first update measures from 0, and a delta of 0.5 s gives 2 frames per second. This
    // per-frame figure is separate from mFps, which is taken over a window.
    EXPECT_FLOAT_EQ(record.mFloats[Record::eTimeDelta], 0.5f);
    EXPECT_FLOAT_EQ(record.mFloats[Record::eFPS], 2.0f);
    EXPECT_EQ(record.mWindowFrame, 0);

    // Past one second the first window starts; it has nothing before it to measure.
    statistics.setInt(Record::eNbReadBytes, 5000);
    statistics.update(2, 1.25);
    EXPECT_EQ(record.mWindowFrame, 2);
    EXPECT_DOUBLE_EQ(record.mWindowStart, 1.25);
    EXPECT_EQ(record.mFps, 0.0);
    // The start of the first window does not clear the count, so these 5000 bytes are included in
    // the first measurement.
    EXPECT_EQ(statistics.getInt(Record::eNbReadBytes), 5000);

    // Within the window nothing is measured; the counts of the window add up.
    statistics.addInt(Record::eNbReadBytes, 1000);
    statistics.setInt(Record::eNbTexturesRead, 5);
    statistics.setInt(Record::eNbTexturesBytesRead, 2500);
    // The times run from 1.35 to 2.15, less than one second after the window began at 1.25.
    for (int frame = 3; frame <= 11; ++frame)
        statistics.update(frame, 1.25 + 0.1 * (frame - 2));
    EXPECT_EQ(record.mFps, 0.0);
    EXPECT_EQ(record.mWindowFrame, 2);

    // 10 frames in 1.25 seconds.
    statistics.update(12, 2.5);
    // Frames 2 to 12 over 1.25 s give 8. The other counts are divided by the same 1.25: 5000 +
    // 1000 bytes give 4800, 5 textures give 4 and 2500 bytes give 2000. The counts then start
    // again from 0 with a new window at frame 12.
    EXPECT_DOUBLE_EQ(record.mFps, 8.0);
    EXPECT_EQ(statistics.getInt(Record::eNbReadBandwidth), 4800);
    EXPECT_EQ(statistics.getInt(Record::eNbReadBytes), 0);
    EXPECT_EQ(statistics.getInt(Record::eNbTexturesPerSecond), 4);
    EXPECT_EQ(statistics.getInt(Record::eNbTexturesRead), 0);
    EXPECT_EQ(statistics.getInt(Record::eNbTexturesBytesPerSecond), 2000);
    EXPECT_EQ(record.mWindowFrame, 12);
    EXPECT_FLOAT_EQ(statistics.getFloat(Record::eTime), 2.5f);
}

TEST(StatisticsManager, PrimitivesPerTypeMaximaAndThePerFrameReset)
{
    QxStatisticsManager statistics;
    const Record& record = *statistics.getCounters();
    struct Case
    {
        int type;
        uint32_t count;
        int counter;
        int32_t added;
    };
    // With 7 vertices, lines use pairs and give 3, separate triangles use threes and give 2, a
    // line strip gives one less than its vertices, and a triangle strip or fan two less. Type 9
    // adds its count to the triangles as it stands, so it has to come after type 4 to find the 2
    // already there.
    const Case cases[] = {
        {1, 7, Record::eNumPoints, 7},        {2, 7, Record::eNumLines, 3},
        {3, 7, Record::eNumLineStrip, 6},     {4, 7, Record::eNumTriangles, 2},
        {5, 7, Record::eNumTriangleStrip, 5}, {6, 7, Record::eNumTriangleFan, 5},
        {9, 7, Record::eNumTriangles, 2 + 7},
    };
    for (const Case& c : cases) {
        statistics.addPrimitives(c.type, c.count);
        EXPECT_EQ(statistics.getInt(c.counter), c.added) << c.type;
    }
    EXPECT_EQ(statistics.getInt(Record::eNumDrawCalls), 7);
    // The largest single call so far has 7 primitives, not the sum over the calls.
    EXPECT_EQ(record.mMaxPrimitivesPerCall, 7u);
    // A strip of one vertex counts in unsigned arithmetic: the largest call becomes 2^32 - 1.
    statistics.addPrimitives(5, 1);
    EXPECT_EQ(record.mMaxPrimitivesPerCall, 0xFFFFFFFFu);

    statistics.addInt(Record::eMemGeometries, 700);
    statistics.addInt(Record::eMemGeometries, -200);
    // The memory count falls back to 500, but its maximum keeps the highest level reached.
    EXPECT_EQ(statistics.getInt(Record::eMemGeometriesMax), 700);
    statistics.setInt(Record::eNumVBOs, 12);
    statistics.setInt(Record::eNbTexturesActivated, 3);
    statistics.setInt(Record::eNbGLCalls, 40);
    statistics.setInt(Record::eNodesVisited, 9);
    statistics.update(1, 0.1);

    // What one frame draws starts again from 0; the others, and every maximum, stay.
    for (int counter : {Record::eNumPoints, Record::eNumLines, Record::eNumTriangles, Record::eNumDrawCalls,
                        Record::eNbTexturesActivated, Record::eNbGLCalls, Record::eNodesVisited})
        EXPECT_EQ(statistics.getInt(counter), 0) << Record::getIntCounterName(counter);
    EXPECT_EQ(statistics.getInt(Record::eNumVBOs), 12);
    EXPECT_EQ(statistics.getInt(Record::eMemGeometries), 500);
    // The maxima are still readable after the counters have been cleared, so update takes them
    // before the reset.
    EXPECT_EQ(record.mMaxInts[Record::eNumTriangles], 9);
    EXPECT_EQ(record.mMaxInts[Record::eNbGLCalls], 40);
    EXPECT_EQ(record.mLastTexturesActivated, 3);

    statistics.setInt(Record::eNbGLCalls, 25);
    // The 25 calls of this frame do not lower the maximum of 40. No texture was activated, and the
    // remembered number stays at 3 instead of dropping to 0.
    statistics.update(2, 0.2);
    EXPECT_EQ(record.mMaxInts[Record::eNbGLCalls], 40);
    EXPECT_EQ(record.mLastTexturesActivated, 3);
}

TEST(StatisticsManager, TheTextShowsTheTimeSpentSinceTheLastTextOutsideModeZero)
{
    FakeClock clock;
    QxStatisticsManager statistics;
    // Runs one timer between two clock readings. Times may go backwards from one call to the next,
    // because just the difference is added.
    auto run = [&](int timer, int64_t from, int64_t to) {
        clock.set(from);
        statistics.startTimer(timer);
        clock.set(to);
        statistics.stopTimer(timer);
    };
    run(Record::eUpdateScene, 1000, 3500);
    run(Record::eRenderScene, 4000, 5000);
    // Two runs of 250 microseconds add up to the 0.50 ms expected in the text.
    run(Record::eCullVisitor, 0, 250);
    run(Record::eCullVisitor, 1000, 1250);

    // Mode 0 shows nothing and leaves the totals alone.
    EXPECT_EQ(statistics.getText(), "");
    statistics.setMode(1);
    // These three updates give a round frame rate. The window starts at frame 5 and 1.5 s and
    // closes at frame 17 and 3.0 s, so 12 frames in 1.5 s make 8 per second, or 125 ms each.
    statistics.update(1, 0.5);
    statistics.update(5, 1.5);
    statistics.update(17, 3.0);
    const std::vector<std::string> text = lines(statistics.getText());
    // Two summary lines, one line for each of 13 timers, and an empty line at the end.
    ASSERT_EQ(text.size(), 2u + 13u + 1u);
    EXPECT_EQ(text[0], "FPS: 8.00 (125.00 ms)");
    EXPECT_EQ(text[1], "Update: 2.50 ms Render: 1.00 ms");
    EXPECT_EQ(text[2], "USV: 0.00 ms");
    EXPECT_EQ(text[2 + Record::eCullVisitor], "CV: 0.50 ms");
    EXPECT_EQ(text[14], "ChainXFormerUpdtBnd: 0.00 ms");
    EXPECT_EQ(text[15], "");

    // Read: the next text starts from 0.
    EXPECT_EQ(lines(statistics.getText())[1], "Update: 0.00 ms Render: 0.00 ms");
}

TEST(StatisticsManager, ModesAndTheCurrentManager)
{
    QxStatisticsManager statistics;
    EXPECT_EQ(QxStatisticsManager::getModeCount(), 8);
    statistics.setMode(7);
    // Modes run from 0 to 7. Numbers outside are ignored and not brought into range, so the mode
    // stays at 7, and nextMode wraps from there to 0.
    statistics.setMode(8);
    statistics.setMode(-1);
    EXPECT_EQ(statistics.getMode(), 7);
    statistics.nextMode();
    EXPECT_EQ(statistics.getMode(), 0);
    EXPECT_STREQ(QxStatisticsManager::getModeName(2), "FPS+Memory");
    EXPECT_STREQ(QxStatisticsManager::getModeName(7), "All");
    // A number past the last mode still gives a text and not null.
    EXPECT_STREQ(QxStatisticsManager::getModeName(8), "No statistic");

    // With no manager set, there is still one to return, so callers of getCurrent need no check
    // for null.
    QxStatisticsManager* fallback = QxStatisticsManager::getCurrent();
    ASSERT_NE(fallback, nullptr);
    {
        // Goes out of scope while it is the current manager. Its destructor has to withdraw it, or
        // getCurrent would return a pointer to a destroyed object.
        QxStatisticsManager viewerOwn;
        QxStatisticsManager::setCurrent(&viewerOwn);
        EXPECT_EQ(QxStatisticsManager::getCurrent(), &viewerOwn);
    }
    // The manager that was current went: nobody reaches it any more.
    EXPECT_EQ(QxStatisticsManager::getCurrent(), fallback);
    QxStatisticsManager::setCurrent(&statistics);
    // Null is allowed here and brings the fallback manager back.
    QxStatisticsManager::setCurrent(nullptr);
    EXPECT_EQ(QxStatisticsManager::getCurrent(), fallback);
}
