#pragma once

#include "foundation/QxColor.h"

#include <string>

namespace QxMapModule {

// A colour from its hexadecimal code without "#": red, green and blue from the pairs of digits at 0, 2 and
// 4 (each divided by 255), alpha from the pair at 6 when the code has eight characters or more, else 1.
// "FF8000" gives (1, 128/255, 0, 1) and "00000080" (0, 0, 0, 128/255); a seventh character alone is not
// read. Digits of either case.
//
// A code shorter than six characters, or with a character that is no hexadecimal digit among those read,
// is no colour: the checked form answers false and leaves `color` as it was.
bool colorFromHexCode(const std::string& code, QxEngine::QxColor& color);
// As the checked form; what is no colour gives opaque black and a logged warning.
QxEngine::QxColor colorFromHexCode(const std::string& code);

} // namespace QxMapModule
