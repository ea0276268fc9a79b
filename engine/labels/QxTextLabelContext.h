#pragma once

#include "foundation/QxRefPtr.h"
#include "scene/QxSpatialContext.h"

class QxTextLayout;

// The layout a text label shows, kept on the label's visual under the text label manager's tag
// "fontLabelInfo": the manager reuses it while the label's text and outline flag stay the same, and sizes
// the label from it. Shares its base's type record.
class QxTextLabelContext : public QxSpatialContext
{
public:
    explicit QxTextLabelContext(QxTextLayout* layout);
    ~QxTextLabelContext() override;

    QxTextLayout* getLayout() const { return mLayout.get(); }
    // Replaces the reference only: a layout is never changed, since a load job may be reading it.
    void setLayout(QxTextLayout* layout);

    // A copy shares the layout.
    QxSpatialContext* clone() const override;
    void install(QxSpatial* spatial, const QxSpatialTag& tag) override;
    void uninstall(QxSpatial* spatial) override;
    QxTextLabelContext* asTextLabelContext() override { return this; }
    const QxTextLabelContext* asTextLabelContext() const override { return this; }

private:
    QxRefPtr<QxTextLayout> mLayout;
};
