#include "foundation/QxLogger.h"

#include "foundation/QxStringToolbox.h"
#include "threads/QxMutex.h"
#include "threads/QxScopedLock.h"

#include <iomanip>
#include <iostream>

QxLogStream::QxLogStream(QxLogger* logger, int level) : mLevel(level), mLogger(logger) {}

// `ate` puts the write position after the copied text; without it the next insertion would overwrite it.
QxLogStream::QxLogStream(const QxLogStream& other)
    : std::basic_ios<char>(), std::stringstream(other.str(), std::ios::in | std::ios::out | std::ios::ate),
      mLevel(other.mLevel), mLogger(other.mLogger)
{}

void QxLogStream::flush()
{
    if (mLogger)
        mLogger->write(*this);
}

QxLogger::QxLogger(int threshold, std::ostream* output)
    : mThreshold(threshold), mOutput(output ? output : &std::cout)
{}

std::string QxLogger::tagOf(int level)
{
    static const char* const tags[] = {"[ALWAYS]", "[FATAL]",     "[WARN]",   "[NOTICE]",
                                       "[INFO]",   "[DEBUGINFO]", "[DEBUGFP]"};
    if (level >= 0 && level < int(std::size(tags)))
        return tags[level];
    return "[LEVEL " + std::to_string(level) + "]";
}

std::string QxLogger::makePrefix(const std::tm& t, int level)
{
    std::ostringstream prefix;
    prefix << std::setfill('0') << std::setw(4) << (t.tm_year + 1900) << '-' << std::setw(2) << (t.tm_mon + 1)
           << '-' << std::setw(2) << t.tm_mday << ' ' << std::setw(2) << t.tm_hour << ':' << std::setw(2)
           << t.tm_min << ':' << std::setw(2) << t.tm_sec << " --- " << tagOf(level) << ' ';
    return prefix.str();
}

// Loggers are made where they are needed, often one per call, and share the process's output: the lock that
// keeps one message's lines together must be the same for all of them, not each logger's own.
static QxMutex& outputMutex()
{
    static QxMutex mutex;
    return mutex;
}

void QxLogger::write(const QxLogStream& message)
{
    if (message.getLevel() > mThreshold)
        return;
    // localtime_r: the shared buffer of localtime() would race with other threads' loggers.
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::string prefix = makePrefix(local, message.getLevel());
    std::string text;
    for (const std::string& piece : QxStringToolbox::split(message.str(), "\n"))
        text.append(prefix).append(piece).append(1, '\n');
    QxScopedLock lock(&outputMutex());
    mOutput->flush();
    mOutput->write(text.data(), std::streamsize(text.size()));
    mOutput->flush();
}
