/*
 * Cuts a signal's short name out of its class name, packs a signal into a notification's user
 * information and reads it back out.
 */
#include "sdk/framework/ZQRSignal.h"

namespace {
constexpr std::size_t mscPrefixLength = 3; // "ZQR"
constexpr std::size_t mscSuffixLength = 6; // "Signal"
} // namespace

ZQRSignal::ZQRSignal(std::string_view className) : mName(getSignalName(className)) {}

ZQRSignal::~ZQRSignal() = default;

std::string ZQRSignal::getSignalName(std::string_view className)
{
    // A name of exactly nine characters gives "" too. The check also keeps the unsigned
    // subtraction below from wrapping round.
    if (className.size() <= mscPrefixLength + mscSuffixLength)
        return std::string();
    return std::string(className.substr(mscPrefixLength, className.size() - mscPrefixLength - mscSuffixLength));
}

std::shared_ptr<const ZQRSignal> ZQRSignal::getSignal(const std::map<std::string, std::any>& userInfo)
{
    auto entry = userInfo.find(std::string(mscSignalKey));
    if (entry == userInfo.end())
        return nullptr;
    if (const auto* signal = std::any_cast<std::shared_ptr<const ZQRSignal>>(&entry->second))
        return *signal;
    // any_cast matches only the exact stored type, so a pointer to a non-const signal needs its
    // own attempt. A pointer stored as a derived signal class matches neither cast and gives null.
    if (const auto* signal = std::any_cast<std::shared_ptr<ZQRSignal>>(&entry->second))
        return *signal;
    return nullptr;
}

std::map<std::string, std::any> ZQRSignal::getDictionary() const
{
    std::shared_ptr<const ZQRSignal> self = weak_from_this().lock();
    if (!self)
        return {};
    return {{std::string(mscSignalKey), std::any(std::move(self))}};
}
