#pragma once

#include "statistics/QxStatisticsRecord.h"

#include <cstddef>
#include <memory>
#include <string>

class QxStatisticsRecorder;

// The engine's per-frame performance counters in one record (QxStatisticsRecord): the engine's parts count
// into it while a frame is made, and once per drawn frame the viewer calls update, which derives the frame
// rate and the per-second rates over one-second windows, hands the record to the CSV recording when one
// runs, keeps the maxima of the integer counters and resets the per-frame counters. It also writes the text
// of the performance overlay and names the display modes that select it.
//
// Each viewer owns one and makes it current (setCurrent) when it starts a step, so code without a viewer
// counts into the viewer at work through getCurrent. Main thread only (the counters have no lock); the
// recorder locks itself.
class QxStatisticsManager
{
public:
    static constexpr int mscModeCount = 8;

    // A zeroed record, mode 0, no recording.
    QxStatisticsManager();
    QxStatisticsManager(const QxStatisticsManager&) = delete;
    QxStatisticsManager& operator=(const QxStatisticsManager&) = delete;
    // Writes out and closes a recording; when this manager is the current one, the default manager
    // becomes current.
    ~QxStatisticsManager();

    // The process-wide current manager; never null: null selects a default manager that lives as long as
    // the process.
    static QxStatisticsManager* getCurrent();
    static void setCurrent(QxStatisticsManager* manager);

    QxStatisticsRecord* getCounters() { return &mRecord; }
    const QxStatisticsRecord* getCounters() const { return &mRecord; }

    // The frame step, with the frame number and the engine time in seconds: the frame's number, time,
    // delta and 1 / delta; past one second since the window began, the window's frame rate and the
    // per-second read and texture rates (from the second window on: the first one only starts), then a new
    // window; the record appended to a running recording (which ends here when it was full and closes when
    // full); the maxima; the per-frame counters back to 0.
    void update(int frameNumber, double timeSeconds);

    // Indices are those of QxStatisticsRecord and must be in range.
    void setInt(int counter, int32_t value);
    int32_t getInt(int counter) const;
    void setFloat(int counter, float value);
    float getFloat(int counter) const;
    // Adds, wrapping like unsigned 32-bit arithmetic; eMemGeometries also raises eMemGeometriesMax.
    void addInt(int counter, int32_t delta);
    // A draw of `count` vertices (or indices) of a geometry type (1 points, 2 lines, 3 line strip,
    // 4 triangles, 5 triangle strip, 6 triangle fan; any other counts as triangles, one per vertex): adds
    // the primitives drawn to the type's counter and one draw call.
    void addPrimitives(int type, uint32_t count);
    // Timers read the engine clock (QxClock) in microseconds; stop adds the time since start to the total.
    void startTimer(int timer);
    void stopTimer(int timer);
    void resetTimers();

    // The performance text for the current mode: "" in mode 0; otherwise the frame rate, the update and
    // render times and every other timer, one line each, then an empty line. The timer totals are reset as
    // they are read, so each text shows the time spent since the previous one. Mode 0 leaves them alone.
    const std::string& getText();

    int getMode() const { return mMode; }
    // Modes outside 0 to 7 are ignored.
    void setMode(int mode);
    // The next mode, from 7 back to 0.
    void nextMode();
    static int getModeCount() { return mscModeCount; }
    // The mode's label; "No statistic" for mode 0 and any value outside the modes.
    static const char* getModeName(int mode);

    // Ends any recording (writing out what it buffered), then starts one into the next free file of the
    // base name with a buffer of byteSize / 896 records. With closeWhenFull the recording ends when its
    // buffer is full, holding one row per update since the start. False (and nothing recorded, the file
    // name of the last recording kept) for an empty base, a size below one record, or a file that cannot
    // be created.
    bool startRecording(const std::string& base, size_t byteSize, bool closeWhenFull);
    // Ends the current recording.
    void stopRecording();
    bool isRecording() const;
    // The file of the last recording started.
    const std::string& getRecordingFileName() const { return mRecordingFileName; }

private:
    std::string mText;
    int mMode = 0;
    QxStatisticsRecord mRecord;
    std::string mRecordingFileName;
    std::unique_ptr<QxStatisticsRecorder> mRecorder;
};
