/*
 * Writes trace lines to standard error and reports available memory. Both qxTrace forms end in
 * C_NSLog, which hands its arguments to writeFormatted, the one place that prints.
 */
#include "foundation/QxTrace.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {
// Nothing changes the trace indentation yet; the trace line keeps its slot.
const char* const sTraceIndentation = "";
} // namespace

void QxTraceDetail::writeFormatted(const char* format, va_list args)
{
    if (!format)
        return;
    char buffer[16384];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    buffer[sizeof buffer - 1] = '\0';
    const size_t length = std::strlen(buffer);
    const bool endsLine = length > 0 && buffer[length - 1] == '\n';
    std::fprintf(stderr, "%s%s", buffer, endsLine ? "" : "\n");
}

void C_NSLog(const char* format, ...)
{
    if (!format)
        return;
    va_list args;
    va_start(args, format);
    QxTraceDetail::writeFormatted(format, args);
    va_end(args);
}

void qxTrace(const char* format, ...)
{
    if (!format)
        return;
    va_list args;
    va_start(args, format);
    // Overload resolution prefers the va_list template to the variadic form, so the arguments are
    // forwarded and not printed as one.
    C_NSLog(format, args);
    va_end(args);
}

void qxTrace(const std::string& file, int line, const char* format, ...)
{
    if (!format)
        return;
    char message[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    // The prefix takes 49 characters for line numbers of up to six digits, leaving 462 for the
    // message.
    char traceLine[512];
    // Cutting the line at 511 characters is intended.
    if (std::snprintf(traceLine, sizeof traceLine, "[%40.40s:%6d]%s%s", file.c_str(), line, sTraceIndentation,
                      message) < 0)
        return;
    // Passed through "%s" so that percent signs in the finished line are not read as conversions.
    qxTrace("%s", traceLine);
}

void qxTraceLevel(int, const char*, ...) {}

double qxReportMemory()
{
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // sysconf returns -1 for a value it cannot supply.
    if (pages < 0 || pageSize <= 0)
        return -1.0;
    // Multiplied as doubles, because the product could overflow a 32-bit long.
    return double(pages) * double(pageSize);
}
