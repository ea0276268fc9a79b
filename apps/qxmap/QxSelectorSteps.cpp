/*
 * Opens, closes and pages the building and floor selector and taps its floors, by finding named
 * views and touching their centres. check() judges the words alone, while run() needs the window
 * and indexes its arguments without testing their number, so they must have passed check() first.
 * After a tap that changes the selector, `advance` lets the transition end before the next view is
 * read. An empty string means success throughout.
 */
#include "QxSelectorSteps.h"

#include "QxScreenTouches.h"

#include "platform/controls/PageControl.h"
#include "platform/tables/IndexPath.h"
#include "platform/tables/TableView.h"
#include "platform/tables/TableViewCell.h"
#include "platform/views/Window.h"

#include <charconv>

namespace {

bool readPage(const std::string& text, int& page)
{
    // The whole text must be used up, so "2a" fails, as do an empty text and a number too large
    // for int; "-1" parses and is refused by the last test.
    const auto [end, failed] = std::from_chars(text.data(), text.data() + text.size(), page);
    return failed == std::errc() && end == text.data() + text.size() && page >= 0;
}

bool isOpen(platform::Window& window)
{
    return shownView(window, "zqr.selector.buildings") != nullptr;
}

// Taps the back or forward button until the page is on show.
std::string turnTo(platform::Window& window, int page, const std::function<void(double)>& advance)
{
    const auto* dots = dynamic_cast<const platform::PageControl*>(shownView(window, "zqr.selector.pages"));
    // Without visible page dots the selector counts as one page, so page 0 needs no turn and a
    // higher one is refused.
    const int pages = dots ? dots->getNumberOfPages() : 1;
    if (page >= pages)
        return "the selector has " + std::to_string(pages) + " page(s), not a page " + std::to_string(page);
    for (int turns = 0; dots && dots->getCurrentPage() != page; ++turns) {
        const char* button = dots->getCurrentPage() < page ? "zqr.selector.forward" : "zqr.selector.back";
        const platform::View* target = shownView(window, button);
        // The turn count bounds the loop in case taps are taken but the current page never reaches
        // the wanted one.
        if (!target || turns > pages || !tap(window, centreOf(*target)))
            return "the selector's page buttons do not reach page " + std::to_string(page);
        advance(QxSelectorSteps::mscSettleSeconds);
    }
    return {};
}

} // namespace

std::string QxSelectorSteps::check(const std::vector<std::string>& a)
{
    int page = 0;
    if (a.size() == 1 && (a[0] == "open" || a[0] == "close"))
        return {};
    if (a.size() == 2 && a[0] == "page")
        return readPage(a[1], page) ? std::string() : "a selector page is a number from 0, not '" + a[1] + "'";
    if (a.size() == 3 && a[0] == "floor")
        return {};
    return "selector takes open, close, page N or floor BUILDING FLOOR";
}

std::string QxSelectorSteps::run(platform::Window& window, const std::vector<std::string>& a,
                                 const std::function<void(double)>& advance)
{
    window.layoutIfNeeded();
    const platform::View* pill = shownView(window, "zqr.selector.pill");
    if (!pill)
        return "the selector is not on screen";
    const bool open = isOpen(window);
    if (a[0] == "open" || a[0] == "close") {
        // Already in the wanted state: a tap now would risk toggling it the wrong way.
        if (open == (a[0] == "open"))
            return {};
        // Closed, the pill takes the tap; open, a tap on the map above the panel closes it.
        const platform::Rect panel = pill->convertRectToView(pill->getBounds(), nullptr);
        // The point is centred 20 points above the pill's top edge: a pill at x 10, y 500 and 300
        // wide gives (160, 480).
        const platform::Point point =
            open ? platform::Point{panel.origin.x + panel.size.width / 2, panel.origin.y - 20.0} : centreOf(*pill);
        if (!tap(window, point))
            return "no view takes the tap that " + a[0] + "s the selector";
        advance(mscSettleSeconds);
        return {};
    }
    if (!open)
        return "the selector is not open";
    if (a[0] == "page") {
        int page = 0;
        // The result is not needed, as check() has accepted the same text.
        readPage(a[1], page);
        return turnTo(window, page, advance);
    }
    // A floor: its building's page first, then its row brought into view and tapped.
    auto* list = dynamic_cast<platform::TableView*>(
        window.viewWithAccessibilityIdentifier("zqr.selector.floorList." + a[1]));
    // Looked up without shownView(), because the list may be on a page that is not on show yet.
    if (!list || !list->getSuperview())
        return "the selector lists no building '" + a[1] + "'";
    // A list's place among its siblings is its page number, so the third subview is on page 2.
    const auto& lists = list->getSuperview()->getSubviews();
    int page = 0;
    while (size_t(page) < lists.size() && lists[size_t(page)].get() != list)
        ++page;
    if (const std::string wrong = turnTo(window, page, advance); !wrong.empty())
        return wrong;
    const std::string wanted = "zqr.selector.floor." + a[2];
    for (int64_t row = 0; row < list->numberOfRowsInSection(0); ++row) {
        // A floor is recognised only by its cell's identifier, so the rows are tried in turn, each
        // scrolled to the middle and laid out before its cell is asked for and its centre
        // measured.
        list->scrollToRowAtIndexPath({0, row}, platform::TableView::ScrollPosition::eMiddle, false);
        window.layoutIfNeeded();
        const std::shared_ptr<platform::TableViewCell> cell = list->cellForRowAtIndexPath({0, row});
        if (!cell || cell->getAccessibilityIdentifier() != wanted)
            continue;
        if (!tap(window, centreOf(*cell)))
            return "no view takes the tap on the floor '" + a[2] + "'";
        advance(mscSettleSeconds);
        return {};
    }
    return "the building '" + a[1] + "' lists no floor '" + a[2] + "'";
}
