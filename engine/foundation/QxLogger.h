#pragma once

#include <ctime>
#include <iosfwd>
#include <sstream>
#include <string>

class QxLogger;

// One message for a logger. Compose it with the insertion operators, then call QxLogStream::flush() on
// the stream itself: `(stream << x).flush()` reaches std::ostream::flush and writes nothing to the log.
// A message that is never flushed is dropped. Not shared between threads.
class QxLogStream : public std::stringstream
{
public:
    // A null logger makes flush() a no-op.
    QxLogStream(QxLogger* logger, int level);
    // Copies the level, the logger and the text written so far; later insertions append to the copy.
    QxLogStream(const QxLogStream& other);
    QxLogStream& operator=(const QxLogStream&) = delete;

    // Hands the message to the logger's write(). May be called again after more text is added; each call
    // writes the whole text.
    void flush();

    int getLevel() const { return mLevel; }
    QxLogger* getLogger() const { return mLogger; }

private:
    int mLevel;
    QxLogger* mLogger;
};

// Levelled logger writing time-stamped lines; not polymorphic and cheap to create. Levels index the tags
// "[ALWAYS]" 0, "[FATAL]" 1, "[WARN]" 2, "[NOTICE]" 3, "[INFO]" 4, "[DEBUGINFO]" 5, "[DEBUGFP]" 6; a message is
// written when its level is at or below the threshold. Each logger serialises its own writes; lines of two
// loggers may interleave, but never within a line.
class QxLogger
{
public:
    // A null output means the standard output, which is what the engine uses; another stream must outlive
    // the logger.
    explicit QxLogger(int threshold, std::ostream* output = nullptr);
    QxLogger(const QxLogger&) = delete;
    QxLogger& operator=(const QxLogger&) = delete;

    void setThreshold(int threshold) { mThreshold = threshold; }
    int getThreshold() const { return mThreshold; }

    QxLogStream log(int level) { return QxLogStream(this, level); }

    // Writes one line "YYYY-MM-DD HH:MM:SS --- [TAG] piece" (local time) per non-empty line of the message.
    void write(const QxLogStream& message);

    // The tag of a level; a level outside 0-6 gets "[LEVEL n]".
    static std::string tagOf(int level);
    // "YYYY-MM-DD HH:MM:SS --- [TAG] " for the given local time and level.
    static std::string makePrefix(const std::tm& localTime, int level);

private:
    int mThreshold;
    std::ostream* mOutput;
};
