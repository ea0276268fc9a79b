#pragma once
#include "sdk/framework/ZQRSignal.h"

// The first dataset has finished loading, or the wait for it has ended: the map can show its first view. Ends the
// state selectDataset.
class ZQRDatasetSelectedSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRDatasetSelectedSignal";

    ZQRDatasetSelectedSignal() : ZQRSignal(mscClassName) {}
};
