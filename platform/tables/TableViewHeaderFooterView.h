#pragma once

#include "platform/views/View.h"

#include <optional>

namespace platform {

// The plain table's own footer (and header) view: it fills its bounds with its tint colour, over its
// background, when it has one. Main thread only.
class TableViewHeaderFooterView : public View
{
public:
    explicit TableViewHeaderFooterView(const Rect& frame = {});

    const std::optional<Color>& getTintColor() const { return mTintColor; }
    void setTintColor(const std::optional<Color>& color) { mTintColor = color; }

    void drawContent(Painter& painter) const override;
    const char* getClassName() const override { return "TableViewHeaderFooterView"; }

private:
    std::optional<Color> mTintColor;
};

} // namespace platform
