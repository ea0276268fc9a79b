#pragma once
#include "foundation/QxReferenced.h"
#include "routes/ZQRRouteRequest.h"
#include "sdk/framework/ZQRSignal.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZQRComputeRouteCallback;
class ZQRRouteResult;

namespace QxNavigationModule {
class QxINavigation;
}

// The route computer's answer to ZQRComputeRouteRequestSignal, addressed to the asker's mID: every component
// that can ask hears every answer and acts only on its own. A present route result marks success; a failure
// carries only the requests' original, the callback and the error text ("Route failed: ...").
//
// On success it carries, besides the original request (as it was asked) and the corrected one (routable
// destinations only, in visiting order), the kept destinations: the routable ones in request order, the list
// the engine request was made of. An instruction's getDestinationIndex is a position in that list, and
// whatever names the destination an instruction leads to reads it there.
class ZQRComputeRouteFinishSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRComputeRouteFinishSignal";

    // Success; the requests are copied.
    ZQRComputeRouteFinishSignal(std::string receiverID, const ZQRRouteRequest& originalRouteRequest,
                                const ZQRRouteRequest& correctedRouteRequest,
                                std::vector<ZQRRouteRequest::Stop> keptDestinations,
                                std::shared_ptr<const ZQRRouteResult> routeResult,
                                QxEngine::QxRefPtr<QxNavigationModule::QxINavigation> navigation,
                                std::shared_ptr<ZQRComputeRouteCallback> callback);
    // Failure; a null original is kept as none.
    ZQRComputeRouteFinishSignal(std::string receiverID, const ZQRRouteRequest* originalRouteRequest,
                                std::shared_ptr<ZQRComputeRouteCallback> callback, std::string error);
    ~ZQRComputeRouteFinishSignal() override;

    const std::string& getMReceiverID() const { return mReceiverID; }
    const std::shared_ptr<const ZQRRouteRequest>& getMOriginalRouteRequest() const
    {
        return mOriginalRouteRequest;
    }
    // Null on failure.
    const std::shared_ptr<const ZQRRouteRequest>& getMCorrectedRouteRequest() const
    {
        return mCorrectedRouteRequest;
    }
    const std::vector<ZQRRouteRequest::Stop>& getMKeptDestinations() const { return mKeptDestinations; }
    const std::shared_ptr<const ZQRRouteResult>& getMRouteResult() const { return mRouteResult; }
    const std::shared_ptr<ZQRComputeRouteCallback>& getMCallback() const { return mCallback; }
    // None on success.
    const std::optional<std::string>& getMError() const { return mError; }
    const QxEngine::QxRefPtr<QxNavigationModule::QxINavigation>& getMQxNavigation() const { return mQxNavigation; }

    // Receiver identifiers, both requests, results and error texts equal; callbacks and navigations are not
    // compared.
    bool isEqual(const ZQRComputeRouteFinishSignal& other) const;

private:
    std::string mReceiverID;
    std::shared_ptr<const ZQRRouteRequest> mOriginalRouteRequest;
    std::shared_ptr<const ZQRRouteRequest> mCorrectedRouteRequest;
    std::vector<ZQRRouteRequest::Stop> mKeptDestinations;
    std::shared_ptr<const ZQRRouteResult> mRouteResult;
    std::shared_ptr<ZQRComputeRouteCallback> mCallback;
    std::optional<std::string> mError;
    QxEngine::QxRefPtr<QxNavigationModule::QxINavigation> mQxNavigation;
};
