#pragma once
#include "platform/views/View.h"

// The handle bar of the screens' sliding cards: a small rounded bar, 35 by 5 points unless constraints say
// otherwise. Main thread only.
class ZQRDragIndicatorView : public platform::View
{
public:
    static constexpr double mscCornerRadius = 2.5;
    static constexpr double mscWidth = 35.0;
    static constexpr double mscHeight = 5.0;

    // An empty frame.
    ZQRDragIndicatorView();
    explicit ZQRDragIndicatorView(const platform::Rect& frame);
    // From an interface file's stored form.
    explicit ZQRDragIndicatorView(const platform::KeyedArchive& coder);

    platform::Size intrinsicContentSize() const override { return {mscWidth, mscHeight}; }
    const char* getClassName() const override { return "ZQRDragIndicatorView"; }
};
