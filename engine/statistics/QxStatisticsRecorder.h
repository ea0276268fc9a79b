#pragma once

#include "threads/QxMutex.h"

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

struct QxStatisticsRecord;

// Writes statistics records to a CSV file: a header line of the column names, then one row per record,
// every value quoted and followed by a comma (floats "%3.06f", integers "%d", timer totals in seconds).
// Records are buffered and written in one burst when the buffer is full, at flush and when the recorder
// ends, so that recording costs a copy per frame.
//
// The file is "<base><n>.iphone.es2.csv" with the smallest n from 0 whose file does not exist yet; it is
// created for writing only and never replaces an existing file. The base is used as given: no shell, no
// expansion.
//
// Threads: every operation holds the recorder's mutex.
class QxStatisticsRecorder
{
public:
    // The unit of a recording's byte size: the buffer holds byteSize / mscRecordBytes records.
    static constexpr size_t mscRecordBytes = 896;
    // Files tried with increasing numbers before open gives up.
    static constexpr int mscMaxFileNumber = 100000;

    // With closeWhenFull, the owner ends the recording when append reports a full buffer.
    explicit QxStatisticsRecorder(bool closeWhenFull);
    QxStatisticsRecorder(const QxStatisticsRecorder&) = delete;
    QxStatisticsRecorder& operator=(const QxStatisticsRecorder&) = delete;
    // Writes out what is buffered and closes the file.
    ~QxStatisticsRecorder();

    // Ends any open file (its buffer written out), then creates the next free file of the base and writes
    // the header. False, with nothing open, for an empty base, a byte size below one record or too large
    // for the buffer, or a file that cannot be created.
    bool open(const std::string& base, size_t byteSize);
    // Buffers a copy of the record and returns false; when the buffer is already full, writes it out
    // instead and returns true: that record is not stored. Nothing without an open file.
    bool append(const QxStatisticsRecord& record);
    // Writes the buffered records as rows, oldest first, and empties the buffer.
    void flush();

    bool isOpen() const;
    bool closesWhenFull() const { return mCloseWhenFull; }
    // The file of the last successful open; "" before one and after a failed one.
    std::string getFileName() const;
    int getCapacity() const { return mCapacity; }

private:
    void flushLocked();
    void closeLocked();

    bool mOpen = false;
    bool mCloseWhenFull;
    std::string mFileName;
    std::unique_ptr<QxStatisticsRecord[]> mRecords;
    std::FILE* mFile = nullptr;
    int mUsed = 0;
    int mCapacity = 0;
    mutable QxMutex mMutex;
};
