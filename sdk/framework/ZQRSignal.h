#pragma once
#include <any>
#include <map>
#include <memory>
#include <string>
#include <string_view>

// The base of every signal: a message from one component to whoever subscribed to its short name. A signal
// is made by its poster (always with std::make_shared: it travels as a shared pointer), handed to every
// subscriber and never changed afterwards; it lives as long as the last poster or handler that keeps it.
//
// Each signal class states its class name once, as `mscClassName`, and hands it to this base. The short name
// is that class name cut by position: without its first three characters (the prefix "ZQR") and its last
// six (the suffix "Signal"), whatever they are, so a class named against the rule shows in its short name.
// "ZQRMapTapGestureSignal" has the short name "MapTapGesture".
//
// A posted signal travels as a platform::Notification named after the short name, with the poster's map view
// as sender and the user information {"ZQRSignalKey": the signal}.
class ZQRSignal : public std::enable_shared_from_this<ZQRSignal>
{
public:
    static constexpr std::string_view mscClassName = "ZQRSignal";
    // The user-information key under which a notification carries its signal.
    static constexpr std::string_view mscSignalKey = "ZQRSignalKey";

    virtual ~ZQRSignal();

    // The short name of a signal class of that name: "" when it is shorter than prefix and suffix together.
    static std::string getSignalName(std::string_view className);
    template <class S> static std::string getSignalName() { return getSignalName(S::mscClassName); }
    // The signal stored under "ZQRSignalKey"; null when there is none or the value there is no signal.
    static std::shared_ptr<const ZQRSignal> getSignal(const std::map<std::string, std::any>& userInfo);

    const std::string& getName() const { return mName; }
    // {"ZQRSignalKey": this signal}. Empty for a signal that no shared pointer owns (it cannot travel).
    std::map<std::string, std::any> getDictionary() const;

protected:
    explicit ZQRSignal(std::string_view className);
    ZQRSignal(const ZQRSignal&) = default;
    ZQRSignal& operator=(const ZQRSignal&) = default;

private:
    std::string mName;
};
