/*
 * Turns hexadecimal colour codes into colours. Both forms share one parser; the second adds a
 * fallback colour and a log entry.
 */
#include "map/QxColorFromHexCode.h"

#include "foundation/QxLogger.h"
#include "foundation/QxStringToolbox.h"

#include <cstdint>

namespace QxMapModule {

namespace {

// Converts one pair of digits, so "80" gives 128 / 255. The callers check the length first,
// because substr throws for a position past the end.
bool component(const std::string& code, size_t position, float& value)
{
    uint32_t number = 0;
    if (!QxStringToolbox::hexToInt(code.substr(position, 2), number))
        return false;
    value = float(number) / 255.0f;
    return true;
}

} // namespace

bool colorFromHexCode(const std::string& code, QxEngine::QxColor& color)
{
    if (code.size() < 6)
        return false;
    // Parsed into a local, so that a bad later pair cannot leave the caller's colour half changed.
    QxEngine::QxColor result;
    if (!component(code, 0, result.mRed) || !component(code, 2, result.mGreen) ||
        !component(code, 4, result.mBlue))
        return false;
    if (code.size() >= 8 && !component(code, 6, result.mAlpha))
        return false;
    color = result;
    return true;
}

QxEngine::QxColor colorFromHexCode(const std::string& code)
{
    QxEngine::QxColor color;
    if (!colorFromHexCode(code, color)) {
        QxLogger logger(2);
        QxLogStream message = logger.log(2);
        message << "Not a colour code: '" << code << "'; opaque black is used";
        message.flush();
    }
    return color;
}

} // namespace QxMapModule
