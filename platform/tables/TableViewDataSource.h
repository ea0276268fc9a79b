#pragma once

#include "platform/tables/IndexPath.h"

#include <cstdint>
#include <memory>

namespace platform {

class TableView;
class TableViewCell;

// What a table shows: how many rows each section has and the cell of each row. The table asks at its next
// layout after reloadData() (and at its first), and again for each row that comes into view. Main thread.
class TableViewDataSource
{
public:
    virtual ~TableViewDataSource() = default;

    virtual int64_t numberOfSectionsInTableView(TableView&) { return 1; }
    // A negative count shows no rows.
    virtual int64_t numberOfRowsInSection(TableView& table, int64_t section) = 0;
    // The row's cell, normally one the table gives from dequeueReusableCell(); null leaves the row empty.
    virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& indexPath) = 0;
};

} // namespace platform
