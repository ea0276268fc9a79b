/*
 * Hands an alert to the presenter currently set, or settles it on the standard error when there is
 * none. Either way the choice goes through one answer callback, which posts the chosen handler to
 * the main run loop. The mutex guards the presenter alone.
 */
#include "platform/views/Alert.h"

#include "platform/runtime/RunLoop.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>

namespace platform {

namespace {

std::mutex& presenterMutex()
{
    static std::mutex mutex;
    return mutex;
}

AlertPresenter& currentPresenter()
{
    static AlertPresenter presenter;
    return presenter;
}

void writeToStandardError(const Alert& alert)
{
    if (alert.mTitle.empty())
        std::fprintf(stderr, "[alert] %s\n", alert.mMessage.c_str());
    else
        std::fprintf(stderr, "[alert] %s: %s\n", alert.mTitle.c_str(), alert.mMessage.c_str());
}

} // namespace

void showAlert(const Alert& alert)
{
    AlertPresenter presenter;
    {
        std::lock_guard<std::mutex> lock(presenterMutex());
        presenter = currentPresenter();
    }
    // The handlers are copied out of the alert: the caller's alert may be gone when the answer comes.
    auto handlers = std::make_shared<std::vector<std::function<void()>>>();
    for (const AlertAction& action : alert.mActions)
        handlers->push_back(action.mHandler);
    // Shared by all copies of the answer, so whichever copy is called first uses up the alert's
    // single choice, even across threads.
    auto answered = std::make_shared<std::atomic<bool>>(false);
    AlertAnswer answer = [handlers, answered](std::size_t action) {
        // The range is tested first so that a bad index does not spend the answer: with two
        // actions, answer(5) is ignored and answer(1) still works.
        if (action >= handlers->size() || answered->exchange(true))
            return;
        std::function<void()> handler = (*handlers)[action];
        if (handler)
            RunLoop::main().post(std::move(handler));
    };
    // Called outside the lock: a presenter may show another alert or replace itself.
    if (presenter) {
        presenter(alert, answer);
        return;
    }
    writeToStandardError(alert);
    for (std::size_t i = 0; i < alert.mActions.size(); ++i) {
        if (alert.mActions[i].mStyle == AlertAction::eCancel) {
            answer(i);
            break;
        }
    }
}

void setAlertPresenter(AlertPresenter presenter)
{
    // A showAlert() that has already copied the previous presenter still calls that one.
    std::lock_guard<std::mutex> lock(presenterMutex());
    currentPresenter() = std::move(presenter);
}

} // namespace platform
