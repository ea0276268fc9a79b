#pragma once

#include "platform/tables/IndexPath.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace platform {

class TableView;
class TableViewCell;
class View;

// What a table tells about its rows and asks about their sizes. Every call has a default that does nothing
// or leaves the table's own setting. Main thread.
class TableViewDelegate
{
public:
    virtual ~TableViewDelegate() = default;

    // Just before the cell shows the row: it has its frame and is in the table.
    virtual void willDisplayCell(TableView&, TableViewCell&, const IndexPath&) {}
    // After a tap selected the row (not after TableView::selectRowAtIndexPath).
    virtual void didSelectRowAtIndexPath(TableView&, const IndexPath&) {}
    // In points; none: the table's row height.
    virtual std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath&) { return std::nullopt; }
    // In points; none: the table's section footer height.
    virtual std::optional<double> heightForFooterInSection(TableView&, int64_t) { return std::nullopt; }
    // The footer of a section whose footer has height; null: the table makes a plain TableViewHeaderFooterView.
    virtual std::shared_ptr<View> viewForFooterInSection(TableView&, int64_t) { return nullptr; }
    // Just before the footer shows: it has its frame and is in the table.
    virtual void willDisplayFooterView(TableView&, View&, int64_t) {}
};

} // namespace platform
