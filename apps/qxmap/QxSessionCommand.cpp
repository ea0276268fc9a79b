#include "QxSessionCommand.h"

#include "QxCommandOptions.h"
#include "QxDataRoot.h"
#include "QxEngineViews.h"
#include "QxNavigationSteps.h"
#include "QxPinSteps.h"
#include "QxPlaceSteps.h"
#include "QxRouteQuery.h"
#include "QxRouteWalk.h"
#include "QxScreenTouches.h"
#include "QxSelectorSteps.h"
#include "QxSessionListeners.h"
#include "QxSetupSteps.h"
#include "camera/ZQRCameraHeading.h"
#include "camera/ZQRCameraPitch.h"
#include "camera/ZQRCameraUpdate.h"
#include "camera/ZQRCameraUpdateBuilder.h"
#include "camera/ZQRSceneUpdate.h"
#include "framework/PlatformLocation.h"
#include "framework/ZQRComputeRouteCallback.h"
#include "framework/ZQRLoadReport.h"
#include "framework/ZQRLocation.h"
#include "framework/ZQRLocationTrackingMode.h"
#include "framework/ZQRMapView.h"
#include "framework/ZQRSearchViewCallback.h"
#include "framework/ZQRStatisticsEndpoint.h"
#include "platform/controls/TextField.h"
#include "platform/drawing/Snapshot.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/Device.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/VirtualClock.h"
#include "platform/runtime/WorkerQueue.h"
#include "platform/sensors/HeadingSource.h"
#include "platform/storage/FileManager.h"
#include "platform/tables/TableView.h"
#include "platform/tables/TableViewCell.h"
#include "platform/views/Appearance.h"
#include "platform/views/Screen.h"
#include "platform/views/Window.h"
#include "routes/ZQRRouteResult.h"
#include "view/QxEAGLView.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>

namespace {

// A finite number of the whole text.
bool readNumber(const std::string& text, double& value)
{
    const char* end = text.data() + text.size();
    const auto [stop, failed] = std::from_chars(text.data(), end, value);
    return failed == std::errc() && stop == end && std::isfinite(value);
}

// NUMBER<separator>NUMBER... with exactly `count` finite numbers.
bool readNumbers(const std::string& text, char separator, size_t count, double* values)
{
    size_t start = 0;
    for (size_t i = 0; i < count; ++i) {
        const size_t stop = i + 1 == count ? text.size() : text.find(separator, start);
        if (stop == std::string::npos || !readNumber(text.substr(start, stop - start), values[i]))
            return false;
        start = stop + 1;
    }
    return true;
}

// A step's name, how many arguments it always takes, and which of the words that follow it are its optional
// ones (taken while they qualify, at most mMaxOptional of them).
struct StepForm
{
    const char* mName;
    size_t mArguments;
    size_t mMaxOptional;
    bool (*mTakesOptional)(const std::string& word);
};

bool isNumber(const std::string& word)
{
    double value = 0.0;
    return readNumber(word, value);
}

bool isStepName(const std::string& word);

bool isNotStepName(const std::string& word)
{
    return !isStepName(word);
}

bool isLocationSetting(const std::string& word)
{
    for (const char* key : {"alt=", "accuracy=", "vertical=", "course="})
        if (word.rfind(key, 0) == 0)
            return true;
    return false;
}

bool isMagnetic(const std::string& word)
{
    return word == "magnetic";
}

// A setup step's words; "back" is the editor's button there, not the navigation view's step.
bool isSetupWord(const std::string& word)
{
    return !isStepName(word) || word == "back";
}

bool isCameraSetting(const std::string& word)
{
    return word == "animated" || word.rfind("heading=", 0) == 0 || word.rfind("pitch=", 0) == 0 ||
           word.rfind("target=", 0) == 0;
}

// A walk feeds a fix every so many metres of the route, each after the location filter's second.
constexpr double mscWalkSpacing = 4.0;
constexpr double mscWalkFixSeconds = 1.1;
constexpr double mscLongestWalk = 10000.0;
// Enough for the shown route's display: its overlay built, the controller's handshake and the first camera move.
constexpr double mscNavigateSettleSeconds = 1.0;

// Turns of the loop without work after which the search list counts as filtered.
constexpr int mscQuietTurns = 25;

constexpr StepForm mscSteps[] = {{"wait", 0, 0, nullptr},
                                 {"advance", 1, 0, nullptr},
                                 {"screenshot", 1, 0, nullptr},
                                 {"tap", 2, 0, nullptr},
                                 {"drag", 4, 1, isNumber},
                                 {"appearance", 1, 0, nullptr},
                                 {"explore", 1, 1, isNotStepName},
                                 {"global", 0, 0, nullptr},
                                 {"camera", 0, SIZE_MAX, isCameraSetting},
                                 {"select", 1, 0, nullptr},
                                 {"unload", 0, 0, nullptr},
                                 {"load", 0, 0, nullptr},
                                 {"orientation", 1, 0, nullptr},
                                 {"location", 2, 4, isLocationSetting},
                                 {"tracking", 1, 0, nullptr},
                                 {"heading", 1, 1, isMagnetic},
                                 {"authorize", 1, 0, nullptr},
                                 {"statistics", 1, 0, nullptr},
                                 {"type", 1, 0, nullptr},
                                 {"search", 1, 0, nullptr},
                                 {"route", 2, SIZE_MAX, isNotStepName},
                                 {"direction", 1, 0, nullptr},
                                 {"pick", 1, 0, nullptr},
                                 {"category", 1, 0, nullptr},
                                 {"selector", 1, 2, isNotStepName},
                                 {"card", 1, 0, nullptr},
                                 {"route-here", 0, 0, nullptr},
                                 {"pin", 2, 1, isNumber},
                                 {"unpin", 1, 0, nullptr},
                                 {"navigate", 0, 0, nullptr},
                                 {"walk", 1, 0, nullptr},
                                 {"instruction", 1, 0, nullptr},
                                 {"next", 0, 0, nullptr},
                                 {"back", 0, 0, nullptr},
                                 {"list", 1, 0, nullptr},
                                 {"options", 0, 0, nullptr},
                                 {"setup", 0, 3, isSetupWord},
                                 {"add-place", 2, 2, QxPlaceSteps::isRunTimePlaceSetting},
                                 {"move-place", 2, 1, QxPlaceSteps::isRunTimePlaceSetting},
                                 {"resize-place", 2, 1, QxPlaceSteps::isRunTimePlaceSetting},
                                 {"remove-place", 1, 0, nullptr},
                                 {"color", 2, 0, nullptr},
                                 {"reset-color", 1, 0, nullptr},
                                 {"navigation", 0, 0, nullptr},
                                 {"map", 0, 0, nullptr}};

bool isStepName(const std::string& word)
{
    for (const StepForm& form : mscSteps)
        if (word == form.mName)
            return true;
    return false;
}

// The reason a step's arguments are wrong; empty when they are right.
std::string checkStep(const QxSessionCommand::Step& step)
{
    const std::vector<std::string>& a = step.mArguments;
    double number = 0.0;
    if (step.mName == "route") {
        QxRouteQuery query;
        std::vector<std::pair<std::string, std::string>> other;
        std::string error;
        if (!query.parse(a, {}, other, error))
            return "route: " + error;
    }
    if ((step.mName == "pick" || step.mName == "category") &&
        (a[0].empty() || a[0].size() > 6 ||
         !std::all_of(a[0].begin(), a[0].end(), [](char c) { return c >= '0' && c <= '9'; })))
        return step.mName + " needs a row number of the search list from 0, not '" + a[0] + "'";
    if (step.mName == "tap" && (!readNumber(a[0], number) || !readNumber(a[1], number)))
        return "tap needs two numbers, not '" + a[0] + " " + a[1] + "'";
    if (step.mName == "drag") {
        for (size_t i = 0; i < 4; ++i)
            if (!readNumber(a[i], number))
                return "drag needs four numbers, not '" + a[i] + "'";
        if (a.size() == 5 &&
            (!readNumber(a[4], number) || number <= 0.0 || number > QxSessionCommand::mscLongestStep))
            return "a drag's time is a number of seconds above 0, not '" + a[4] + "'";
    }
    if (step.mName == "advance" &&
        (!readNumber(a[0], number) || number < 0.0 || number > QxSessionCommand::mscLongestStep))
        return "advance needs a number of seconds from 0 to " +
               std::to_string(int(QxSessionCommand::mscLongestStep)) + ", not '" + a[0] + "'";
    if (step.mName == "orientation" &&
        (a[0].size() != 1 || a[0][0] < '0' || a[0][0] > char('0' + platform::Device::eFaceDown)))
        return "orientation is a number from 0 to " + std::to_string(int(platform::Device::eFaceDown)) +
               " (unknown, portrait, upside down, landscape left, landscape right, face up, face down), not '" +
               a[0] + "'";
    if (step.mName == "heading" && (!readNumber(a[0], number) || number < 0.0 || number >= 360.0))
        return "a heading is a number of degrees from 0 to below 360, not '" + a[0] + "'";
    if (step.mName == "authorize" && (a[0].size() != 1 || a[0][0] < '0' || a[0][0] > '4'))
        return "authorize takes a status from 0 to 4 (not determined, restricted, denied, always, when in use), "
               "not '" +
               a[0] + "'";
    if (step.mName == "statistics" && a[0] != "on" && a[0] != "off")
        return "statistics is on or off, not '" + a[0] + "'";
    if (step.mName == "walk" && (!readNumber(a[0], number) || number <= 0.0 || number > mscLongestWalk))
        return "walk needs a number of metres above 0 and at most " + std::to_string(int(mscLongestWalk)) +
               ", not '" + a[0] + "'";
    if (step.mName == "card" && a[0] != "long" && a[0] != "short" && a[0] != "close")
        return "card is long, short or close, not '" + a[0] + "'";
    if (step.mName == "appearance" && a[0] != "light" && a[0] != "dark")
        return "appearance is light or dark, not '" + a[0] + "'";
    if (step.mName == "selector")
        return QxSelectorSteps::check(a);
    if (step.mName == "pin")
        return QxPinSteps::check(a);
    if (step.mName == "setup")
        return QxSetupSteps::check(a);
    if (QxNavigationSteps::isStep(step.mName))
        return QxNavigationSteps::check(step.mName, a);
    if (QxPlaceSteps::isRunTimePlaceStep(step.mName))
        return QxPlaceSteps::checkRunTimePlaceStep(step.mName, a);
    if (QxPlaceSteps::isColorStep(step.mName))
        return QxPlaceSteps::checkColor(step.mName, a);
    if (step.mName == "direction" && a[0] != "ltr" && a[0] != "rtl")
        return "direction is ltr or rtl, not '" + a[0] + "'";
    // A name is a file of the output folder, never a path elsewhere.
    if (step.mName == "screenshot" &&
        (a[0].empty() || a[0].find('/') != std::string::npos || a[0] == "." || a[0] == ".."))
        return "a screenshot's name is a plain file name, not '" + a[0] + "'";
    if (step.mName == "location") {
        if (!readNumber(a[0], number) || !readNumber(a[1], number))
            return "location needs a latitude and a longitude, not '" + a[0] + " " + a[1] + "'";
        for (size_t i = 2; i < a.size(); ++i)
            if (!readNumber(a[i].substr(a[i].find('=') + 1), number))
                return "location takes alt=METRES, accuracy=METRES, vertical=METRES and course=DEGREES, not '" +
                       a[i] + "'";
    }
    if (step.mName == "tracking" && a[0] != "none" && a[0] != "custom" && a[0] != "follow")
        return "tracking is none, custom or follow, not '" + a[0] + "'";
    if (step.mName == "camera") {
        for (const std::string& setting : a) {
            const size_t equals = setting.find('=');
            if (equals == std::string::npos)
                continue;
            const std::string key = setting.substr(0, equals), value = setting.substr(equals + 1);
            if (key == "target" ? value.empty() : !readNumber(value, number))
                return "camera takes heading=DEGREES, pitch=DEGREES, target=PLACE and animated, not '" + setting +
                       "'";
        }
    }
    return {};
}

} // namespace

bool QxSessionCommand::parseSteps(const std::vector<std::string>& words, std::vector<Step>& steps,
                                  std::string& error)
{
    for (size_t at = 0; at < words.size();) {
        const StepForm* form = nullptr;
        for (const StepForm& candidate : mscSteps)
            if (words[at] == candidate.mName)
                form = &candidate;
        if (!form) {
            error = "unknown step '" + words[at] + "'";
            return false;
        }
        if (words.size() - at - 1 < form->mArguments) {
            error = "the step '" + words[at] + "' needs " + std::to_string(form->mArguments) + " argument(s)";
            return false;
        }
        size_t end = at + 1 + form->mArguments;
        for (size_t optional = 0;
             end < words.size() && optional < form->mMaxOptional && form->mTakesOptional(words[end]); ++optional)
            ++end;
        Step step{words[at], std::vector<std::string>(words.begin() + static_cast<std::ptrdiff_t>(at + 1),
                                                      words.begin() + static_cast<std::ptrdiff_t>(end))};
        if (const std::string wrong = checkStep(step); !wrong.empty()) {
            error = wrong;
            return false;
        }
        steps.push_back(std::move(step));
        at = end;
    }
    return true;
}

bool QxSessionCommand::parseScript(const std::string& text, std::vector<Step>& steps, std::string& error)
{
    std::vector<std::string> words;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // A comment starts the line or stands apart ("# ..."): "#RRGGBB" is a colour step's argument.
        for (size_t at = line.find('#'); at != std::string::npos; at = line.find('#', at + 1)) {
            const bool starts = line.find_first_not_of(" \t") == at;
            const bool apart = at > 0 && (line[at - 1] == ' ' || line[at - 1] == '\t') &&
                               (at + 1 == line.size() || line[at + 1] == ' ' || line[at + 1] == '\t');
            if (starts || apart) {
                line.erase(at);
                break;
            }
        }
        std::istringstream in(line);
        for (std::string word; in >> word;)
            words.push_back(word);
    }
    return parseSteps(words, steps, error);
}

bool QxSessionCommand::Arguments::parse(const std::vector<std::string>& arguments, std::string& error)
{
    // Options come first; the first word that is not an option starts the steps.
    size_t stepsAt = 0;
    while (stepsAt < arguments.size() && arguments[stepsAt].rfind("--", 0) == 0)
        stepsAt += 2;
    stepsAt = std::min(stepsAt, arguments.size());
    const std::vector<std::string> options(arguments.begin(),
                                           arguments.begin() + static_cast<std::ptrdiff_t>(stepsAt));

    std::string bundle, size, scale, safeArea, script, clock, renderer;
    const bool read = QxCommandOptions::read(
        options, {},
        {"--bundle", "--map-hash", "--server", "--data-root", "--size", "--scale", "--safe-area", "--out-dir",
         "--script", "--clock", "--renderer", "--statistics-url", "--statistics-key"},
        [&](const std::string& option, const std::string& value) {
            if (option == "--statistics-url" || option == "--statistics-key") {
                (option == "--statistics-url" ? mStatisticsURL : mStatisticsKey) = value;
                return;
            }
            (option == "--bundle"      ? bundle
             : option == "--map-hash"  ? mSource.mMapHash
             : option == "--server"    ? mSource.mServer
             : option == "--data-root" ? mDataRoot
             : option == "--size"      ? size
             : option == "--scale"     ? scale
             : option == "--safe-area" ? safeArea
             : option == "--out-dir"   ? mOutDir
             : option == "--clock"     ? clock
             : option == "--renderer"  ? renderer
                                       : script) = value;
        },
        error);
    if (!read)
        return false;
    if (!clock.empty() && clock != "virtual" && clock != "real") {
        error = "--clock is virtual or real, not '" + clock + "'";
        return false;
    }
    mVirtualClock = clock != "real";
    if (!renderer.empty() && renderer != "gles2" && renderer != "vulkan") {
        error = "--renderer is gles2 or vulkan, not '" + renderer + "'";
        return false;
    }
    mVulkan = renderer == "vulkan";
    if (!mSource.settle(bundle, error))
        return false;

    double wh[2] = {mWidth, mHeight};
    if (!size.empty() &&
        (!readNumbers(size, 'x', 2, wh) || wh[0] < 1.0 || wh[1] < 1.0 || wh[0] > 8192.0 || wh[1] > 8192.0)) {
        error = "--size is WIDTHxHEIGHT in points, each from 1 to 8192, not '" + size + "'";
        return false;
    }
    mWidth = wh[0];
    mHeight = wh[1];
    if (!scale.empty() && (!readNumber(scale, mScale) || mScale < 1.0 || mScale > 4.0)) {
        error = "--scale is a number from 1 to 4, not '" + scale + "'";
        return false;
    }
    if (!safeArea.empty() && (!readNumbers(safeArea, ',', 4, mSafeArea) || mSafeArea[0] < 0.0 ||
                              mSafeArea[1] < 0.0 || mSafeArea[2] < 0.0 || mSafeArea[3] < 0.0)) {
        error = "--safe-area is TOP,LEFT,BOTTOM,RIGHT in points, not '" + safeArea + "'";
        return false;
    }

    const std::vector<std::string> words(arguments.begin() + static_cast<std::ptrdiff_t>(stepsAt),
                                         arguments.end());
    if (!script.empty()) {
        if (!words.empty()) {
            error = "give steps or --script FILE, not both";
            return false;
        }
        platform::Bytes bytes;
        platform::Error failure;
        if (!platform::readFile(script, bytes, &failure, mMaxScriptBytes)) {
            error = "cannot read the script '" + script + "': " + failure.mReason;
            return false;
        }
        return parseScript(std::string(bytes.begin(), bytes.end()), mSteps, error);
    }
    return parseSteps(words, mSteps, error);
}

namespace {

// What the session's map view has reached since its latest load.
struct Progress
{
    std::optional<int64_t> mSettled;
    std::string mLastError;
};

} // namespace

int QxSessionCommand::run(std::ostream& out, std::ostream& err)
{
    // Made before anything loads: a folder that cannot be written would otherwise fail the first screenshot,
    // after a load that may have taken minutes.
    platform::Error failure;
    if (!platform::createDirectory(mArguments.mOutDir, true, &failure)) {
        err << "qxmap session: cannot make the output folder '" << mArguments.mOutDir << "': " << failure.mReason
            << "\n";
        return 1;
    }
    if (!platform::isWritableFile(mArguments.mOutDir)) {
        err << "qxmap session: cannot write in the output folder '" << mArguments.mOutDir << "'\n";
        return 1;
    }
    useDataRoot(mArguments.mDataRoot);
    if (!mArguments.mStatisticsURL.empty() && !ZQRStatisticsEndpoint::setURL(mArguments.mStatisticsURL)) {
        err << "qxmap session: --statistics-url is https, or http to this machine (127.0.0.1, [::1], localhost), "
               "not '"
            << mArguments.mStatisticsURL << "'\n";
        return 1;
    }
    if (!mArguments.mStatisticsKey.empty())
        ZQRStatisticsEndpoint::setHashKey(mArguments.mStatisticsKey);
    platform::Screen::setMainScale(mArguments.mScale);
    // Made before the view, whose timers and engine read it, and gone after it.
    std::optional<platform::VirtualClock> clock;
    if (mArguments.mVirtualClock)
        clock.emplace();
    // Every engine view the map view makes (one per load) reads the choice when it is made.
    if (mArguments.mVulkan && !QxEAGLView::isVulkanAvailable()) {
        err << "qxmap session: no Vulkan device to draw with\n";
        return 1;
    }
    QxEAGLView::setRendererChoice(mArguments.mVulkan ? QxEAGLView::eRendererVulkan
                                                     : QxEAGLView::eRendererOpenGLES2);
    // A screenshot reads the engine's picture back, which a window's images do not allow.
    QxEAGLView::setVulkanOffscreen(true);

    const platform::Rect frame{{0.0, 0.0}, {mArguments.mWidth, mArguments.mHeight}};
    platform::Window window(frame);
    window.setWindowSafeAreaInsets(
        {mArguments.mSafeArea[0], mArguments.mSafeArea[1], mArguments.mSafeArea[2], mArguments.mSafeArea[3]});
    auto view = std::make_shared<ZQRMapView>(frame);
    window.addSubview(view);

    Progress progress;
    for (const char* name : {"State", "Error"})
        platform::NotificationCenter::defaultCenter().addObserver(
            &progress, name, static_cast<const void*>(view.get()),
            [&out, &progress](const platform::Notification& notification) {
                const std::optional<ZQRLoadReport> report = ZQRLoadReport::fromNotification(notification);
                if (!report)
                    return;
                if (report->mEvent == "Error") {
                    out << "error: " << report->mErrorText << std::endl;
                    progress.mLastError = report->mErrorText;
                    return;
                }
                out << "state " << report->mNewState << " " << report->mStateName << std::endl;
                if (report->mNewState == ZQRLoadReport::mscMapState ||
                    report->mNewState == ZQRLoadReport::mscErrorState)
                    progress.mSettled = report->mNewState;
            });
    const auto stopObserving = [&progress] {
        platform::NotificationCenter::defaultCenter().removeObserver(&progress);
    };
    QxSessionListeners listeners(*view, out);
    // The device's side of the compass: the user is asked in the output, and answers with an authorize step.
    platform::HeadingSource::setAuthorizationPrompt(
        [&out] { out << "compass authorization requested" << std::endl; });
    struct PromptReset
    {
        ~PromptReset() { platform::HeadingSource::setAuthorizationPrompt({}); }
    } promptReset;

    const auto load = [&] {
        progress = {};
        mArguments.mSource.applyTo(*view);
        listeners.install();
        view->loadMap();
    };
    // The host's search: the map view keeps the callback without owning it.
    const auto searchCallback = std::make_shared<ZQRSearchViewCallback>();
    searchCallback->mSearchViewDidSelectPlaceID = [&out](ZQRMapView&, const std::string& placeID) {
        out << "search didSelectPlaceID: " << placeID << std::endl;
    };
    searchCallback->mSearchViewDidCancel = [&out](ZQRMapView&) { out << "search didCancel" << std::endl; };
    platform::RunLoop& loop = platform::RunLoop::main();
    // On the virtual clock, loading and filtering on other threads take no virtual time: time waits for them,
    // so that what they deliver lands at the same frame on every run, however fast the machine.
    struct BackgroundWorkReset
    {
        platform::RunLoop& mLoop;
        ~BackgroundWorkReset() { mLoop.setBackgroundWork({}); }
    } backgroundWorkReset{loop};
    if (clock) {
        platform::VirtualClock::setLockstepLoading(true);
        loop.setBackgroundWork(
            [] { return QxEAGLView::isLoadingInBackground() || !platform::WorkerQueue::global().isIdle(); });
    }
    // Runs until `done` or the wall-clock timeout. On the virtual clock time moves a frame whenever the loop has
    // nothing to do now, so that work other threads finish (loading) is waited for, not skipped.
    const auto runUntil = [&](const std::function<bool()>& done) {
        const auto timeout = std::chrono::seconds(mscTimeoutSeconds);
        if (!clock)
            return loop.runUntil(done, timeout);
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            window.layoutIfNeeded();
            if (loop.runUntilIdle() == 0) {
                loop.runUntil([] { return true; }, std::chrono::milliseconds(2));
                // The turn just run may have brought what was waited for: time must then stay where it is,
                // or the step ends a frame later on some runs than on others, as the loading threads race.
                if (done())
                    break;
                loop.advance(mscFrame);
            }
        }
        loop.runUntilIdle();
        return true;
    };
    // Moves time on (virtual or wall), laying out first so that a view added by the last state change has its
    // size when the frames are drawn.
    const auto advance = [&](double seconds) {
        loop.runUntilIdle();
        window.layoutIfNeeded();
        loop.advance(std::chrono::duration_cast<platform::RunLoop::Clock::duration>(
            std::chrono::duration<double>(seconds)));
        loop.runUntilIdle();
        window.layoutIfNeeded();
    };
    // What the window shows now, its engine view's frame drawn at the size the last layout gave it. On the
    // virtual clock no time passes: the state that loading has reached stays on screen (the splash over a map
    // still loading, say), and only loading that the engine has begun is let finish, a frame at a time, so
    // that the picture does not depend on how fast the loading threads ran. On wall time the display link
    // gets a moment to draw.
    const auto drawNow = [&] {
        loop.runUntilIdle();
        window.layoutIfNeeded();
        if (!clock) {
            advance(mscScreenshotSettle);
            return;
        }
        QxEAGLView* engineView = QxEngineViews::find(window);
        if (!engineView)
            return;
        runUntil([&] { return QxEngineViews::isLoaded(*engineView); });
        window.layoutIfNeeded();
        engineView->renderScene();
    };
    const auto fail = [&](const std::string& message) {
        err << "qxmap session: " << message << "\n";
        stopObserving();
        return 1;
    };
    // The search list is filtered away from the main thread: runs turns until no filtering is under way on the
    // worker queue and the loop has stayed quiet for a while, so that a step after typing sees the list for the
    // text typed however long the filtering took.
    const auto settleSearch = [&] {
        int quiet = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(mscTimeoutSeconds);
        while (quiet < mscQuietTurns && std::chrono::steady_clock::now() < deadline) {
            window.layoutIfNeeded();
            // Read first: a filtering that has ended has posted its answer, which this turn then runs.
            const bool filtered = platform::WorkerQueue::global().isIdle();
            quiet = loop.runUntilIdle() == 0 && filtered ? quiet + 1 : 0;
            loop.runUntil([] { return true; }, std::chrono::milliseconds(2));
        }
        window.layoutIfNeeded();
    };
    // Taps row `row` of the open search screen's list when its kind is `kind` ("placeRow" or "categoryRow");
    // the reason it cannot otherwise.
    const auto tapSearchRow = [&](size_t row, const std::string& kind) -> std::string {
        settleSearch();
        auto* table =
            dynamic_cast<platform::TableView*>(window.viewWithAccessibilityIdentifier("zqr.locatePlace.table"));
        if (!table || table->getWindow() != &window)
            return "the search screen is not open";
        const int64_t rows = table->numberOfRowsInSection(0);
        if (static_cast<int64_t>(row) >= rows)
            return "the search list has " + std::to_string(std::max<int64_t>(rows, 0)) + " rows, no row " +
                   std::to_string(row);
        const platform::IndexPath indexPath{0, static_cast<int64_t>(row)};
        table->scrollToRowAtIndexPath(indexPath, platform::TableView::ScrollPosition::eMiddle, false);
        window.layoutIfNeeded();
        const std::shared_ptr<platform::TableViewCell> cell = table->cellForRowAtIndexPath(indexPath);
        if (!cell)
            return "row " + std::to_string(row) + " of the search list is not shown";
        if (cell->getAccessibilityIdentifier() != "zqr.locatePlace." + kind)
            return "row " + std::to_string(row) + " of the search list is " +
                   (kind == "placeRow" ? "a category (category ROW chooses it)" : "a place (pick ROW chooses it)");
        tap(window, centreOf(*cell));
        settleSearch();
        return {};
    };
    // The host's labels pinned to the map.
    QxPinSteps pins;
    // The host's own places, added, moved, resized and removed at run time.
    QxPlaceSteps places;
    load();
    // The last route step's query, and the walk along the route a navigate step showed.
    std::optional<QxRouteQuery> lastRoute;
    std::optional<QxRouteWalk> walk;

    for (const Step& step : mArguments.mSteps) {
        const std::vector<std::string>& a = step.mArguments;
        if (step.mName == "wait") {
            runUntil([&] { return progress.mSettled.has_value(); });
            if (!progress.mSettled)
                return fail("the map neither loaded nor failed within " + std::to_string(mscTimeoutSeconds) +
                            " s");
            // Whether a frame was drawn in the instant the map arrived depends on how the loading threads
            // raced the frames; one more frame leaves every run with the map's first camera change applied.
            if (clock)
                advance(std::chrono::duration<double>(mscFrame).count());
        } else if (step.mName == "advance") {
            advance(std::stod(a[0]));
        } else if (step.mName == "screenshot") {
            drawNow();
            const std::string path = (std::filesystem::path(mArguments.mOutDir) / (a[0] + ".png")).string();
            platform::Error error;
            if (!platform::Snapshot::writePng(window, path, &error))
                return fail("cannot write the screenshot " + path + ": " + error.mReason);
            out << "screenshot " << path << std::endl;
        } else if (step.mName == "tap") {
            const platform::Point point{std::stod(a[0]), std::stod(a[1])};
            loop.runUntilIdle();
            window.layoutIfNeeded();
            if (!window.sendTouch(platform::Window::TouchPhase::eBegan, point))
                return fail("no view takes a touch at " + a[0] + " " + a[1]);
            window.sendTouch(platform::Window::TouchPhase::eEnded, point);
            loop.runUntilIdle();
        } else if (step.mName == "drag") {
            const platform::Point from{std::stod(a[0]), std::stod(a[1])};
            const platform::Point to{std::stod(a[2]), std::stod(a[3])};
            const double seconds = a.size() > 4 ? std::stod(a[4]) : mscDefaultDragSeconds;
            loop.runUntilIdle();
            window.layoutIfNeeded();
            if (!window.sendTouch(platform::Window::TouchPhase::eBegan, from))
                return fail("no view takes a touch at " + a[0] + " " + a[1]);
            // One move a frame, the last at the end point, then the finger lifts there.
            const double frameSeconds = std::chrono::duration<double>(mscFrame).count();
            const int moves = std::max(1, static_cast<int>(std::lround(seconds / frameSeconds)));
            for (int i = 1; i <= moves; ++i) {
                advance(seconds / moves);
                const double t = double(i) / moves;
                window.sendTouch(platform::Window::TouchPhase::eMoved,
                                 {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
            }
            window.sendTouch(platform::Window::TouchPhase::eEnded, to);
            loop.runUntilIdle();
        } else if (step.mName == "appearance") {
            platform::Appearance::setCurrent(a[0] == "dark" ? platform::Appearance::eDark
                                                            : platform::Appearance::eLight);
            loop.runUntilIdle();
        } else if (step.mName == "explore") {
            view->updateScene(a.size() > 1
                                  ? ZQRSceneUpdate::sceneUpdateForViewModeAndFloorID(ZQRViewMode::eFloor, a[1])
                                  : ZQRSceneUpdate::sceneUpdateForViewMode(ZQRViewMode::eFloor, a[0]));
            loop.runUntilIdle();
        } else if (step.mName == "map") {
            view->setFocusOnMap();
            loop.runUntilIdle();
        } else if (step.mName == "global") {
            view->updateScene(ZQRSceneUpdate::sceneUpdateForViewMode(ZQRViewMode::eGlobal));
            loop.runUntilIdle();
        } else if (step.mName == "camera") {
            bool animated = false;
            const auto update =
                ZQRCameraUpdate::cameraUpdateWithBuilderBlock([&](ZQRCameraUpdateBuilder& builder) {
                    std::vector<ZQRCameraTarget> targets;
                    for (const std::string& setting : a) {
                        const size_t equals = setting.find('=');
                        const std::string key = setting.substr(0, equals);
                        const std::string value = equals == std::string::npos ? "" : setting.substr(equals + 1);
                        if (key == "animated")
                            animated = true;
                        else if (key == "heading")
                            builder.setHeading(ZQRCameraHeading::cameraHeadingWithHeading(std::stof(value)));
                        else if (key == "pitch")
                            builder.setPitch(ZQRCameraPitch::cameraPitchWithPitch(std::stod(value)));
                        else if (key == "target")
                            targets.emplace_back(value);
                    }
                    builder.setTargets(std::move(targets));
                });
            if (animated)
                view->animateCamera(update);
            else
                view->updateCamera(update);
            loop.runUntilIdle();
        } else if (step.mName == "select") {
            view->showPlaceInfo(a[0]);
            loop.runUntilIdle();
        } else if (step.mName == "orientation") {
            platform::Device::currentDevice().setOrientation(a[0][0] - '0');
            loop.runUntilIdle();
        } else if (step.mName == "location") {
            // A fix as a host's positioning gives it; what the map makes of it (its building and floor, or
            // nothing off the map) is fed in as the user's location.
            platform::Location fix;
            fix.latitude = std::stod(a[0]);
            fix.longitude = std::stod(a[1]);
            for (size_t i = 2; i < a.size(); ++i) {
                const size_t equals = a[i].find('=');
                const std::string key = a[i].substr(0, equals);
                const double value = std::stod(a[i].substr(equals + 1));
                (key == "alt"        ? fix.altitude
                 : key == "accuracy" ? fix.horizontalAccuracy
                 : key == "vertical" ? fix.verticalAccuracy
                                     : fix.course) = value;
            }
            const std::shared_ptr<ZQRLocation> location = view->createLocationFromLocation(fix);
            out << "location " << (location ? location->description() : std::string("(none)")) << std::endl;
            view->updateLocation(location);
            loop.runUntilIdle();
        } else if (step.mName == "tracking") {
            view->setLocationTrackingMode(a[0] == "follow"   ? ZQRLocationTrackingModeFollow
                                          : a[0] == "custom" ? ZQRLocationTrackingModeCustom
                                                             : ZQRLocationTrackingModeNone);
            loop.runUntilIdle();
        } else if (step.mName == "heading") {
            platform::Heading heading;
            heading.mHeadingAccuracy = mscHeadingAccuracy;
            heading.mMagneticHeading = std::stod(a[0]);
            heading.mTrueHeading = a.size() > 1 ? -1.0 : heading.mMagneticHeading;
            platform::HeadingSource::deliverHeading(heading);
            loop.runUntilIdle();
        } else if (step.mName == "authorize") {
            platform::HeadingSource::setAuthorizationStatus(a[0][0] - '0');
            loop.runUntilIdle();
        } else if (step.mName == "statistics") {
            view->setStatisticsLog(a[0] == "on");
            loop.runUntilIdle();
        } else if (step.mName == "type") {
            loop.runUntilIdle();
            platform::TextField* field = platform::TextField::getFirstResponder();
            if (!field)
                return fail("no text field has the keyboard to type '" + a[0] + "' into");
            field->insertText(a[0]);
            loop.runUntilIdle();
        } else if (step.mName == "search") {
            // The text is the title too, as the placeholder it replaces: a script of the older form (search
            // TITLE, then type) still opens the screen with that title.
            view->showSearchViewWithTitle(a[0], searchCallback);
            loop.runUntilIdle();
            window.layoutIfNeeded();
            platform::TextField* field = platform::TextField::getFirstResponder();
            if (!field)
                return fail("the search screen did not take the keyboard to type '" + a[0] + "' into");
            field->insertText(a[0]);
            settleSearch();
        } else if (step.mName == "selector") {
            loop.runUntilIdle();
            if (const std::string wrong = QxSelectorSteps::run(window, a, advance); !wrong.empty())
                return fail(wrong);
        } else if (step.mName == "direction") {
            platform::Application::sharedApplication().setUserInterfaceLayoutDirection(
                a[0] == "rtl" ? platform::Application::LayoutDirection::eRightToLeft
                              : platform::Application::LayoutDirection::eLeftToRight);
            // The views take their new sides at once, as a host's language change does.
            loop.runUntilIdle();
            window.layoutIfNeeded();
            loop.runUntilIdle();
        } else if (step.mName == "pick" || step.mName == "category") {
            const std::string reason =
                tapSearchRow(std::stoul(a[0]), step.mName == "pick" ? "placeRow" : "categoryRow");
            if (!reason.empty())
                return fail(reason);
        } else if (step.mName == "card" || step.mName == "route-here") {
            loop.runUntilIdle();
            window.layoutIfNeeded();
            platform::View* card = shownView(window, "zqr.placeInfo.card");
            if (!card)
                return fail("no place card is shown");
            if (step.mName == "route-here" || a[0] == "close") {
                platform::View* button =
                    shownView(window, step.mName == "route-here" ? "zqr.placeInfo.route" : "zqr.placeInfo.close");
                if (!button)
                    return fail("the place card shows no " +
                                std::string(step.mName == "route-here" ? "route" : "close") + " button");
                tap(window, centreOf(*button));
                loop.runUntilIdle();
                continue;
            }
            // A finger drags the card's title up (long) or down (short) a frame at a time and lifts while
            // still moving, as a user flicks it; then the card settles.
            platform::View* title = shownView(window, "zqr.placeInfo.title");
            const platform::Point from = centreOf(title ? *title : *card);
            const double dy = a[0] == "long" ? -mscCardDragPoints : mscCardDragPoints;
            window.sendTouch(platform::Window::TouchPhase::eBegan, from);
            const int moves = 10;
            for (int i = 1; i <= moves; ++i) {
                advance(std::chrono::duration<double>(mscFrame).count());
                window.sendTouch(platform::Window::TouchPhase::eMoved, {from.x, from.y + dy * i / moves});
            }
            window.sendTouch(platform::Window::TouchPhase::eEnded, {from.x, from.y + dy});
            advance(mscCardSettleSeconds);
            out << "card " << (card->getFrame().origin.y <= 0.0 ? "long" : "short") << std::endl;
        } else if (step.mName == "pin" || step.mName == "unpin") {
            loop.runUntilIdle();
            const std::string wrong = step.mName == "pin" ? pins.pin(*view, a) : pins.unpin(*view, a[0]);
            if (!wrong.empty())
                return fail(wrong);
            loop.runUntilIdle();
        } else if (step.mName == "unload") {
            view->unloadMap();
            progress = {};
            loop.runUntilIdle();
        } else if (step.mName == "load") {
            load();
        } else if (step.mName == "route") {
            // A route that fails is the step's answer, not the session's end.
            QxRouteQuery query;
            std::vector<std::pair<std::string, std::string>> other;
            std::string error;
            query.parse(a, {}, other, error);
            lastRoute = query;
            if (query.run(*view, out, error, mscTimeoutSeconds) != 0)
                out << "route: " << error << std::endl;
            out.flush();
        } else if (step.mName == "navigate") {
            if (!lastRoute)
                return fail("navigate shows the last route step's route: no route step came before it");
            std::string error;
            std::shared_ptr<const ZQRRouteResult> shown;
            if (lastRoute->run(*view, out, error, mscTimeoutSeconds, true, &shown) != 0 || !shown)
                return fail("navigate: no route to show: " + error);
            walk = QxRouteWalk(*shown);
            advance(mscNavigateSettleSeconds);
            out << "navigate: " << shown->getSegments().size() << " instructions" << std::endl;
        } else if (step.mName == "walk") {
            if (!walk)
                return fail("walk follows the route a navigate step shows: none is shown");
            // As a user walks: a fix every few metres, each a little over a second after the last, so that
            // the location filter takes every one.
            for (const ZQRPosition& position : walk->walk(std::stod(a[0]), mscWalkSpacing)) {
                view->updateLocation(std::make_shared<ZQRLocation>(position, -1.0, 3.0));
                advance(mscWalkFixSeconds);
            }
            out << "walk: " << std::lround(walk->getWalked()) << " of " << std::lround(walk->getLength()) << " m"
                << std::endl;
        } else if (step.mName == "setup") {
            std::string error;
            const std::string shown = QxSetupSteps::run(window, a, advance, error);
            if (!error.empty())
                return fail("setup: " + error);
            out << "setup: " << shown << std::endl;
        } else if (QxPlaceSteps::isRunTimePlaceStep(step.mName)) {
            loop.runUntilIdle();
            out << places.runRunTimePlaceStep(*view, step.mName, a) << std::endl;
        } else if (QxPlaceSteps::isColorStep(step.mName)) {
            loop.runUntilIdle();
            if (const std::string wrong = QxPlaceSteps::runColor(*view, step.mName, a); !wrong.empty())
                return fail(step.mName + ": " + wrong);
            out << step.mName << " " << a[0] << std::endl;
            loop.runUntilIdle();
        } else if (QxNavigationSteps::isStep(step.mName)) {
            loop.runUntilIdle();
            std::string error;
            const std::string shown = QxNavigationSteps::run(window, step.mName, a, advance, error);
            if (!error.empty())
                return fail(step.mName + ": " + error);
            out << step.mName << ": " << shown << std::endl;
        }
    }
    stopObserving();
    return 0;
}
