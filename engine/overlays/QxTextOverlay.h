#pragma once

#include "objects/QxVisual.h"
#include "text/QxOverlayTextEntry.h"

#include <list>
#include <memory>
#include <string>

class QxTextStyleCommand;

class QxOverlayFont;
class QxRenderBinRegistry;
class QxRenderingTechniqueLibrary;
class QxSpatialTagMap;

// Screen text over the map: a visual of the "overlay" bin, culled never, whose one render batch draws the
// glyph quads that its font lays out once per drawn frame (QxOverlayFont::buildText), in normalised device
// coordinates. Text comes as a queue of entries that the next frame draws and removes: producers add their
// text again every frame they want it shown.
//
// To show a line: `overlay.addText("Frame 12 ms\n")` continues where the previous entry of the frame left the
// pen (white, left aligned, from the top-left corner unless an earlier entry moved it). To place or colour
// it, hand a command that applies first and stays in force for the following entries of the frame:
//     auto style = std::make_unique<QxTextStyleCommand>();
//     style->setPosition(0.5f, -0.8f).setColor(1, 1, 0, 1).setLeftAligned(false);
//     overlay.addText("right aligned, ending at x = 0.5\n", std::move(style));
// One glyph cell per byte; a newline goes one line (16 pixels) down to the position's x.
//
// The node is a plain visual to the scene: it keeps QxVisual's type, and a clone is a plain QxVisual without
// queue or font. Main thread only (the queue has no lock).
class QxTextOverlay : public QxVisual
{
public:
    using Entry = QxOverlayTextEntry;

    // The batch draws with "guiTextured" of the library (blending on, depth test and face culling off,
    // identity matrices); the font is not owned and must outlive the node's use. The bin registry and the tag
    // map may be null in tests: the node then has no bin or cull context.
    QxTextOverlay(QxOverlayFont* font, QxRenderingTechniqueLibrary* techniques, QxRenderBinRegistry* bins,
                  QxSpatialTagMap* tags);
    QxTextOverlay(const QxTextOverlay&) = delete;
    QxTextOverlay& operator=(const QxTextOverlay&) = delete;
    ~QxTextOverlay() override;

    // Queues a text for the next drawn frame, after the entries queued before it.
    void addText(const std::string& text, std::unique_ptr<QxTextCommand> command = nullptr);
    // Queues the text with a style left at its defaults, for the caller to set. For text queued every frame:
    // the entry and its style are those a built frame gave back when there are some.
    QxTextStyleCommand& addStyledText(const std::string& text);
    // The queue, in insertion order; the font consumes it.
    std::list<Entry>& getEntries() { return mEntries; }
    // Where the font puts the entries it consumed, for the queue to reuse.
    std::list<Entry>& getSpentEntries() { return mSpentEntries; }
    QxOverlayFont* getFont() const { return mFont; }

private:
    std::list<Entry> mEntries;
    std::list<Entry> mSpentEntries;
    QxOverlayFont* mFont;
};
