/*
 * Works the route editor from outside, through the views in the window: it finds them by
 * accessibility identifier, taps their centres, lets time pass and reads the labels back as one
 * line of text. check vets the words of a step first, and run relies on that for the number of
 * arguments and the row. Two kinds of time are involved: the advance callback moves the session's
 * clock after a tap, while the waits for the search list are bounded by wall time, as its
 * filtering runs on a background queue.
 */
#include "QxSetupSteps.h"

#include "QxScreenTouches.h"

#include "platform/controls/Button.h"
#include "platform/controls/TextField.h"
#include "platform/runtime/RunLoop.h"
#include "platform/tables/TableView.h"
#include "platform/tables/TableViewCell.h"
#include "platform/views/Label.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"

#include <cctype>
#include <charconv>
#include <chrono>

namespace {

// Turns of the loop without work after which the search list counts as filtered (the filtering runs on a
// background queue), and how long that may take at most.
constexpr int mscSetupQuietTurns = 25;
constexpr int mscSetupSearchSeconds = 10;

// The whole text has to be a number: "2" gives 2, while "2x" stops short of the end and fails, as
// do "", "-1", "+1" and a value too large for size_t. On failure row keeps the value it had.
bool readRow(const std::string& text, size_t& row)
{
    const auto [end, failed] = std::from_chars(text.data(), text.data() + text.size(), row);
    return failed == std::errc() && end == text.data() + text.size() && !text.empty();
}

// Returns without saying whether the list came to rest or the time ran out, so callers have to
// look at the list themselves.
void settleSearch(platform::Window& window)
{
    platform::RunLoop& loop = platform::RunLoop::main();
    int quiet = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(mscSetupSearchSeconds);
    while (quiet < mscSetupQuietTurns && std::chrono::steady_clock::now() < deadline) {
        window.layoutIfNeeded();
        // Only an unbroken run of quiet turns counts: after 24 of them a single turn with work
        // sets the count back to 0, and 25 more are needed.
        quiet = loop.runUntilIdle() == 0 ? quiet + 1 : 0;
        loop.runUntil([] { return true; }, std::chrono::milliseconds(2));
    }
    window.layoutIfNeeded();
}

// Null both when no such view shows and when the view found is not a table.
platform::TableView* shownTable(platform::Window& window, const char* identifier)
{
    return dynamic_cast<platform::TableView*>(shownView(window, identifier));
}

// A missing label and an empty one both read as an empty string.
std::string labelText(platform::View& cell, const char* identifier)
{
    const auto* label = dynamic_cast<const platform::Label*>(cell.viewWithAccessibilityIdentifier(identifier));
    return label ? label->getText() : std::string();
}

// The row's cell, scrolled into sight; null when the list has no such row.
platform::TableViewCell* rowCell(platform::Window& window, platform::TableView& table, size_t row)
{
    if (static_cast<int64_t>(row) >= table.numberOfRowsInSection(0))
        return nullptr;
    // The list is read as a single section, number 0. Scrolling without animation followed by a
    // layout puts the cell where it stays, so that its centre can be tapped right away.
    const platform::IndexPath indexPath{0, static_cast<int64_t>(row)};
    table.scrollToRowAtIndexPath(indexPath, platform::TableView::ScrollPosition::eNone, false);
    window.layoutIfNeeded();
    // The shared pointer is dropped here: the caller gets a plain pointer it does not own, to be
    // used before the table scrolls on or reloads.
    return table.cellForRowAtIndexPath(indexPath).get();
}

// The remove button of a row that holds a stop; null for a row without one.
platform::View* removeButton(platform::TableViewCell& cell)
{
    // A hidden button counts as none. This is how the rest of the code tells a row with a stop
    // from the empty start and the add row.
    platform::View* button = cell.viewWithAccessibilityIdentifier("zqr.routeSetup.remove");
    return button && !button->isHidden() ? button : nullptr;
}

// "start > destination, destination | description"; the empty start reads "(no start)".
std::string describeEditor(platform::Window& window)
{
    platform::TableView* table = shownTable(window, "zqr.routeSetup.table");
    if (!table)
        return "closed";
    std::string text;
    // Reading a row scrolls it into sight, so the list ends up at its last row; the next step
    // scrolls to its own row again.
    for (size_t row = 0; static_cast<int64_t>(row) < table->numberOfRowsInSection(0); ++row) {
        platform::TableViewCell* cell = rowCell(window, *table, row);
        if (!cell || !removeButton(*cell)) {
            // A row without a stop is left out unless it is the start. With row 0 empty and Cafe
            // in row 1 the text becomes "(no start) > Cafe".
            if (row == 0)
                text += "(no start)";
            continue;
        }
        // The separator follows from the row's index: none before the start, " > " before row 1
        // and ", " before each later one.
        text += (row == 0 ? "" : row == 1 ? " > " : ", ") + labelText(*cell, "zqr.routeSetup.place");
    }
    if (text == "(no start)" || text.empty())
        text += " >";
    const auto* description =
        dynamic_cast<const platform::Label*>(window.viewWithAccessibilityIdentifier("zqr.routeSetup.description"));
    if (description && !description->getText().empty())
        text += " | " + description->getText();
    return text;
}

// Works byte by byte. The cast to unsigned char is needed because std::tolower is undefined for
// negative values other than EOF, which the bytes of non-ASCII text can be where char is signed.
std::string lowered(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The first place row of the search list whose name holds the text (caseless); null when none does yet.
platform::TableViewCell* firstPlaceRow(platform::Window& window, platform::TableView& list,
                                       const std::string& text)
{
    for (size_t row = 0; static_cast<int64_t>(row) < list.numberOfRowsInSection(0); ++row) {
        platform::TableViewCell* cell = rowCell(window, list, row);
        if (!cell || cell->getAccessibilityIdentifier() != "zqr.locatePlace.placeRow")
            continue;
        // Each label directly in the content view is compared, and a part of its text is enough:
        // "caf" finds "Cafe". Labels nested deeper are not looked at.
        for (const std::shared_ptr<platform::View>& part : cell->getContentView().getSubviews()) {
            const auto* label = dynamic_cast<const platform::Label*>(part.get());
            if (label && lowered(label->getText()).find(lowered(text)) != std::string::npos)
                return cell;
        }
    }
    return nullptr;
}

// Types the text into the open search screen and taps the first place it lists for it. The list is filtered
// on a background queue, so the step waits (on wall time, the clock standing) until a place that matches
// shows or the time is up.
std::string pickPlace(platform::Window& window, const std::string& text)
{
    // The text goes to whichever field has the keyboard, so both the field and the search screen
    // must be there before typing.
    platform::TextField* field = platform::TextField::getFirstResponder();
    if (!field || !shownView(window, "zqr.locatePlace"))
        return "the search screen did not open";
    field->insertText(text);
    // The deadline is looked at only after a search that found nothing, and each settleSearch may
    // itself take up to the same limit, so the whole wait can come to nearly twice
    // mscSetupSearchSeconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(mscSetupSearchSeconds);
    platform::TableViewCell* cell = nullptr;
    while (!cell) {
        settleSearch(window);
        // Looked up again on every turn, as the screen may have changed while the loop ran.
        platform::TableView* list = shownTable(window, "zqr.locatePlace.table");
        if (!list)
            return "the search screen shows no list";
        cell = firstPlaceRow(window, *list, text);
        if (!cell && std::chrono::steady_clock::now() > deadline)
            return "the search lists no place for '" + text + "'";
    }
    // A matching row that takes no touches ends the step with a reason; later matches are not
    // tried.
    if (!cell->isUserInteractionEnabled())
        return "the first place the search lists for '" + text + "' cannot be routed to";
    if (!tap(window, centreOf(*cell)))
        return "the search list's row takes no touch";
    settleSearch(window);
    return {};
}

} // namespace

std::string QxSetupSteps::check(const std::vector<std::string>& a)
{
    // No words at all is a valid step: it opens the editor.
    if (a.empty())
        return {};
    size_t row = 0;
    const std::string& what = a[0];
    if (what == "add" || what == "replace") {
        // An empty search text has to be refused here, since firstPlaceRow would find it in any
        // label and pick the first place row.
        if (a.size() != 3 || !readRow(a[1], row) || a[2].empty())
            return "setup " + what + " takes a row number from 0 and a search text";
    } else if (what == "remove") {
        if (a.size() != 2 || !readRow(a[1], row))
            return "setup remove takes a row number from 0";
    } else if (what == "optimise" || what == "accessible" || what == "start" || what == "back") {
        // A size other than 1 means at least 2 here, as the empty case has returned above, so a[1]
        // exists.
        if (a.size() != 1)
            return "setup " + what + " takes nothing more, not '" + a[1] + "'";
    } else {
        return "setup is followed by nothing (open the editor), add, replace, remove, optimise, accessible, "
               "start or back, not '" +
               what + "'";
    }
    return {};
}

std::string QxSetupSteps::run(platform::Window& window, const std::vector<std::string>& a,
                              const std::function<void(double)>& advance, std::string& error)
{
    // Work still pending is done and laid out first, so that the views are looked up, and tapped,
    // where they now are.
    platform::RunLoop::main().runUntilIdle();
    window.layoutIfNeeded();
    if (a.empty()) {
        platform::View* route = shownView(window, "zqr.placeInfo.route");
        if (!route) {
            error = "the route editor opens from a place card's route button: no place card shows one";
            return {};
        }
        tap(window, centreOf(*route));
        advance(mscSettleSeconds);
        return describeEditor(window);
    }
    if (!shownView(window, "zqr.routeSetup")) {
        error = "the route editor is not open";
        return {};
    }
    const std::string& what = a[0];
    if (what == "optimise" || what == "accessible" || what == "start" || what == "back") {
        // The step and the view spell one word differently: "optimise" looks for
        // "zqr.routeSetup.optimize", while the others are used as they are, "start" giving
        // "zqr.routeSetup.start".
        const std::string identifier = "zqr.routeSetup." + std::string(what == "optimise" ? "optimize" : what);
        const auto* button = dynamic_cast<platform::Button*>(shownView(window, identifier));
        if (!button) {
            error = "the route editor shows no " + what + " button" +
                    (what == "optimise" ? " (it shows with two destinations and a route)" : "");
            return {};
        }
        // Reported before tapping, because the description returned after a tap does not tell
        // whether the button did anything.
        if (!button->isEnabled()) {
            error = "the route editor's " + what + " button is disabled";
            return {};
        }
        tap(window, centreOf(*button));
        advance(mscSettleSeconds);
        return describeEditor(window);
    }
    // Only add, replace and remove get this far, each with a row in a[1]. The result of readRow is
    // not looked at because check has already accepted the same text.
    platform::TableView* table = shownTable(window, "zqr.routeSetup.table");
    size_t row = 0;
    readRow(a[1], row);
    platform::TableViewCell* cell = table ? rowCell(window, *table, row) : nullptr;
    if (!cell) {
        error = "the route editor's list has " + std::to_string(table ? table->numberOfRowsInSection(0) : 0) +
                " rows, no row " + a[1];
        return {};
    }
    platform::View* remove = removeButton(*cell);
    if (what == "remove") {
        if (!remove) {
            error = "row " + a[1] + " of the route editor holds no stop to remove";
            return {};
        }
        tap(window, centreOf(*remove));
        advance(mscSettleSeconds);
        return describeEditor(window);
    }
    // True when the step does not fit the row. For add on a row with a stop the sides are true and
    // false, an error; for add on an empty row both are true and the step goes on. Replace works
    // the other way round.
    if ((what == "add") != (remove == nullptr)) {
        error = "row " + a[1] +
                (what == "add" ? " holds a stop already (setup replace changes it)"
                               : " holds no stop to replace (setup add fills it)");
        return {};
    }
    tap(window, centreOf(*cell));
    // The search screen needs this time to open before pickPlace looks for its field; the second
    // advance below gives the choice time to take effect before the editor is described.
    advance(mscSettleSeconds);
    if (const std::string wrong = pickPlace(window, a[2]); !wrong.empty()) {
        error = wrong;
        return {};
    }
    advance(mscSettleSeconds);
    return describeEditor(window);
}
