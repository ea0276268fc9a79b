/*
 * Builds a visual that carries one render batch for on-screen text and queues the strings to be
 * drawn with it. The constructor sets the bin, cull context, bound and batch once, taking the pass
 * states from setupPass. After that, addText and addStyledText append entries to one list, reusing
 * those in the spent list before allocating new ones. The font takes entries from the first list
 * and returns them through the second, so in a steady state the same entries circulate between the
 * two.
 */
#include "overlays/QxTextOverlay.h"

#include "bounds/QxBoundingSphere.h"
#include "renderbins/QxRenderBinRegistry.h"
#include "renderbins/QxRenderContext.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxIndexBuffer.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderer/QxRenderingTechniqueLibrary.h"
#include "renderer/QxVertexBuffer.h"
#include "renderer/QxVertexFormat.h"
#include "renderstates/QxBlendState.h"
#include "renderstates/QxCullState.h"
#include "renderstates/QxDepthState.h"
#include "renderstates/QxStateSet.h"
#include "scene/QxCullMode.h"
#include "scene/QxIntContext.h"
#include "scene/QxSpatialTagMap.h"
#include "shadervalues/QxShaderParameters.h"
#include "shadervalues/QxShaderValue.h"
#include "text/QxTextCommand.h"
#include "text/QxTextStyleCommand.h"

#include <cstring>

namespace {

const float scIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Changes the states and shader values of the instance's first pass. Without an instance, a pass
// or parameters it stops early, keeping what was set up to then.
void setupPass(QxRenderingTechniqueInstance* instance)
{
    QxStateSet* pass = instance ? instance->getPassStateSet(0) : nullptr;
    if (!pass)
        return;
    QxDepthState* depth = pass->editDepthState();
    depth->setEnabled(false);
    depth->setWritable(false);
    pass->editBlendState()->setEnabled(true);
    pass->editCullState()->setEnabled(false);
    QxShaderParameters* parameters = pass->getShaderParameters();
    if (!parameters)
        return;
    // The text is placed in normalised device coordinates: no camera, no screen turn.
    for (const char* name : {"uPMatrix", "uVMatrix", "uWMatrix"}) {
        // A parameter the technique does not have gives no value here and is skipped, so the other
        // matrices are still set.
        if (QxShaderValue* value = parameters->editValue(parameters->getValueIndex(name)))
            value->setFloats(scIdentity, 16);
    }
    // Each glyph takes its entry's colour from its vertices.
    if (QxShaderValue* value = parameters->editValue(parameters->getValueIndex("uHasColor"));
        value && value->getByteSize() >= int(sizeof(int32_t))) {
        // The flag is copied in as a 32-bit integer, which is why the value must hold at least
        // four bytes. Since this writes straight into the value's memory, the version is raised by
        // hand afterwards to mark the change.
        const int32_t on = 1;
        std::memcpy(value->getData(), &on, sizeof on);
        value->incrementVersion();
    }
}

} // namespace

QxTextOverlay::QxTextOverlay(QxOverlayFont* font, QxRenderingTechniqueLibrary* techniques,
                             QxRenderBinRegistry* bins, QxSpatialTagMap* tags)
    : mFont(font)
{
    if (QxRenderBin* overlay = bins ? bins->getBin("overlay") : nullptr) {
        QxRefPtr<QxRenderContext> context(new QxRenderContext());
        context->setRenderBin(overlay);
        setRenderContext(context.get());
    }
    if (tags) {
        if (const QxSpatialTag& cull = tags->getOrCreateTag("cull"); cull.isValid())
            setContext(cull, new QxIntContext(eCullAlways));
    }
    setLocalBound(new QxBoundingSphere());
    setLocalBoundDirty(false, true);

    if (!getModel())
        setModel(QxRefPtr<QxModel>(new QxModel()).get());
    std::vector<QxRefPtr<QxRenderBatch>>& batches = getModel()->getRenderBatches();
    batches.resize(1);
    // A model that already has a first batch keeps it, and no technique instance or buffers are
    // created.
    if (batches[0])
        return;
    QxRefPtr<QxRenderingTechniqueInstance> instance(techniques ? techniques->createInstance("guiTextured")
                                                               : nullptr);
    setupPass(instance.get());
    // A placeholder of one empty triangle; the first frame with text replaces both buffers.
    QxRefPtr<QxVertexFormat> format(QxVertexFormat::fromString("P3fT02fC4b"));
    QxRefPtr<QxVertexBuffer> vertices(new QxVertexBuffer(format.get(), 3, QxGraphicsBuffer::eUsageMemory));
    QxRefPtr<QxIndexBuffer> indices(new QxIndexBuffer(3, 4, QxGraphicsBuffer::eUsageMemory));
    // Zeroed indices all name vertex 0, so the placeholder triangle has no area and draws nothing.
    std::memset(vertices->getData()->getData(), 0, vertices->getData()->getSize());
    std::memset(indices->getData()->getData(), 0, indices->getData()->getSize());
    QxRefPtr<QxGeometry> geometry(new QxGeometry(QxGeometry::eTriangles, vertices.get(), indices.get()));
    batches[0] = new QxRenderBatch(geometry.get(), instance.get());
}

QxTextOverlay::~QxTextOverlay() = default;

void QxTextOverlay::addText(const std::string& text, std::unique_ptr<QxTextCommand> command)
{
    if (mSpentEntries.empty()) {
        mEntries.push_back(Entry{std::move(command), text});
        return;
    }
    // Splicing moves the list node itself without allocating or copying. The reused entry still
    // holds its old command and text, so both are overwritten, and a null command clears the old
    // one.
    mEntries.splice(mEntries.end(), mSpentEntries, mSpentEntries.begin());
    mEntries.back().mCommand = std::move(command);
    mEntries.back().mText = text;
}

// The returned reference points into the command owned by the queued entry, so it must be set
// before the frame is built and not kept after the entry is reused.
QxTextStyleCommand& QxTextOverlay::addStyledText(const std::string& text)
{
    if (mSpentEntries.empty())
        mEntries.emplace_back();
    else
        mEntries.splice(mEntries.end(), mSpentEntries, mSpentEntries.begin());
    Entry& entry = mEntries.back();
    entry.mText = text;
    // A new entry has no command, and a reused one may hold another kind; in both cases the cast
    // gives null and a fresh style is made below.
    if (auto* style = dynamic_cast<QxTextStyleCommand*>(entry.mCommand.get())) {
        style->reset();
        return *style;
    }
    auto style = std::make_unique<QxTextStyleCommand>();
    QxTextStyleCommand& result = *style;
    entry.mCommand = std::move(style);
    return result;
}
