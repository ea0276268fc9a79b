/*
 * Builds the question and answer signals of a route computation and compares two answers by value.
 * Requests are copied into the signal, while the result, callback and navigation are shared with
 * the sender. Which finish constructor is used decides the outcome a listener sees: one takes a
 * result and no error, the other an error and no result.
 */
#include "framework/ZQRComputeRouteCallback.h"
#include "routes/ZQRRouteRequest.h"
#include "routes/ZQRRouteResult.h"
#include "routing/QxINavigation.h"
#include "sdk/routes/ZQRComputeRouteFinishSignal.h"
#include "sdk/routes/ZQRComputeRouteRequestSignal.h"

namespace {

// Null stays null, so a getter can report that there was no request. The copy is const, which lets
// several listeners share it without one changing it for the others.
std::shared_ptr<const ZQRRouteRequest> copyOf(const ZQRRouteRequest* request)
{
    return request ? std::make_shared<const ZQRRouteRequest>(*request) : nullptr;
}

// The comparison to use comes in as a member function pointer, so one helper serves both requests
// and results. Two nulls are equal and a null never equals an object; the pointer is called with
// both objects present.
template <class T>
bool equalOrBothNull(const std::shared_ptr<const T>& a, const std::shared_ptr<const T>& b,
                     bool (T::*equal)(const T&) const)
{
    if (!a || !b)
        return !a && !b;
    return (a.get()->*equal)(*b);
}

} // namespace

ZQRComputeRouteRequestSignal::ZQRComputeRouteRequestSignal(std::string receiverID,
                                                           const ZQRRouteRequest* routeRequest,
                                                           std::shared_ptr<ZQRComputeRouteCallback> callback)
    : ZQRSignal(mscClassName), mReceiverID(std::move(receiverID)), mRouteRequest(copyOf(routeRequest)),
      mCallback(std::move(callback))
{}

ZQRComputeRouteRequestSignal::~ZQRComputeRouteRequestSignal() = default;

// Both requests arrive as references, so their addresses are not null and both copies exist on
// success.
ZQRComputeRouteFinishSignal::ZQRComputeRouteFinishSignal(
    std::string receiverID, const ZQRRouteRequest& originalRouteRequest,
    const ZQRRouteRequest& correctedRouteRequest, std::vector<ZQRRouteRequest::Stop> keptDestinations,
    std::shared_ptr<const ZQRRouteResult> routeResult,
    QxEngine::QxRefPtr<QxNavigationModule::QxINavigation> navigation,
    std::shared_ptr<ZQRComputeRouteCallback> callback)
    : ZQRSignal(mscClassName), mReceiverID(std::move(receiverID)),
      mOriginalRouteRequest(copyOf(&originalRouteRequest)), mCorrectedRouteRequest(copyOf(&correctedRouteRequest)),
      mKeptDestinations(std::move(keptDestinations)), mRouteResult(std::move(routeResult)),
      mCallback(std::move(callback)), mQxNavigation(std::move(navigation))
{}

// The members left out of this list keep their empty state: no corrected request, kept
// destinations, result or navigation.
ZQRComputeRouteFinishSignal::ZQRComputeRouteFinishSignal(std::string receiverID,
                                                         const ZQRRouteRequest* originalRouteRequest,
                                                         std::shared_ptr<ZQRComputeRouteCallback> callback,
                                                         std::string error)
    : ZQRSignal(mscClassName), mReceiverID(std::move(receiverID)),
      mOriginalRouteRequest(copyOf(originalRouteRequest)), mCallback(std::move(callback)), mError(std::move(error))
{}

ZQRComputeRouteFinishSignal::~ZQRComputeRouteFinishSignal() = default;

bool ZQRComputeRouteFinishSignal::isEqual(const ZQRComputeRouteFinishSignal& other) const
{
    // Stops at the first difference. A failure with an error text and a success that agree on
    // everything before it still differ in the last test, because an empty optional never equals
    // one that holds a text.
    return mReceiverID == other.mReceiverID &&
           equalOrBothNull(mOriginalRouteRequest, other.mOriginalRouteRequest,
                           &ZQRRouteRequest::isEqualToRouteRequest) &&
           equalOrBothNull(mCorrectedRouteRequest, other.mCorrectedRouteRequest,
                           &ZQRRouteRequest::isEqualToRouteRequest) &&
           equalOrBothNull(mRouteResult, other.mRouteResult, &ZQRRouteResult::isEqualToRouteResult) &&
           mError == other.mError;
}
