#pragma once

#include "foundation/QxColor.h"
#include "objects/QxNodeOwner.h"

#include <cstdint>
#include <string>

class QxBoundingBox;
class QxTextLabelManager;

// The implementation behind a text marker: it keeps the marker's label (its "textNode", a text label of the
// viewer's text label manager), the text and its attributes, and carries the marker's operations out on the
// label. Without a text label manager the text, attributes and scale cannot change (the setters refuse, the
// scale reads -1). Main thread only.
class QxTextMarkerVisual : public QxNodeOwner
{
public:
    // `labels` (not owned) may be null; `textNode` is the label built from `text` with bit 0 of `attributes`
    // as its outline.
    QxTextMarkerVisual(QxEngine::QxSceneHost* viewer, QxTextLabelManager* labels, QxSpatial* textNode,
                       const std::string& text, std::uint32_t attributes);
    ~QxTextMarkerVisual() override;

    const std::string& getText() const { return mText; }
    // Lays the label out again with the text; on success asks for a frame. False, with the text kept, when
    // the label cannot take it.
    bool setText(const std::string& text);
    std::uint32_t getTextAttributes() const { return mTextAttributes; }
    // As setText, with the new attributes' outline bit.
    bool setTextAttributes(std::uint32_t attributes);
    // The colour the label is drawn with ("uUniformColor" of its first batch): white without one; alpha 1
    // when the value has no alpha.
    QxEngine::QxColor getColor() const;
    // Into every batch of the label, with a frame asked for.
    void setColor(const QxEngine::QxColor& color);
    // The label's height in scene units; -1 without a text label manager.
    float getScale() const;
    // Asks for a frame in every case.
    void setScale(float scale);
    // Lays the label out again with the text and attributes it has.
    bool refreshText();
    // The label's box in its own frame; empty without a text label manager.
    QxBoundingBox getLocalBounds() const;

    QxSpatial* getTextNode() const { return mTextNode.get(); }

private:
    bool layOut(const std::string& text, std::uint32_t attributes);

    QxTextLabelManager* mLabels;
    QxRefPtr<QxSpatial> mTextNode;
    std::string mText;
    std::uint32_t mTextAttributes;
};
