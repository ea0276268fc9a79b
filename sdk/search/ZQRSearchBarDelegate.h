#pragma once
#include <optional>
#include <string>

class ZQRSearchBar;

// Hears a search bar's taps and text changes. Every operation is optional: the defaults stand for an
// operation the delegate does not have. Main thread only.
class ZQRSearchBarDelegate
{
public:
    virtual ~ZQRSearchBarDelegate() = default;

    // The icon at the leading edge (the main button) was tapped.
    virtual void searchBarMainButtonClicked(ZQRSearchBar&) {}
    // The text changed by editing (never by setText).
    virtual void searchBarTextDidChange(ZQRSearchBar&, const std::string&) {}
    // The field has begun editing: true keeps the keyboard, false gives it up at once; none (the default)
    // leaves editing as it is.
    virtual std::optional<bool> searchBarShouldBeginEditing(ZQRSearchBar&) { return std::nullopt; }
    // Part of the interface for delegates that answer a search key; the bar itself never sends it.
    virtual void searchBarSearchButtonClicked(ZQRSearchBar&) {}
};
