#pragma once

// Which of the SDK's screens the host allows on the map view. Main thread only.
class ZQRViewControlInterface
{
public:
    virtual ~ZQRViewControlInterface() = default;

    virtual void setSelectorViewVisible(bool visible) = 0;
    virtual bool getSelectorViewVisible() = 0;
    virtual void setNavigationHeaderViewVisible(bool visible) = 0;
    virtual bool getNavigationHeaderViewVisible() = 0;
};
