/*
 * Lists at most five failures and counts the rest: seven give five texts followed by "; and 2
 * more".
 */
#include "QxLoadFailureSummary.h"

#include "application/QxIEngine.h"

#include <algorithm>
#include <vector>

std::string QxLoadFailureSummary::describe(QxEngine::QxIEngine& engine)
{
    const std::vector<std::string> all = engine.getLoadFailures();
    const size_t shown = std::min<size_t>(all.size(), 5);
    std::string text;
    for (size_t i = 0; i < shown; ++i)
        text += (i == 0 ? "" : "; ") + all[i];
    if (all.size() > shown)
        text += "; and " + std::to_string(all.size() - shown) + " more";
    return text;
}
