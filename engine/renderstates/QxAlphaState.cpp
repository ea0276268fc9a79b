/*
 * Turns a compare function's name into its enum value, which is its position in a table ordered
 * like CompareFunc.
 */
#include "renderstates/QxAlphaState.h"

#include "foundation/QxStringToolbox.h"

#include <algorithm>

int QxAlphaState::parseCompareFunc(const std::string& name)
{
    static const char* const names[] = {"eNEVER",   "eLESS",     "eEQUAL",  "eLEQUAL",
                                        "eGREATER", "eNOTEQUAL", "eGEQUAL", "eALWAYS"};
    return std::max(QxStringToolbox::indexOf(name, names, 8), 0);
}
