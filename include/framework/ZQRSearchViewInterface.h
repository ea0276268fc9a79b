#pragma once
#include <memory>
#include <string>

class ZQRSearchViewCallback;

// Opens the SDK's place search for the host; the callback hears the place chosen or the cancel, on the
// main thread. Main thread only.
class ZQRSearchViewInterface
{
public:
    virtual ~ZQRSearchViewInterface() = default;

    virtual void showSearchViewWithTitle(const std::string& title,
                                         std::shared_ptr<ZQRSearchViewCallback> callback) = 0;
};
