/*
 * Turns one line of text into layout constraints in two passes. The parser walks the string once
 * from left to right, resolving names to views as it meets them, and stops at the first mistake
 * with a message. Constraints are built only after the whole line has been accepted, so a bad line
 * never yields part of a layout. The views are held as plain pointers that this code does not own.
 */
#include "platform/layout/VisualFormat.h"

#include "platform/layout/LayoutConstraint.h"
#include "platform/views/View.h"

#include <cctype>
#include <cstdio>
#include <optional>

namespace platform {

namespace {

struct Element
{
    // Not null in any element that parse() stores, so the second pass dereferences it without a
    // check.
    View* mView = nullptr;
    // The view whose size this one takes; null without a predicate.
    View* mSizeOf = nullptr;
};

struct Parsed
{
    bool mVertical = false;
    // When either edge flag is set, parse() has checked that the view at that end has a superview;
    // building the edge constraints relies on it.
    bool mLeadingEdge = false;
    bool mTrailingEdge = false;
    std::vector<Element> mElements;
};

bool isNameCharacter(char c)
{
    // The cast matters: isalnum has undefined behaviour for a negative char, which bytes above 127
    // can be.
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// The name at `position`, which moves past it; empty when none starts there.
std::string readName(const std::string& format, size_t& position)
{
    const size_t start = position;
    // A leading digit is refused without moving the position, so "H:[1a]" is reported as a missing
    // name at 3, while "a1" is a valid name.
    if (position < format.size() && std::isdigit(static_cast<unsigned char>(format[position])))
        return {};
    while (position < format.size() && isNameCharacter(format[position]))
        ++position;
    return format.substr(start, position - start);
}

std::optional<Parsed> parse(const std::string& format, const std::map<std::string, View*>& views,
                            std::string& error)
{
    Parsed parsed;
    size_t position = 0;
    // compare() clips its range to the string, so an empty or one-character format simply fails to
    // match and falls through to the error.
    if (format.compare(0, 2, "H:") == 0) {
        position = 2;
    } else if (format.compare(0, 2, "V:") == 0) {
        parsed.mVertical = true;
        position = 2;
    } else {
        error = "expected \"H:\" or \"V:\" at the start";
        return std::nullopt;
    }
    const auto lookUp = [&views, &error](const std::string& name) -> View* {
        const auto found = views.find(name);
        // A name mapped to a null pointer counts as unknown, which keeps null views out of the
        // elements.
        if (found == views.end() || !found->second) {
            error = "no view named \"" + name + "\"";
            return nullptr;
        }
        return found->second;
    };
    if (position < format.size() && format[position] == '|') {
        parsed.mLeadingEdge = true;
        ++position;
    }
    while (position < format.size() && format[position] == '[') {
        ++position;
        const std::string name = readName(format, position);
        if (name.empty()) {
            error = "expected a view name at " + std::to_string(position);
            return std::nullopt;
        }
        Element element;
        element.mView = lookUp(name);
        if (!element.mView)
            return std::nullopt;
        if (position < format.size() && format[position] == '(') {
            ++position;
            // The position is at most format.size() here, the last value compare() accepts without
            // throwing, so a line ending in "(" reaches the error below.
            if (format.compare(position, 2, "==") != 0) {
                error = "expected \"==\" and a view name in the predicate at " + std::to_string(position);
                return std::nullopt;
            }
            position += 2;
            const std::string other = readName(format, position);
            if (other.empty() || position >= format.size() || format[position] != ')') {
                error = "expected one view name and \")\" in the predicate at " + std::to_string(position);
                return std::nullopt;
            }
            ++position;
            element.mSizeOf = lookUp(other);
            if (!element.mSizeOf)
                return std::nullopt;
        }
        if (position >= format.size() || format[position] != ']') {
            error = "expected \"]\" at " + std::to_string(position);
            return std::nullopt;
        }
        ++position;
        parsed.mElements.push_back(element);
    }
    if (position < format.size() && format[position] == '|') {
        parsed.mTrailingEdge = true;
        ++position;
    }
    // Whatever the grammar did not consume is an error. "H:[a]-[b]" leaves the loop at the "-" and
    // reports it at 5.
    if (position != format.size()) {
        error = "unexpected \"" + format.substr(position, 1) + "\" at " + std::to_string(position);
        return std::nullopt;
    }
    // Must come before the edge check, since front() and back() are undefined on an empty vector.
    // "H:||" gets here with both edges set and no view.
    if (parsed.mElements.empty()) {
        error = "no view";
        return std::nullopt;
    }
    // Only the outermost views touch an edge, so only they need a superview; a null entry stands
    // for an edge that was not written. With a single view and both edges, the same element is
    // checked twice.
    for (const Element* edge : {parsed.mLeadingEdge ? &parsed.mElements.front() : nullptr,
                                parsed.mTrailingEdge ? &parsed.mElements.back() : nullptr}) {
        if (edge && !edge->mView->getSuperview()) {
            error = "a view next to \"|\" has no superview";
            return std::nullopt;
        }
    }
    return parsed;
}

} // namespace

std::vector<std::shared_ptr<LayoutConstraint>>
constraintsWithVisualFormat(const std::string& format, const std::map<std::string, View*>& views,
                            std::string* error)
{
    std::string message;
    const std::optional<Parsed> parsed = parse(format, views, message);
    if (!parsed) {
        std::fprintf(stderr, "[layout] cannot read the visual format \"%s\": %s\n", format.c_str(),
                     message.c_str());
        if (error)
            *error = message;
        return {};
    }
    // Clears text left from an earlier call, so a non-empty message means that this call failed.
    if (error)
        error->clear();
    const bool vertical = parsed->mVertical;
    // These three pick the anchors for the chosen axis, so the code below is written once for both
    // directions.
    const auto start = [vertical](View& view) { return vertical ? view.topAnchor() : view.leadingAnchor(); };
    const auto end = [vertical](View& view) { return vertical ? view.bottomAnchor() : view.trailingAnchor(); };
    const auto size = [vertical](View& view) { return vertical ? view.heightAnchor() : view.widthAnchor(); };

    // The order follows the line: "H:|[a(==b)][c]|" gives a's leading edge to its superview, a's
    // width to b, c's leading edge to a's trailing edge, and last the superview's trailing edge to
    // c.
    std::vector<std::shared_ptr<LayoutConstraint>> constraints;
    const std::vector<Element>& elements = parsed->mElements;
    if (parsed->mLeadingEdge) {
        View& view = *elements.front().mView;
        constraints.push_back(start(view).constraintEqualTo(start(*view.getSuperview())));
    }
    for (size_t index = 0; index < elements.size(); ++index) {
        View& view = *elements[index].mView;
        if (elements[index].mSizeOf)
            constraints.push_back(size(view).constraintEqualTo(size(*elements[index].mSizeOf)));
        if (index > 0)
            constraints.push_back(start(view).constraintEqualTo(end(*elements[index - 1].mView)));
    }
    if (parsed->mTrailingEdge) {
        View& view = *elements.back().mView;
        constraints.push_back(end(*view.getSuperview()).constraintEqualTo(end(view)));
    }
    return constraints;
}

} // namespace platform
