#pragma once
#include <optional>
#include <string>

// One line of the navigation's instruction list, as the instruction source builds it for the engine
// instruction of the same index: its text and the icon of its (corrected) maneuver. A value.
class ZQRInstruction
{
public:
    ZQRInstruction(std::string text, std::optional<std::string> iconResourcePath)
        : mText(std::move(text)), mIconResourcePath(std::move(iconResourcePath))
    {}

    const std::string& getMText() const { return mText; }
    // None for a maneuver without an icon.
    const std::optional<std::string>& getMIconResourcePath() const { return mIconResourcePath; }

private:
    std::string mText;
    std::optional<std::string> mIconResourcePath;
};
