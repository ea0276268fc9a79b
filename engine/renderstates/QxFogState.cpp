/*
 * Turns a fog mode's name into its position in a table ordered like FogMode, so "eFOG_EXP2" gives
 * 2.
 */
#include "renderstates/QxFogState.h"

#include "foundation/QxStringToolbox.h"

#include <algorithm>

int QxFogState::parseFogMode(const std::string& name)
{
    static const char* const names[] = {"eFOG_LINEAR", "eFOG_EXP", "eFOG_EXP2"};
    return std::max(QxStringToolbox::indexOf(name, names, 3), 0);
}
