#pragma once
#include "sdk/framework/ZQRSignal.h"

#include <memory>

class ZQRStatisticsParams;

// What usage statistics are to record changed, or the map's parameters arrived: posted by the statistics
// interface bridge (asynchronously, the map view as sender) with its own parameters object, not a copy, and
// heard by the statistics manager.
class ZQRStatisticsParamsUpdatedSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRStatisticsParamsUpdatedSignal";

    explicit ZQRStatisticsParamsUpdatedSignal(std::shared_ptr<ZQRStatisticsParams> statisticsParams)
        : ZQRSignal(mscClassName), mStatisticsParams(std::move(statisticsParams))
    {}

    const std::shared_ptr<ZQRStatisticsParams>& getMStatisticsParams() const { return mStatisticsParams; }

private:
    std::shared_ptr<ZQRStatisticsParams> mStatisticsParams;
};
