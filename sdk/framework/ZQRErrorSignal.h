#pragma once
#include "sdk/framework/ZQRSignal.h"

#include <string>

// A failure that ends a loading state, with the user-facing text the error view shows. Which state it leads
// to is the state machine description's affair.
class ZQRErrorSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRErrorSignal";

    explicit ZQRErrorSignal(std::string message) : ZQRSignal(mscClassName), mMessage(std::move(message)) {}

    const std::string& getMessage() const { return mMessage; }

private:
    std::string mMessage;
};
