#pragma once

#include <concepts>
#include <cstdarg>
#include <string>

// Trace output of the engine. On Linux the system log is the standard error: every C_NSLog call writes
// exactly one line there (a newline is added unless the text ends with one), in a single stdio call, so
// lines from several threads never mix.

namespace QxTraceDetail {
void writeFormatted(const char* format, va_list args);

// What a va_list is as a function parameter: a pointer on some ABIs, a structure on others.
template <class F> struct SecondParameter;
template <class R, class A, class B> struct SecondParameter<R(A, B)>
{
    using Type = B;
};
using VaListParameter = SecondParameter<decltype(writeFormatted)>::Type;
} // namespace QxTraceDetail

// Formats into a buffer of 16384 bytes (longer texts are cut to 16383 characters) and writes the line. A
// template only so that it takes nothing but a real va_list: a literal 0 meant for the variadic form must
// not convert to the pointer that va_list is on some ABIs.
template <class V>
requires std::same_as<V, QxTraceDetail::VaListParameter>
void C_NSLog(const char* format, V args)
{
    QxTraceDetail::writeFormatted(format, args);
}

// As above with variable arguments; a null format writes nothing.
void C_NSLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The engine trace: C_NSLog with the arguments; a null format writes nothing.
void qxTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Trace line "[file:line]indentation message", the file name cut or padded to 40 characters, the message to
// 511 characters and the whole line to 511. Pass the file as a std::string: a string literal there would be
// ambiguous with the form above.
void qxTrace(const std::string& file, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));

// The levelled trace hook: discards everything.
void qxTraceLevel(int level, const char* format, ...);

// Free physical memory in bytes, or -1 when it cannot be read.
double qxReportMemory();
