#pragma once

// The rows a benchmark with a goal adds to the one results table that `make bench` prints at its end
// (scripts/bench-table.py): appended, tab-separated, to the file $QX_BENCH_RESULTS names; nothing is written
// when it is unset, so that a program run alone prints only its own output.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace benchresults {

enum class Goal
{
    eAtMost,  // the figure is at most the bound
    eAtLeast, // the figure is at least the bound
    eBelow    // the figure is under the bound
};

inline const char* goalText(Goal goal)
{
    switch (goal) {
    case Goal::eAtMost:
        return "<=";
    case Goal::eAtLeast:
        return ">=";
    case Goal::eBelow:
        return "<";
    }
    return "?";
}

inline bool isMet(double figure, Goal goal, double bound)
{
    if (!std::isfinite(figure))
        return false;
    switch (goal) {
    case Goal::eAtMost:
        return figure <= bound;
    case Goal::eAtLeast:
        return figure >= bound;
    case Goal::eBelow:
        return figure < bound;
    }
    return false;
}

// One row: program, name, ours, reference, figure (the ratio, or `ours` itself when there is no reference),
// goal, met. A figure that could not be measured (zero or not finite) is written as "-" and is not met.
inline void writeRow(const char* program, const std::string& name, const std::string& ours,
                     const std::string& reference, double figure, Goal goal, double bound)
{
    const char* path = std::getenv("QX_BENCH_RESULTS");
    if (!path || !*path)
        return;
    FILE* file = std::fopen(path, "a");
    if (!file) {
        std::fprintf(stderr, "cannot append to %s\n", path);
        return;
    }
    const bool measured = std::isfinite(figure) && figure > 0.0;
    char figureText[32] = "-";
    if (measured)
        std::snprintf(figureText, sizeof figureText, "%.3g", figure);
    std::fprintf(file, "%s\t%s\t%s\t%s\t%s\t%s %g\t%s\n", program, name.c_str(), ours.c_str(), reference.c_str(),
                 figureText, goalText(goal), bound, measured && isMet(figure, goal, bound) ? "yes" : "NO");
    std::fclose(file);
}

inline std::string withUnit(double value, const char* unit)
{
    if (!std::isfinite(value) || value <= 0.0)
        return "-";
    char text[48];
    std::snprintf(text, sizeof text, "%.4g %s", value, unit);
    return text;
}

// A row of ours over the reference's figure (times, or rates with `Goal::eAtLeast`).
inline void recordRatio(const char* program, const std::string& name, double ours, double reference,
                        const char* unit, Goal goal, double bound)
{
    writeRow(program, name, withUnit(ours, unit), withUnit(reference, unit),
             reference > 0.0 ? ours / reference : 0.0, goal, bound);
}

// A row of one figure against its bound, no reference.
inline void recordValue(const char* program, const std::string& name, double value, const char* unit, Goal goal,
                        double bound)
{
    writeRow(program, name, withUnit(value, unit), "", value, goal, bound);
}

// A count (zero allowed, e.g. allocations) against its bound.
inline void recordCount(const char* program, const std::string& name, double count, Goal goal, double bound)
{
    const char* path = std::getenv("QX_BENCH_RESULTS");
    if (!path || !*path)
        return;
    if (FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%s\t%s\t%g\t\t%g\t%s %g\t%s\n", program, name.c_str(), count, count, goalText(goal),
                     bound, count >= 0 && isMet(count, goal, bound) ? "yes" : "NO");
        std::fclose(file);
    }
}

} // namespace benchresults
