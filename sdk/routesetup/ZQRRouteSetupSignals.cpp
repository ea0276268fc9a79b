/*
 * Builds the four messages of the route set-up flow: the request to the controller and its answer,
 * and the request to the editor view and its answer. Each public constructor takes the receiver
 * identifier by value and, where it is given a route request, copies it, so later edits to the
 * sender's own request do not reach a posted signal. The computed result and the navigation are
 * shared, not copied. The shorter finish constructors either derive the kept destinations from the
 * request or set nothing but the receiver.
 */
#include "routes/ZQRRouteRequest.h"
#include "routes/ZQRRouteResult.h"
#include "routing/QxINavigation.h"
#include "sdk/routesetup/ZQRRouteSetupFinishSignal.h"
#include "sdk/routesetup/ZQRRouteSetupRequestSignal.h"
#include "sdk/routesetup/ZQRRouteSetupViewFinishSignal.h"
#include "sdk/routesetup/ZQRRouteSetupViewRequestSignal.h"

namespace {

// A null request stays null instead of becoming an empty one, so a receiver can tell "no request"
// from a request without stops.
std::shared_ptr<ZQRRouteRequest> copyOf(const ZQRRouteRequest* request)
{
    return request ? std::make_shared<ZQRRouteRequest>(*request) : nullptr;
}

// Returns the list by value. A null request gives an empty list, so the delegating constructors
// below need no check of their own.
std::vector<ZQRRouteRequest::Stop> destinationsOf(const ZQRRouteRequest* request)
{
    return request ? request->getDestinations() : std::vector<ZQRRouteRequest::Stop>();
}

} // namespace

ZQRRouteSetupRequestSignal::ZQRRouteSetupRequestSignal(std::string receiverID, const ZQRRouteRequest* routeRequest)
    : ZQRSignal(mscClassName), mReceiverID(std::move(receiverID)), mRouteRequest(copyOf(routeRequest))
{}

ZQRRouteSetupRequestSignal::~ZQRRouteSetupRequestSignal() = default;

ZQRRouteSetupViewRequestSignal::ZQRRouteSetupViewRequestSignal(std::string receiverID,
                                                               const ZQRRouteRequest* routeRequest)
    : ZQRSignal(mscClassName), mReceiverID(std::move(receiverID)), mRouteRequest(copyOf(routeRequest))
{}

ZQRRouteSetupViewRequestSignal::~ZQRRouteSetupViewRequestSignal() = default;

ZQRRouteSetupViewFinishSignal::ZQRRouteSetupViewFinishSignal(
    std::string receiverID, const ZQRRouteRequest* routeRequest, std::shared_ptr<const ZQRRouteResult> routeResult,
    QxEngine::QxRefPtr<QxNavigationModule::QxINavigation> navigation,
    std::vector<ZQRRouteRequest::Stop> keptDestinations)
    : ZQRSignal(mscClassName), mReceiverID(std::move(receiverID)), mRouteRequest(copyOf(routeRequest)),
      mRouteResult(std::move(routeResult)), mQxNavigation(std::move(navigation)),
      mKeptDestinations(std::move(keptDestinations))
{}

// The request is a plain pointer that none of the arguments moves from, so destinationsOf() can
// read it in whatever order they are evaluated.
ZQRRouteSetupViewFinishSignal::ZQRRouteSetupViewFinishSignal(
    std::string receiverID, const ZQRRouteRequest* routeRequest, std::shared_ptr<const ZQRRouteResult> routeResult,
    QxEngine::QxRefPtr<QxNavigationModule::QxINavigation> navigation)
    : ZQRRouteSetupViewFinishSignal(std::move(receiverID), routeRequest, std::move(routeResult),
                                    std::move(navigation), destinationsOf(routeRequest))
{}

// The answer of a dismissed editor: without a result the receiver learns that no route was chosen.
ZQRRouteSetupViewFinishSignal::ZQRRouteSetupViewFinishSignal(std::string receiverID)
    : ZQRSignal(mscClassName), mReceiverID(std::move(receiverID))
{}

// Here, where the navigation's class is complete, so that the reference can be given back.
ZQRRouteSetupViewFinishSignal::~ZQRRouteSetupViewFinishSignal() = default;

ZQRRouteSetupFinishSignal::ZQRRouteSetupFinishSignal(
    std::string receiverID, const ZQRRouteRequest* routeRequest, std::shared_ptr<const ZQRRouteResult> routeResult,
    QxEngine::QxRefPtr<QxNavigationModule::QxINavigation> navigation,
    std::vector<ZQRRouteRequest::Stop> keptDestinations)
    : ZQRSignal(mscClassName), mReceiverID(std::move(receiverID)), mRouteRequest(copyOf(routeRequest)),
      mRouteResult(std::move(routeResult)), mQxNavigation(std::move(navigation)),
      mKeptDestinations(std::move(keptDestinations))
{}

ZQRRouteSetupFinishSignal::ZQRRouteSetupFinishSignal(
    std::string receiverID, const ZQRRouteRequest* routeRequest, std::shared_ptr<const ZQRRouteResult> routeResult,
    QxEngine::QxRefPtr<QxNavigationModule::QxINavigation> navigation)
    : ZQRRouteSetupFinishSignal(std::move(receiverID), routeRequest, std::move(routeResult), std::move(navigation),
                                destinationsOf(routeRequest))
{}

ZQRRouteSetupFinishSignal::~ZQRRouteSetupFinishSignal() = default;
