/*
 * Turns blend factor names into enum values, with one table for source names and one for
 * destination names. A name's position is its value, so both tables must keep the order of their
 * enums.
 */
#include "renderstates/QxBlendState.h"

#include "foundation/QxStringToolbox.h"

#include <algorithm>

int QxBlendState::parseSrcBlend(const std::string& name)
{
    static const char* const names[] = {"eSRC_ZERO",
                                        "eSRC_ONE",
                                        "eSRC_DST_COLOR",
                                        "eSRC_ONE_MINUS_DST_COLOR",
                                        "eSRC_SRC_ALPHA",
                                        "eSRC_ONE_MINUS_SRC_ALPHA",
                                        "eSRC_DST_ALPHA",
                                        "eSRC_ONE_MINUS_DST_ALPHA",
                                        "eSRC_SRC_ALPHA_SATURATE",
                                        "eSRC_CONSTANT_COLOR",
                                        "eSRC_ONE_MINUS_CONSTANT_COLOR",
                                        "eSRC_CONSTANT_ALPHA",
                                        "eSRC_ONE_MINUS_CONSTANT_ALPHA"};
    // The clamp turns a negative index, meaning no match, into 0. "eSRC_DST_ALPHA" stands at index
    // 6 and gives 6.
    return std::max(QxStringToolbox::indexOf(name, names, 13), 0);
}

int QxBlendState::parseDstBlend(const std::string& name)
{
    // Numbered apart from the source table: without a saturate entry the constant colour is 8 here
    // but 9 there, so the two sets of values are not interchangeable.
    static const char* const names[] = {"eDST_ZERO",           "eDST_ONE",
                                        "eDST_SRC_COLOR",      "eDST_ONE_MINUS_SRC_COLOR",
                                        "eDST_SRC_ALPHA",      "eDST_ONE_MINUS_SRC_ALPHA",
                                        "eDST_DST_ALPHA",      "eDST_ONE_MINUS_DST_ALPHA",
                                        "eDST_CONSTANT_COLOR", "eDST_ONE_MINUS_CONSTANT_COLOR",
                                        "eDST_CONSTANT_ALPHA", "eDST_ONE_MINUS_CONSTANT_ALPHA"};
    return std::max(QxStringToolbox::indexOf(name, names, 12), 0);
}
