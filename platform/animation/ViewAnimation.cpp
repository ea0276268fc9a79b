#include "platform/animation/ViewAnimation.h"

#include "platform/layout/LayoutConstraint.h"
#include "platform/runtime/DisplayLink.h"
#include "platform/runtime/RunLoop.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace platform {

namespace {

enum class Property
{
    eFrame,
    eAlpha,
    eTransform,
    eBackgroundColor,
    eConstant
};

using Values = std::array<double, 6>;

// A transform as rotation, scales, shear and translation, so that a turn animates as a turn rather than
// as a shrinking matrix.
Values decompose(const AffineTransform& t)
{
    const double sx = std::hypot(t.a, t.b);
    if (sx == 0.0)
        return {0.0, 0.0, t.d, t.c, t.tx, t.ty};
    const double angle = std::atan2(t.b, t.a);
    return {angle, sx, (t.a * t.d - t.b * t.c) / sx, (t.a * t.c + t.b * t.d) / sx, t.tx, t.ty};
}

AffineTransform compose(const Values& v)
{
    const double cosine = std::cos(v[0]), sine = std::sin(v[0]);
    return {v[1] * cosine, v[1] * sine, v[3] * cosine - v[2] * sine, v[3] * sine + v[2] * cosine, v[4], v[5]};
}

struct Group
{
    ViewAnimation::Completion mCompletion;
    int mPending = 0;
    bool mFinished = true;
};

struct Track
{
    std::weak_ptr<View> mView;
    const View* mViewKey = nullptr;
    std::weak_ptr<LayoutConstraint> mConstraint;
    const LayoutConstraint* mConstraintKey = nullptr;
    Property mProperty = Property::eAlpha;
    Values mFrom{};
    Values mTo{};
    RunLoop::Clock::time_point mStart;
    double mDuration = 0.0;
    ViewAnimation::TimingCurve mCurve;
    bool mRepeat = false;
    // The frame of a view that constraints place: layout leaves it to this animation while it runs.
    bool mHeld = false;
    std::shared_ptr<Group> mGroup;
};

// What a block may change, noted for every view in a window.
struct Noted
{
    std::weak_ptr<View> mView;
    const View* mKey = nullptr;
    Rect mFrame;
    double mAlpha = 1.0;
    AffineTransform mTransform;
    Color mBackground;
    std::vector<std::pair<std::weak_ptr<LayoutConstraint>, double>> mConstants;
};

std::vector<Noted> note()
{
    std::vector<Noted> noted;
    const auto visit = [&noted](const View& parent, const auto& self) -> void {
        for (const std::shared_ptr<View>& view : parent.getSubviews()) {
            Noted entry{view,
                        view.get(),
                        view->getFrame(),
                        view->getAlpha(),
                        view->getTransform(),
                        view->getBackgroundColor(),
                        {}};
            for (const std::shared_ptr<LayoutConstraint>& constraint : view->getConstraints())
                entry.mConstants.emplace_back(constraint, constraint->getConstant());
            noted.push_back(std::move(entry));
            self(*view, self);
        }
    };
    for (Window* window : Window::allWindows()) {
        Noted entry{{},
                    window,
                    window->getFrame(),
                    window->getAlpha(),
                    window->getTransform(),
                    window->getBackgroundColor(),
                    {}};
        for (const std::shared_ptr<LayoutConstraint>& constraint : window->getConstraints())
            entry.mConstants.emplace_back(constraint, constraint->getConstant());
        noted.push_back(std::move(entry));
        visit(*window, visit);
    }
    return noted;
}

Values frameValues(const Rect& r)
{
    return {r.origin.x, r.origin.y, r.size.width, r.size.height, 0, 0};
}

Values colorValues(const Color& c)
{
    return {c.red, c.green, c.blue, c.alpha, 0, 0};
}

constexpr ViewAnimation::TimingCurve scLinear{0.0, 0.0, 1.0, 1.0};

// The timing curve at time fraction x.
double ease(const ViewAnimation::TimingCurve& curve, double x)
{
    if (x <= 0.0)
        return 0.0;
    if (x >= 1.0)
        return 1.0;
    if (curve.x1 == scLinear.x1 && curve.y1 == scLinear.y1 && curve.x2 == scLinear.x2 && curve.y2 == scLinear.y2)
        return x;
    const auto bezier = [](double t, double p1, double p2) {
        const double u = 1.0 - t;
        return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
    };
    // With both x control values within 0..1, x(t) never falls: bisection finds t.
    double low = 0.0, high = 1.0;
    for (int i = 0; i < 50; ++i) {
        const double mid = (low + high) / 2;
        (bezier(mid, curve.x1, curve.x2) < x ? low : high) = mid;
    }
    return bezier((low + high) / 2, curve.y1, curve.y2);
}

double finiteOr(double value, double fallback)
{
    return std::isfinite(value) ? value : fallback;
}

class Animator
{
public:
    // Never destroyed: its display link must not outlive, at exit, the run loop it ticks on.
    static Animator& shared()
    {
        static Animator* animator = new Animator;
        return *animator;
    }

    std::vector<Track> mTracks;
    std::unique_ptr<DisplayLink> mLink;
    // Completions to call once the current step is done with the tracks.
    std::vector<std::pair<ViewAnimation::Completion, bool>> mDue;

    // Ends one animation (already out of mTracks).
    void settle(const Track& track, bool finished)
    {
        if (track.mHeld)
            if (const std::shared_ptr<View> view = track.mView.lock())
                view->setFrameHeldByAnimation(false);
        Group& group = *track.mGroup;
        group.mFinished = group.mFinished && finished;
        if (--group.mPending == 0 && group.mCompletion)
            mDue.emplace_back(std::move(group.mCompletion), group.mFinished);
    }

    void callDue()
    {
        std::vector<std::pair<ViewAnimation::Completion, bool>> due;
        due.swap(mDue);
        for (auto& [completion, finished] : due)
            completion(finished);
    }

    static bool apply(const Track& track, const Values& values)
    {
        if (track.mProperty == Property::eConstant) {
            const std::shared_ptr<LayoutConstraint> constraint = track.mConstraint.lock();
            if (!constraint)
                return false;
            constraint->setConstant(values[0]);
            return true;
        }
        const std::shared_ptr<View> view = track.mView.lock();
        if (!view)
            return false;
        switch (track.mProperty) {
        case Property::eFrame:
            view->setFrame(Rect{{values[0], values[1]}, {values[2], values[3]}});
            break;
        case Property::eAlpha:
            view->setAlpha(values[0]);
            break;
        case Property::eTransform:
            view->setTransform(compose(values));
            break;
        case Property::eBackgroundColor:
            view->setBackgroundColor(Color{values[0], values[1], values[2], values[3]});
            break;
        case Property::eConstant:
            break;
        }
        return true;
    }

    static void layOutWindows()
    {
        for (Window* window : Window::allWindows())
            window->layoutIfNeeded();
    }

    // Takes out the animation of the same property of the same object, which does not finish.
    void replace(const Track& track)
    {
        for (auto it = mTracks.begin(); it != mTracks.end(); ++it) {
            if (it->mProperty == track.mProperty && it->mViewKey == track.mViewKey &&
                it->mConstraintKey == track.mConstraintKey) {
                const Track old = std::move(*it);
                mTracks.erase(it);
                settle(old, false);
                return;
            }
        }
    }

    // The link pauses while nothing animates, rather than going: a completion that starts an animation
    // runs inside the link's own tick. Resumed, it ticks from now on (the clock may have been replaced
    // meanwhile).
    void ensureLink()
    {
        if (!mLink) {
            mLink = std::make_unique<DisplayLink>([this] { tick(); });
            mLink->addToRunLoop(RunLoop::main());
        }
        mLink->setPaused(false);
    }

    void pauseWhenIdle()
    {
        if (mTracks.empty() && mLink)
            mLink->setPaused(true);
    }

    void tick()
    {
        const RunLoop::Clock::time_point now = RunLoop::now();
        bool constants = false;
        std::vector<Track> tracks;
        tracks.swap(mTracks);
        std::vector<Track> going;
        for (Track& track : tracks) {
            if (now < track.mStart) {
                going.push_back(std::move(track));
                continue;
            }
            const double elapsed = std::chrono::duration<double>(now - track.mStart).count();
            double fraction = track.mDuration > 0.0 ? elapsed / track.mDuration : 1.0;
            if (track.mRepeat)
                fraction = std::fmod(fraction, 1.0);
            const double eased = ease(track.mCurve, fraction);
            Values values;
            for (size_t i = 0; i < values.size(); ++i)
                values[i] = track.mFrom[i] + (track.mTo[i] - track.mFrom[i]) * eased;
            if (!apply(track, fraction >= 1.0 ? track.mTo : values)) {
                // Its view or constraint is gone.
                settle(track, false);
                continue;
            }
            constants = constants || track.mProperty == Property::eConstant;
            if (fraction >= 1.0)
                settle(track, true);
            else
                going.push_back(std::move(track));
        }
        // Animations that a completion started meanwhile come after these.
        going.insert(going.end(), std::make_move_iterator(mTracks.begin()),
                     std::make_move_iterator(mTracks.end()));
        mTracks = std::move(going);
        if (constants)
            layOutWindows();
        // A resized frame asks its view for a layout, which must not wait for the next event.
        if (std::any_of(mTracks.begin(), mTracks.end(), [](const Track& track) { return track.mHeld; }))
            layOutWindows();
        pauseWhenIdle();
        callDue();
    }
};

void addChange(std::vector<Track>& changes, const Noted& before, Property property, const Values& from,
               const Values& to)
{
    if (from == to)
        return;
    Track track;
    track.mView = before.mView;
    track.mViewKey = before.mKey;
    track.mProperty = property;
    track.mFrom = from;
    track.mTo = to;
    changes.push_back(std::move(track));
}

} // namespace

void ViewAnimation::animate(double duration, const Animations& animations, Completion completion)
{
    animate(duration, 0.0, animations, std::move(completion));
}

void ViewAnimation::animate(double duration, double delay, const Animations& animations, Completion completion)
{
    animate(duration, delay, Curve::eEaseInOut, animations, std::move(completion));
}

void ViewAnimation::animate(double duration, double delay, Curve curve, const Animations& animations,
                            Completion completion)
{
    Options options;
    options.mDelay = delay;
    if (curve == Curve::eLinear)
        options.mCurve = scLinear;
    animate(duration, options, animations, std::move(completion));
}

void ViewAnimation::animate(double duration, const Options& options, const Animations& animations,
                            Completion completion)
{
    const double delay = options.mDelay;
    TimingCurve curve{std::clamp(finiteOr(options.mCurve.x1, 0.0), 0.0, 1.0), finiteOr(options.mCurve.y1, 0.0),
                      std::clamp(finiteOr(options.mCurve.x2, 1.0), 0.0, 1.0), finiteOr(options.mCurve.y2, 1.0)};
    Animator& animator = Animator::shared();
    const std::vector<Noted> before = note();
    if (animations)
        animations();
    const std::vector<Noted> after = note();

    // Whether the block activated or deactivated a constraint.
    const auto activeSet = [](const std::vector<Noted>& noted) {
        std::vector<const LayoutConstraint*> active;
        for (const Noted& entry : noted)
            for (const auto& [constraint, constant] : entry.mConstants)
                active.push_back(constraint.lock().get());
        std::sort(active.begin(), active.end());
        return active;
    };
    const bool activation = activeSet(before) != activeSet(after);

    std::vector<Track> changes;
    for (const Noted& now : after) {
        const auto found = std::find_if(before.begin(), before.end(), [&now](const Noted& was) {
            return was.mKey == now.mKey && !was.mView.owner_before(now.mView) &&
                   !now.mView.owner_before(was.mView);
        });
        // A view new to the windows, and the windows themselves, which nothing here may keep, are not animated.
        if (found == before.end() || now.mView.expired())
            continue;
        const Noted& was = *found;
        const std::shared_ptr<View> view = now.mView.lock();
        if (view->getTranslatesAutoresizingMaskIntoConstraints()) {
            addChange(changes, was, Property::eFrame, frameValues(was.mFrame), frameValues(now.mFrame));
        } else if (activation && !(was.mFrame == now.mFrame)) {
            addChange(changes, was, Property::eFrame, frameValues(was.mFrame), frameValues(now.mFrame));
            changes.back().mHeld = true;
        }
        addChange(changes, was, Property::eAlpha, {was.mAlpha}, {now.mAlpha});
        Values from = decompose(was.mTransform), to = decompose(now.mTransform);
        // The shorter way round.
        to[0] = from[0] + std::remainder(to[0] - from[0], 2 * M_PI);
        if (!(was.mTransform == now.mTransform))
            addChange(changes, was, Property::eTransform, from, to);
        addChange(changes, was, Property::eBackgroundColor, colorValues(was.mBackground),
                  colorValues(now.mBackground));
    }
    // Constants of constraints kept before and after (wherever they are kept).
    for (const Noted& now : after) {
        for (const auto& [constraint, constant] : now.mConstants) {
            const std::shared_ptr<LayoutConstraint> held = constraint.lock();
            if (!held)
                continue;
            for (const Noted& was : before) {
                for (const auto& [oldConstraint, oldConstant] : was.mConstants) {
                    if (oldConstraint.lock() != held || oldConstant == constant)
                        continue;
                    Track track;
                    track.mConstraint = held;
                    track.mConstraintKey = held.get();
                    track.mProperty = Property::eConstant;
                    track.mFrom = {oldConstant};
                    track.mTo = {constant};
                    changes.push_back(std::move(track));
                }
            }
        }
    }

    auto group = std::make_shared<Group>();
    group->mCompletion = std::move(completion);
    const bool timed = std::isfinite(duration) && duration > 0.0;
    const RunLoop::Clock::time_point start =
        RunLoop::now() + std::chrono::duration_cast<RunLoop::Clock::duration>(
                             std::chrono::duration<double>(std::isfinite(delay) && delay > 0.0 ? delay : 0.0));
    bool constants = false;
    for (Track& track : changes) {
        animator.replace(track);
        if (!timed)
            continue;
        track.mStart = start;
        track.mDuration = duration;
        track.mCurve = curve;
        track.mRepeat = options.mRepeat;
        track.mGroup = group;
        Animator::apply(track, track.mFrom);
        if (track.mHeld)
            track.mView.lock()->setFrameHeldByAnimation(true);
        constants = constants || track.mProperty == Property::eConstant;
        ++group->mPending;
        animator.mTracks.push_back(std::move(track));
    }
    if (constants)
        Animator::layOutWindows();
    animator.pauseWhenIdle();
    if (group->mPending > 0) {
        animator.ensureLink();
    } else if (group->mCompletion) {
        RunLoop::main().post([completion = std::move(group->mCompletion)] { completion(true); });
    }
    animator.callDue();
}

void ViewAnimation::removeAllAnimations(View& view)
{
    Animator& animator = Animator::shared();
    std::vector<Track> ended;
    std::erase_if(animator.mTracks, [&view, &ended](Track& track) {
        const std::shared_ptr<LayoutConstraint> constraint = track.mConstraint.lock();
        const bool mine = track.mViewKey == &view || (constraint && constraint->getFirstItem() == &view);
        if (mine)
            ended.push_back(std::move(track));
        return mine;
    });
    bool constants = false;
    for (const Track& track : ended) {
        Animator::apply(track, track.mTo);
        constants = constants || track.mProperty == Property::eConstant;
        animator.settle(track, false);
    }
    if (constants)
        Animator::layOutWindows();
    animator.pauseWhenIdle();
    animator.callDue();
}

bool ViewAnimation::isAnimating(const View& view)
{
    const std::vector<Track>& tracks = Animator::shared().mTracks;
    return std::any_of(tracks.begin(), tracks.end(),
                       [&view](const Track& track) { return track.mViewKey == &view; });
}

} // namespace platform
