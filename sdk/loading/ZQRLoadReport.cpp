/*
 * Turns a posted notification into a plain report of a state change or an error, told apart by the
 * signal's dynamic type.
 */
#include "framework/ZQRLoadReport.h"

#include "platform/runtime/NotificationCenter.h"
#include "sdk/framework/ZQRErrorSignal.h"
#include "sdk/framework/ZQRStateClass.h"
#include "sdk/framework/ZQRStateSignal.h"

// The report has its own constants for these states; the build stops if they drift from
// ZQRStateClass.
static_assert(ZQRLoadReport::mscMapState == ZQRStateClass::eMap);
static_assert(ZQRLoadReport::mscErrorState == ZQRStateClass::eError);

std::optional<ZQRLoadReport> ZQRLoadReport::fromNotification(const platform::Notification& notification)
{
    // A null signal fails both casts below and ends in nullopt.
    const std::shared_ptr<const ZQRSignal> signal = ZQRSignal::getSignal(notification.mUserInfo);
    ZQRLoadReport report;
    report.mEvent = notification.mName;
    if (const auto state = std::dynamic_pointer_cast<const ZQRStateSignal>(signal)) {
        report.mOldState = state->getOldState();
        report.mNewState = state->getNewState();
        report.mStateName = ZQRStateClass::toStringForState(report.mNewState).value_or("unknown");
    } else if (const auto error = std::dynamic_pointer_cast<const ZQRErrorSignal>(signal)) {
        report.mErrorText = error->getMessage();
    } else {
        return std::nullopt;
    }
    return report;
}
