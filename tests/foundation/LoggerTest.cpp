/*
 * Checks the logger and the trace functions by the exact text they write. The logger tests hand a
 * QxLogger a string stream, take a QxLogStream from log(level), stream text into it and flush it;
 * the output is then split into lines and the stamp is stripped from them before the comparison.
 * The trace tests run a small function while gtest captures standard error and compare what was
 * captured. The last test holds the reported free memory against /proc/meminfo and so needs a
 * Linux host.
 */
#include "foundation/QxLogger.h"
#include "foundation/QxTrace.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Splits with getline, so a final newline adds no empty last entry while an empty line in the
// middle is kept: "A\n\nB\n" gives "A", "" and "B". A blank line written by the logger would
// therefore show up in the line counts of the tests.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The text after "YYYY-MM-DD HH:MM:SS --- <tag> ", or nothing when the line has another shape.
std::optional<std::string> stampedText(const std::string& line, const std::string& tag)
{
    // In this pattern a 'd' stands for one digit and any other character for itself. The length
    // check that follows keeps the loop from indexing past a line shorter than these 19
    // characters.
    const std::string shape = "dddd-dd-dd dd:dd:dd";
    if (line.size() < shape.size())
        return std::nullopt;
    for (size_t i = 0; i < shape.size(); ++i)
        if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(line[i])) : line[i] != shape[i])
            return std::nullopt;
    const std::string rest = " --- " + tag + " ";
    // compare clips its range at the end of the line, so a line that stops right after the time
    // stamp is merely unequal and nothing is read beyond it.
    if (line.compare(shape.size(), rest.size(), rest) != 0)
        return std::nullopt;
    return line.substr(shape.size() + rest.size());
}

// Takes the date as people write it and shifts it to what std::tm counts, years from 1900 and
// months from 0: 2024-03-05 becomes tm_year 124 and tm_mon 2. The weekday, day of the year and
// daylight flag stay zero.
std::tm makeTime(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

} // namespace

TEST(Logger, PrefixIsZeroPaddedLocalTimeThenTagOfLevel)
{
    struct Case
    {
        std::tm time;
        int level;
        const char* expected;
    };
    // The single digits of 2024-03-05 07:08:09 show the zero padding, and midnight shows it for
    // zero itself. Levels 0 to 6 have a name; level 7 has none and is expected as its number.
    const Case cases[] = {
        {makeTime(2024, 3, 5, 7, 8, 9), 2, "2024-03-05 07:08:09 --- [WARN] "},
        {makeTime(1999, 12, 31, 23, 59, 59), 0, "1999-12-31 23:59:59 --- [ALWAYS] "},
        {makeTime(2030, 1, 1, 0, 0, 0), 1, "2030-01-01 00:00:00 --- [FATAL] "},
        {makeTime(2024, 3, 5, 7, 8, 9), 3, "2024-03-05 07:08:09 --- [NOTICE] "},
        {makeTime(2024, 3, 5, 7, 8, 9), 4, "2024-03-05 07:08:09 --- [INFO] "},
        {makeTime(2024, 3, 5, 7, 8, 9), 5, "2024-03-05 07:08:09 --- [DEBUGINFO] "},
        {makeTime(2024, 3, 5, 7, 8, 9), 6, "2024-03-05 07:08:09 --- [DEBUGFP] "},
        {makeTime(2024, 3, 5, 7, 8, 9), 7, "2024-03-05 07:08:09 --- [LEVEL 7] "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QxLogger::makePrefix(c.time, c.level), c.expected) << "level " << c.level;
}

TEST(Logger, WritesOneStampedLinePerNonEmptyLineOfTheMessage)
{
    std::ostringstream out;
    QxLogger logger(2, &out);
    QxLogStream message = logger.log(2);
    // The doubled newline makes an empty line, which must be dropped, and the last newline must
    // not open a third one, so two stamped lines are expected.
    message << "A\n\nB\n";
    message.flush();

    const std::vector<std::string> lines = linesOf(out.str());
    ASSERT_EQ(lines.size(), 2u) << out.str();
    EXPECT_EQ(stampedText(lines[0], "[WARN]"), "A") << lines[0];
    EXPECT_EQ(stampedText(lines[1], "[WARN]"), "B") << lines[1];
    // The first 19 characters are the date and time, up to the separator before the tag.
    EXPECT_EQ(lines[0].substr(0, 19), lines[1].substr(0, 19)) << "one time stamp per message";
    EXPECT_EQ(out.str().back(), '\n');
}

TEST(Logger, WritesOnlyLevelsAtOrBelowTheThreshold)
{
    struct Case
    {
        int threshold;
        int level;
        const char* text;
        bool written;
    };
    // A message is written when its level is at or below the threshold and it has at least one
    // non-empty line. Threshold -1 silences even level 0, and a text of nothing but newlines
    // writes nothing although its level passes.
    const Case cases[] = {
        {2, 3, "notice", false}, {2, 2, "warn", true},    {2, 1, "fatal", true},    {2, 0, "always", true},
        {0, 0, "always", true},  {0, 1, "fatal", false},  {-1, 0, "always", false}, {6, 6, "fp", true},
        {2, 2, "", false},       {2, 2, "\n\n\n", false},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        QxLogger logger(c.threshold, &out);
        QxLogStream message = logger.log(c.level);
        message << c.text;
        message.flush();
        EXPECT_EQ(!out.str().empty(), c.written) << "threshold " << c.threshold << " level " << c.level;
    }

    std::ostringstream out;
    QxLogger logger(2, &out);
    // The threshold is raised before log(4) is called; under the 2 given to the constructor a
    // message of level 4 would be dropped.
    logger.setThreshold(4);
    QxLogStream info = logger.log(4);
    info << "info";
    info.flush();
    EXPECT_NE(out.str().find("[INFO] info"), std::string::npos);
}

TEST(Logger, CopiedStreamKeepsItsTextAndAppendsAfterIt)
{
    std::ostringstream out;
    QxLogger logger(2, &out);
    QxLogStream original = logger.log(1);
    original << "abc";
    // The copy is made while "abc" is still unflushed and must carry that text along, and what is
    // added to the copy must not reach the original. The copy is flushed first, so its line
    // "abcdef" comes first in the output.
    QxLogStream copy(original);
    copy << "def";
    copy.flush();
    original.flush();

    const std::vector<std::string> lines = linesOf(out.str());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(stampedText(lines[0], "[FATAL]"), "abcdef") << lines[0];
    EXPECT_EQ(stampedText(lines[1], "[FATAL]"), "abc") << lines[1];
}

TEST(Logger, UnflushedMessageWritesNothing)
{
    std::ostringstream out;
    QxLogger logger(2, &out);
    {
        // The stream is destroyed at the closing brace with its text unflushed, and out is
        // examined only afterwards, so a destructor that flushed would be noticed.
        QxLogStream message = logger.log(2);
        message << "lost";
    }
    EXPECT_TRUE(out.str().empty());
}

// One logger shared by the writers, and a logger of each writer's own over the same stream (as the engine
// makes them, one where it logs): the lines of one message stay together either way.
TEST(Logger, LinesOfConcurrentWritersNeverMix)
{
    for (const bool loggerEach : {false, true}) {
        std::ostringstream out;
        QxLogger shared(2, &out);
        const int writers = 4, messages = 100;
        std::vector<std::thread> threads;
        // The loop variable w is captured by value because it changes while earlier threads are
        // still running. The stream and the shared logger can be captured by reference, since the
        // threads are joined before either goes out of scope.
        for (int w = 0; w < writers; ++w)
            threads.emplace_back([&out, &shared, loggerEach, w] {
                // Built in both modes, but written through only when loggerEach is set.
                QxLogger own(2, &out);
                QxLogger& logger = loggerEach ? own : shared;
                for (int i = 0; i < messages; ++i) {
                    QxLogStream message = logger.log(2);
                    message << "writer " << w << " message " << i << "\nsecond line of " << w << " " << i;
                    message.flush();
                }
            });
        // The output is read without any lock after this loop, so the writers must have finished.
        for (std::thread& t : threads)
            t.join();

        const std::vector<std::string> lines = linesOf(out.str());
        // 4 writers with 100 messages of 2 lines make 800 lines. The assertion ends the test on
        // any other count, so reading lines in pairs below stays within the vector.
        ASSERT_EQ(lines.size(), size_t(writers * messages * 2)) << "logger each: " << loggerEach;
        for (size_t l = 0; l < lines.size(); l += 2) {
            const std::optional<std::string> first = stampedText(lines[l], "[WARN]");
            const std::optional<std::string> second = stampedText(lines[l + 1], "[WARN]");
            ASSERT_TRUE(first && second) << lines[l] << "\n" << lines[l + 1];
            ASSERT_TRUE(first->starts_with("writer ")) << lines[l];
            // Rebuilds the second line from the first. In "writer 3 message 42" the writer's
            // number starts at position 7 and ends before " message", and the message's number
            // follows the last space, which gives "second line of 3 42".
            EXPECT_EQ("second line of " + first->substr(7, first->find(" message") - 7) + " " +
                          first->substr(first->rfind(' ') + 1),
                      *second);
        }
    }
}

namespace {
// Takes a plain function pointer, so only lambdas without captures fit; data from outside has to
// be static or be built inside the lambda. gtest allows one capture of standard error at a time,
// so it is closed here before the text is returned.
std::string captureStderr(void (*write)())
{
    testing::internal::CaptureStderr();
    write();
    return testing::internal::GetCapturedStderr();
}

// Both ways a va_list reaches C_NSLog: as a parameter and as a local.
void forwardList(const char* format, va_list args)
{
    C_NSLog(format, args);
}

// Logs the same arguments twice. Where va_list is an array type, as on x86-64 Linux, it turns into
// a pointer when passed as a parameter, so the two calls offer C_NSLog different types, and both
// must be taken as a list.
void forwardToLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    C_NSLog(format, args);
    va_end(args);
    // The first call has used up the list, so it is ended and started afresh before it is read
    // again.
    va_start(args, format);
    forwardList(format, args);
    va_end(args);
}
} // namespace

TEST(Trace, EachLogCallWritesExactlyOneLineToStandardError)
{
    // A text without a final newline gets one, and a text that brings its own gets no second.
    EXPECT_EQ(captureStderr([] { C_NSLog("x=%d %s", 42, "ok"); }), "x=42 ok\n");
    EXPECT_EQ(captureStderr([] { C_NSLog("ends with newline\n"); }), "ends with newline\n");
    // A lone 0 must reach the variadic form, not be taken for a va_list.
    EXPECT_EQ(captureStderr([] { C_NSLog("%d", 0); }), "0\n");
    EXPECT_EQ(captureStderr([] { forwardToLog("%s-%d", "va", 7); }), "va-7\nva-7\n");
    EXPECT_EQ(captureStderr([] { qxTrace("%u apples", 3u); }), "3 apples\n");
}

TEST(Trace, NullFormatsAndTheLevelledHookWriteNothing)
{
    // Static, so that the lambdas can name it without a capture, and typed as const char* so that
    // the calls choose their overload as they would for a real format.
    static const char* const none = nullptr;
    EXPECT_EQ(captureStderr([] { C_NSLog(none); }), "");
    EXPECT_EQ(captureStderr([] { qxTrace(none); }), "");
    EXPECT_EQ(captureStderr([] { qxTrace(std::string("file.cpp"), 1, none); }), "");
    // The format and its argument are valid here; it is the levelled hook itself that is expected
    // to drop the message.
    EXPECT_EQ(captureStderr([] { qxTraceLevel(4, "%s", "dropped"); }), "");
}

TEST(Trace, LongLogTextIsCutAt16383Characters)
{
    // The temporary string lives until the C_NSLog call is over, so its c_str() stays valid. Of
    // the 20000 characters 3617 are cut, and the newline comes on top of the limit.
    const std::string text = captureStderr([] { C_NSLog("%s", std::string(20000, 'x').c_str()); });
    EXPECT_EQ(text, std::string(16383, 'x') + "\n");
}

TEST(Trace, SourceTraceLinePadsOrCutsTheFileTo40Characters)
{
    // "QxBound.cpp" has 11 characters, so 29 spaces fill the 40 columns. The line number is
    // right-aligned in 6 columns, here four spaces and 42.
    EXPECT_EQ(captureStderr([] { qxTrace(std::string("QxBound.cpp"), 42, "r=%.1f", 2.5); }),
              "[" + std::string(29, ' ') + "QxBound.cpp:    42]r=2.5\n");
    // 30 + 18 = 48 characters, of which the first 40 are kept, so the end of the name is lost. A
    // line number of 7 digits is wider than its 6 columns and must still come out whole.
    const std::string longName = std::string(30, 'd') + "/QxBoundingBox.cpp";
    static std::string name;
    name = longName;
    EXPECT_EQ(captureStderr([] { qxTrace(name, 1234567, "m"); }), "[" + longName.substr(0, 40) + ":1234567]m\n");
    // The whole trace line, prefix included, is limited to 511 characters.
    const std::string text =
        captureStderr([] { qxTrace(std::string("f"), 1, "%s", std::string(600, 'y').c_str()); });
    // The prefix takes 1 + 40 + 1 + 6 + 1 = 49 characters, which leaves room for 462 of the 600 y.
    // The newline is not counted in the 511.
    EXPECT_EQ(text.size(), 511u + 1u);
    EXPECT_EQ(text.substr(0, 49), "[" + std::string(39, ' ') + "f:     1]");
}

namespace {

// The host's free memory in bytes as the kernel reports it ("MemFree" of /proc/meminfo), or -1.
double memFree()
{
    std::ifstream meminfo("/proc/meminfo");
    std::string name;
    double kilobytes = 0.0;
    std::string unit;
    // Reads a name, a number and a unit at a time. An entry without a unit would put the reading
    // out of step, so this relies on MemFree standing near the top, ahead of the huge page counts
    // that have none.
    while (meminfo >> name >> kilobytes >> unit) {
        if (name == "MemFree:")
            return kilobytes * 1024.0;
    }
    return -1.0;
}

} // namespace

// The free memory is the host's free pages in bytes: whole pages, no more than the machine has, and what
// the kernel reports as free at the same moment (within what other processes may take or give back
// meanwhile).
TEST(Trace, FreeMemoryIsTheHostsFreePagesInBytes)
{
    // Read on both sides of the call, so that the reported value is held against a range and not
    // against a single moment.
    const double before = memFree();
    const double reported = qxReportMemory();
    const double after = memFree();
    // memFree answers -1 when it found no entry, so both readings must be positive before they can
    // serve as bounds.
    ASSERT_GT(before, 0.0);
    ASSERT_GT(after, 0.0);
    EXPECT_GT(reported, 0.0);
    const double page = double(sysconf(_SC_PAGESIZE));
    // Byte counts below 2^53 are exact in a double, so a whole number of pages leaves a remainder
    // of exactly 0.
    EXPECT_EQ(std::fmod(reported, page), 0.0) << reported;
    EXPECT_LE(reported, double(sysconf(_SC_PHYS_PAGES)) * page);
    const double slack = 64.0 * 1024.0 * 1024.0;
    EXPECT_GE(reported, std::min(before, after) - slack);
    EXPECT_LE(reported, std::max(before, after) + slack);
}
