#include "QxSessionCommand.h"

#include "QxCommandOptions.h"
#include "QxDataRoot.h"
#include "QxSessionListeners.h"
#include "framework/ZQRLoadReport.h"
#include "framework/ZQRMapView.h"
#include "platform/Appearance.h"
#include "platform/Error.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/Screen.h"
#include "platform/Snapshot.h"
#include "platform/Window.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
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

struct StepForm
{
    const char* mName;
    size_t mArguments;
};

constexpr StepForm mscSteps[] = {{"wait", 0},       {"screenshot", 1}, {"tap", 2},
                                 {"appearance", 1}, {"unload", 0},     {"load", 0}};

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
        Step step{words[at], std::vector<std::string>(words.begin() + static_cast<std::ptrdiff_t>(at + 1),
                                                      words.begin() +
                                                          static_cast<std::ptrdiff_t>(at + 1 + form->mArguments))};
        double number = 0.0;
        if (step.mName == "tap" &&
            (!readNumber(step.mArguments[0], number) || !readNumber(step.mArguments[1], number))) {
            error = "tap needs two numbers, not '" + step.mArguments[0] + " " + step.mArguments[1] + "'";
            return false;
        }
        if (step.mName == "appearance" && step.mArguments[0] != "light" && step.mArguments[0] != "dark") {
            error = "appearance is light or dark, not '" + step.mArguments[0] + "'";
            return false;
        }
        // A name is a file of the output folder, never a path elsewhere.
        if (step.mName == "screenshot" &&
            (step.mArguments[0].empty() || step.mArguments[0].find('/') != std::string::npos ||
             step.mArguments[0] == "." || step.mArguments[0] == "..")) {
            error = "a screenshot's name is a plain file name, not '" + step.mArguments[0] + "'";
            return false;
        }
        steps.push_back(std::move(step));
        at += 1 + form->mArguments;
    }
    return true;
}

bool QxSessionCommand::parseScript(const std::string& text, std::vector<Step>& steps, std::string& error)
{
    std::vector<std::string> words;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (const size_t comment = line.find('#'); comment != std::string::npos)
            line.erase(comment);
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

    std::string bundle, size, scale, safeArea, script;
    const bool read = QxCommandOptions::read(
        options, {},
        {"--bundle", "--map-hash", "--server", "--data-root", "--size", "--scale", "--safe-area", "--out-dir",
         "--script"},
        [&](const std::string& option, const std::string& value) {
            (option == "--bundle"      ? bundle
             : option == "--map-hash"  ? mSource.mMapHash
             : option == "--server"    ? mSource.mServer
             : option == "--data-root" ? mDataRoot
             : option == "--size"      ? size
             : option == "--scale"     ? scale
             : option == "--safe-area" ? safeArea
             : option == "--out-dir"   ? mOutDir
                                       : script) = value;
        },
        error);
    if (!read)
        return false;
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
        std::ifstream in(script);
        if (!in) {
            error = "cannot read the script '" + script + "'";
            return false;
        }
        std::ostringstream text;
        text << in.rdbuf();
        return parseScript(text.str(), mSteps, error);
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
    useDataRoot(mArguments.mDataRoot);
    platform::Screen::setMainScale(mArguments.mScale);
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

    const auto load = [&] {
        progress = {};
        mArguments.mSource.applyTo(*view);
        listeners.install();
        view->loadMap();
    };
    platform::RunLoop& loop = platform::RunLoop::main();
    load();

    for (const Step& step : mArguments.mSteps) {
        if (step.mName == "wait") {
            loop.runUntil([&] { return progress.mSettled.has_value(); }, std::chrono::seconds(mscTimeoutSeconds));
            if (!progress.mSettled) {
                err << "qxmap session: the map neither loaded nor failed within " << mscTimeoutSeconds << " s\n";
                stopObserving();
                return 1;
            }
        } else if (step.mName == "screenshot") {
            // Laid out first: a view added by the last state change gets its size only now, and the display
            // link then needs a moment to draw the engine's frame at that size.
            loop.runUntilIdle();
            window.layoutIfNeeded();
            loop.advance(std::chrono::milliseconds(200));
            loop.runUntilIdle();
            window.layoutIfNeeded();
            const std::string path =
                (std::filesystem::path(mArguments.mOutDir) / (step.mArguments[0] + ".png")).string();
            platform::Error error;
            if (!platform::Snapshot::writePng(window, path, &error)) {
                err << "qxmap session: cannot write the screenshot " << path << ": " << error.mReason << "\n";
                stopObserving();
                return 1;
            }
            out << "screenshot " << path << std::endl;
        } else if (step.mName == "tap") {
            const platform::Point point{std::stod(step.mArguments[0]), std::stod(step.mArguments[1])};
            loop.runUntilIdle();
            window.layoutIfNeeded();
            if (!window.sendTouch(platform::Window::TouchPhase::eBegan, point)) {
                err << "qxmap session: no view takes a touch at " << step.mArguments[0] << " "
                    << step.mArguments[1] << "\n";
                stopObserving();
                return 1;
            }
            window.sendTouch(platform::Window::TouchPhase::eEnded, point);
            loop.runUntilIdle();
        } else if (step.mName == "appearance") {
            platform::Appearance::setCurrent(step.mArguments[0] == "dark" ? platform::Appearance::eDark
                                                                          : platform::Appearance::eLight);
            loop.runUntilIdle();
        } else if (step.mName == "unload") {
            view->unloadMap();
            progress = {};
            loop.runUntilIdle();
        } else if (step.mName == "load") {
            load();
        }
    }
    stopObserving();
    return 0;
}
