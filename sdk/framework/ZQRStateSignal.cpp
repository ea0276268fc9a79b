/*
 * Carries one state change, storing both numbers without a range check.
 */
#include "sdk/framework/ZQRStateSignal.h"

ZQRStateSignal::ZQRStateSignal(int64_t oldState, int64_t newState)
    : ZQRSignal(mscClassName), mOldState(oldState), mNewState(newState)
{}
