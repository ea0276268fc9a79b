#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// A button of an alert: its title, its style, and what choosing it does (may be empty).
struct AlertAction
{
    enum Style
    {
        eDefault,
        eCancel
    };

    std::string mTitle;
    Style mStyle = eDefault;
    std::function<void()> mHandler;
};

// A modal message for the user, with the buttons in the order they were added.
struct Alert
{
    std::string mTitle;
    std::string mMessage;
    std::vector<AlertAction> mActions;
};

// Chooses an action of the alert being shown, by index; called at most once (later calls and indexes out of
// range are ignored), from any thread, now or later. The chosen action's handler runs on the main run loop,
// in a later turn, never inside the call that showed the alert.
using AlertAnswer = std::function<void(std::size_t action)>;
// Shows the alert to the user, or decides as the host's policy says (the host program by its options,
// tests by script), and answers through `answer` when a choice is made. An alert never answered runs no
// handler.
using AlertPresenter = std::function<void(const Alert& alert, const AlertAnswer& answer)>;

// Hands the alert to the presenter, on the calling thread. Without one, the alert is written to the standard
// error and its first cancel-style action (if any) is chosen: nothing is accepted on the user's behalf.
void showAlert(const Alert& alert);
// An empty presenter restores the standard error one.
void setAlertPresenter(AlertPresenter presenter);

} // namespace platform
