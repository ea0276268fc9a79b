#pragma once

#include <cstdint>

// A small number standing for a name handed out by the viewer's tag map. Numbers depend on the order in
// which names were first requested, so only names may be stored outside the running engine.
class QxSpatialTag
{
public:
    static constexpr std::uint32_t mscInvalid = 0xFFFFFFFFu;

    QxSpatialTag() = default;
    explicit QxSpatialTag(std::uint32_t value) : mValue(value) {}

    std::uint32_t getValue() const { return mValue; }
    bool isValid() const { return mValue != mscInvalid; }

    friend bool operator==(const QxSpatialTag& a, const QxSpatialTag& b) { return a.mValue == b.mValue; }
    friend bool operator!=(const QxSpatialTag& a, const QxSpatialTag& b) { return a.mValue != b.mValue; }
    friend bool operator<(const QxSpatialTag& a, const QxSpatialTag& b) { return a.mValue < b.mValue; }

private:
    std::uint32_t mValue = mscInvalid;
};
