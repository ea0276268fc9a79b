/*
 * Drives the navigation view on screen by finding its parts through their accessibility
 * identifiers and sending them touches. No state is kept between steps: the list's state, the page
 * count and the current instruction are read from the window again whenever they are needed. After
 * each touch that should change something, the clock is advanced by mscSettleSeconds, so that the
 * next reading sees the result of the slide. run expects arguments that check has accepted.
 */
#include "QxNavigationSteps.h"

#include "QxScreenTouches.h"

#include "platform/controls/ProgressView.h"
#include "platform/views/Label.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// A flick of the list: points up, over seconds, in moves.
constexpr double mscFlickPoints = 60.0;
constexpr double mscFlickSeconds = 0.1;
// The flick is cut into equal moves: 60 points over 6 moves is 10 points each, one every 0.1 / 6
// seconds.
constexpr int mscFlickMoves = 6;

// The whole text must be the number. "3x" fails because parsing stops before the end, "-1" because
// from_chars takes no minus sign for an unsigned type, and a number too large for size_t fails
// through the error code.
bool readIndex(const std::string& text, size_t& index)
{
    const auto [end, failed] = std::from_chars(text.data(), text.data() + text.size(), index);
    return failed == std::errc() && end == text.data() + text.size();
}

// The list counts as open when the header is not shown. That also holds when there is no
// navigation view at all, so run makes sure of the view before it relies on this answer.
bool isListOpen(platform::Window& window)
{
    return shownView(window, "zqr.navigation.header") == nullptr;
}

// The number of instructions: one page each.
size_t countPages(platform::Window& window)
{
    const platform::View* pages = window.viewWithAccessibilityIdentifier("zqr.navigation.pages");
    return pages ? pages->getSubviews().size() : 0;
}

// The instruction shown, read from the progress bar (index / count).
size_t currentIndex(platform::Window& window, size_t count)
{
    const auto* progress = dynamic_cast<const platform::ProgressView*>(
        window.viewWithAccessibilityIdentifier("zqr.navigation.progress"));
    // Progress is a fraction, so it is multiplied back: 0.25 with 12 pages gives instruction 3.
    // Rounding keeps a product such as 2.9999 from being cut down to 2. Without a progress bar the
    // answer is 0.
    return progress ? static_cast<size_t>(std::lround(progress->getProgress() * double(count))) : 0;
}

// The text of the first label in `view` or below it, its lines joined; empty without one.
std::string labelText(const platform::View& view)
{
    if (const auto* label = dynamic_cast<const platform::Label*>(&view)) {
        std::string text = label->getText();
        std::replace(text.begin(), text.end(), '\n', ' ');
        return text;
    }
    // Depth first, in subview order. A label with empty text does not end the search; the next
    // subview is tried.
    for (const std::shared_ptr<platform::View>& subview : view.getSubviews())
        if (std::string text = labelText(*subview); !text.empty())
            return text;
    return {};
}

// What the page of the instruction shown says.
std::string currentText(platform::Window& window)
{
    const platform::View* pages = window.viewWithAccessibilityIdentifier("zqr.navigation.pages");
    if (!pages)
        return {};
    const size_t index = currentIndex(window, pages->getSubviews().size());
    // A full progress bar gives an index equal to the page count, which is past the last page, so
    // the text is then empty. The same test covers a view with no pages.
    return index < pages->getSubviews().size() ? labelText(*pages->getSubviews()[index]) : std::string();
}

std::string describe(platform::Window& window)
{
    const size_t count = countPages(window);
    return "instruction " + std::to_string(currentIndex(window, count)) + " of " + std::to_string(count) +
           (isListOpen(window) ? ", list open" : "");
}

// Taps a button of the navigation view once; the reason it cannot.
std::string tapButton(platform::Window& window, const char* identifier, const char* what,
                      const std::function<void(double)>& advance)
{
    const platform::View* button = shownView(window, identifier);
    if (!button)
        return std::string("the navigation view shows no ") + what + " button here";
    if (!tap(window, centreOf(*button)))
        return std::string("the ") + what + " button takes no touch";
    // Time has to pass here, or the caller would read the instruction from before the tap.
    advance(QxNavigationSteps::mscSettleSeconds);
    return {};
}

std::string toggleList(platform::Window& window, bool open, const std::function<void(double)>& advance)
{
    // Asking for the state the list is already in succeeds without a touch; a tap on the drag bar
    // would turn it the other way.
    if (isListOpen(window) == open)
        return {};
    const platform::View* root = shownView(window, "zqr.navigation");
    const platform::View* bar = shownView(window, "zqr.navigation.dragBar");
    if (!root || !bar)
        return "the navigation view's list is not in sight";
    const platform::Rect shown = root->convertRectToView(root->getBounds(), nullptr);
    const platform::Point centre = centreOf(*bar);
    // The bar can be tapped only while its centre lies above the view's bottom edge. With a view
    // from y 100 and 600 high, a centre at 690 is tapped, while one at 720 leads to the flick.
    if (centre.y < shown.origin.y + shown.size.height) {
        if (!tap(window, centre))
            return "the navigation view's drag bar takes no touch";
    } else {
        // A long list hangs its drag bar below the view: a finger flicks the list up instead.
        const platform::Point from{shown.origin.x + shown.size.width / 2, shown.origin.y + shown.size.height / 2};
        window.layoutIfNeeded();
        // If nothing takes the first touch, no moves or end are sent.
        if (!window.sendTouch(platform::Window::TouchPhase::eBegan, from))
            return "the navigation view's list takes no touch";
        for (int move = 1; move <= mscFlickMoves; ++move) {
            // The clock moves before each move, so the touches are spread over time and read as a
            // flick. Starting at y 400, the finger passes 390, 380 and so on to 340, where it is
            // lifted.
            advance(mscFlickSeconds / mscFlickMoves);
            window.sendTouch(platform::Window::TouchPhase::eMoved,
                             {from.x, from.y - mscFlickPoints * move / mscFlickMoves});
        }
        window.sendTouch(platform::Window::TouchPhase::eEnded, {from.x, from.y - mscFlickPoints});
    }
    advance(QxNavigationSteps::mscSettleSeconds);
    return {};
}

} // namespace

bool QxNavigationSteps::isStep(const std::string& name)
{
    return name == "instruction" || name == "next" || name == "back" || name == "list" || name == "navigation" ||
           name == "options";
}

std::string QxNavigationSteps::check(const std::string& name, const std::vector<std::string>& a)
{
    // Here index only receives the parsed number; whether the route has such an instruction is
    // known in run. Both "instruction" and "list" read a[0] without a size check, so the caller
    // must pass an argument for them.
    size_t index = 0;
    if (name == "instruction" && !readIndex(a[0], index))
        return "instruction needs an instruction number from 0, not '" + a[0] + "'";
    if (name == "list" && a[0] != "open" && a[0] != "close")
        return "list is open or close, not '" + a[0] + "'";
    return {};
}

std::string QxNavigationSteps::run(platform::Window& window, const std::string& name,
                                   const std::vector<std::string>& a, const std::function<void(double)>& advance,
                                   std::string& error)
{
    // Layout comes before any lookup, since the touches below are aimed at the centres of the
    // views' current frames.
    window.layoutIfNeeded();
    // The route header's button: shown with or without the navigation view under it.
    if (name == "options") {
        const platform::View* button = shownView(window, "zqr.route.options");
        // The comma operator sets error and then returns an empty string, the pattern used for the
        // failures below.
        if (!button)
            return error = "no route header with an options button is shown", std::string();
        if (!tap(window, centreOf(*button)))
            return error = "the options button takes no touch", std::string();
        advance(QxNavigationSteps::mscSettleSeconds);
        return "route set-up opened";
    }
    if (!shownView(window, "zqr.navigation"))
        return error = "no navigation view is shown", std::string();
    if (shownView(window, "zqr.navigation.generating"))
        return error = "the navigation view is still preparing the route", std::string();
    if (name == "navigation")
        return describe(window) + ": " + currentText(window);
    if (name == "list") {
        error = toggleList(window, a[0] == "open", advance);
        // The word is read from the view after the touch, so it tells the state reached and not
        // the one asked for.
        return error.empty() ? std::string("list ") + (isListOpen(window) ? "open" : "closed") : std::string();
    }
    if (name == "next" || name == "back") {
        // An open list is closed first. If that fails, error already holds the reason and no
        // button is tapped.
        if (isListOpen(window) && !(error = toggleList(window, false, advance)).empty())
            return {};
        error = name == "next" ? tapButton(window, "zqr.navigation.forward", "forward", advance)
                               : tapButton(window, "zqr.navigation.back", "back", advance);
        return error.empty() ? describe(window) : std::string();
    }
    size_t index = 0;
    // The result is not tested because check has already accepted a[0] as a number.
    readIndex(a[0], index);
    const size_t count = countPages(window);
    // Instructions count from 0, so a route with 12 has 0 to 11, and one without pages refuses
    // every number.
    if (index >= count)
        return error = "the route has " + std::to_string(count) + " instructions, no instruction " + a[0],
               std::string();
    // A row in sight of the list is the user's way; the buttons reach the others.
    if (isListOpen(window)) {
        if (platform::View* row = shownView(window, "zqr.navigation.row." + std::to_string(index))) {
            const platform::Point centre = centreOf(*row);
            const platform::View* root = window.viewWithAccessibilityIdentifier("zqr.navigation");
            const platform::Rect shown = root->convertRectToView(root->getBounds(), nullptr);
            // A row can be found and still lie below the view's bottom edge, where it must not be
            // tapped. If it is out of reach or takes no touch, the list is closed and the buttons
            // are used.
            if (centre.y < shown.origin.y + shown.size.height && tap(window, centre)) {
                advance(mscSettleSeconds);
                return describe(window);
            }
        }
        if (!(error = toggleList(window, false, advance)).empty())
            return {};
    }
    // The index is read again on each turn, so the direction follows what the view really shows.
    // Going from 2 to 5 takes three forward taps.
    for (size_t turns = 0; currentIndex(window, count) != index; ++turns) {
        const bool forward = currentIndex(window, count) < index;
        // Any instruction is fewer than count taps away, so more turns than that mean the taps no
        // longer move the page. Without this limit the loop could run forever.
        if (turns > count)
            return error = "the navigation view's buttons do not reach instruction " + a[0], std::string();
        error = forward ? tapButton(window, "zqr.navigation.forward", "forward", advance)
                        : tapButton(window, "zqr.navigation.back", "back", advance);
        if (!error.empty())
            return {};
    }
    return describe(window);
}
