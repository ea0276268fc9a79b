#pragma once

#include "platform/gestures/Touch.h"

#include <functional>
#include <vector>

namespace platform {

class GestureRecognizer;
class View;

// May keep a recogniser from seeing a touch. Main thread only.
class GestureRecognizerDelegate
{
public:
    virtual ~GestureRecognizerDelegate() = default;

    // Asked once, when the touch goes down, before the recogniser sees it: false and the recogniser sees no
    // phase of that touch (its view still does).
    virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer& recognizer, const Touch& touch) = 0;
};

// Turns the touches of a view into a gesture: attached to a view (View::addGestureRecognizer), it sees every
// touch that goes down on that view or on a view inside it, each phase before the touched view does.
//
// States: a recogniser waits in ePossible; a subclass moves it on from its touch phases with setState.
// Setting eBegan, eChanged, eEnded or eCancelled calls every action, in the order added, with the state
// set; setting eBegan again while the gesture is under way (eBegan or eChanged) reports eChanged, and so
// does every move of a touch of a gesture under way unless the subclass handles moves itself (the base's
// touchesMoved). When the touch ends the recogniser is back in ePossible for the next one.
//
// Touches go on to the view (cancelsTouchesInView off) or, by default, once the gesture has begun the view
// hears touchesCancelled and no further phase of that touch.
//
// Ownership: views hold their recognisers shared; a recogniser knows its view without holding it. The
// delegate and the actions' owners are not held either: whoever goes first removes itself (setDelegate(null),
// removeTarget). Main thread only.
class GestureRecognizer
{
public:
    enum class State
    {
        ePossible,
        eBegan,
        eChanged,
        eEnded,
        eCancelled,
        eFailed
    };
    using Action = std::function<void(GestureRecognizer& recognizer)>;

    GestureRecognizer() = default;
    GestureRecognizer(const GestureRecognizer&) = delete;
    GestureRecognizer& operator=(const GestureRecognizer&) = delete;
    virtual ~GestureRecognizer();

    // `target` names who added the action, for removeTarget; may be null.
    void addTarget(const void* target, Action action);
    // Every action added with that target.
    void removeTarget(const void* target);

    GestureRecognizerDelegate* getDelegate() const { return mDelegate; }
    void setDelegate(GestureRecognizerDelegate* delegate) { mDelegate = delegate; }
    bool getCancelsTouchesInView() const { return mCancelsTouchesInView; }
    void setCancelsTouchesInView(bool cancels) { mCancelsTouchesInView = cancels; }

    // A disabled recogniser sees no touch that goes down; disabling one whose gesture is under way cancels
    // it (its actions hear eCancelled) and it sees nothing more of that touch. On by default.
    bool isEnabled() const { return mEnabled; }
    void setEnabled(bool enabled);

    // The view it is attached to; null when none.
    View* getView() const { return mView; }
    State getState() const { return mState; }
    // See the class comment; calls the actions for the four reported states.
    void setState(State state);
    // The gesture has begun and not been cancelled or failed: what takes the touch from the view.
    bool hasRecognized() const;

    // The touch phases, each with the touches of the phase. The base only reports moves of a gesture under
    // way as eChanged.
    virtual void touchesBegan(const std::vector<Touch>& touches);
    virtual void touchesMoved(const std::vector<Touch>& touches);
    virtual void touchesEnded(const std::vector<Touch>& touches);
    virtual void touchesCancelled(const std::vector<Touch>& touches);
    // Back to ePossible without calling the actions; the window calls it when a touch has ended.
    virtual void reset();

private:
    friend class View;

    struct Target
    {
        const void* mTarget;
        Action mAction;
    };

    std::vector<Target> mTargets;
    GestureRecognizerDelegate* mDelegate = nullptr;
    bool mCancelsTouchesInView = true;
    bool mEnabled = true;
    View* mView = nullptr;
    State mState = State::ePossible;
};

} // namespace platform
