#pragma once

class ZQRLocation;

// One filter of the location bridge's acceptance chain: whether a fed location is worth passing on. A strategy
// may remember what it accepted; it changes that memory only when it accepts. Main thread only.
class ZQRLocationUpdateAcceptanceStrategy
{
public:
    virtual ~ZQRLocationUpdateAcceptanceStrategy() = default;

    virtual bool accept(const ZQRLocation& location) = 0;
};
