#pragma once
#include <string>

// A message a host may hand around with the map view's interface; the SDK itself makes and reads none.
class ZQRIssueReport
{
public:
    explicit ZQRIssueReport(std::string message) : mMessage(std::move(message)) {}

    const std::string& getMessage() const { return mMessage; }

private:
    std::string mMessage;
};
