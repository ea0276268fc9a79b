#include "renderbins/QxProgramRenderBin.h"

#include "renderbins/QxDrawList.h"
#include "renderer/QxGraphicsProgram.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderNode.h"
#include "renderer/QxRenderingTechnique.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderstates/QxMaterialState.h"
#include "renderstates/QxStateSet.h"

#include <algorithm>
#include <cstdint>
#include <functional>

namespace {

const QxRenderingTechniqueInstance* firstTechniqueOf(const QxRenderNode& node)
{
    const QxModel* model = node.getDrawModel();
    if (!model || model->getRenderBatches().empty() || !model->getRenderBatches().front())
        return nullptr;
    return model->getRenderBatches().front()->getTechnique();
}

// The first pass's state set of the instance, then of its technique: the instance's own sets inherit from
// the technique's, but an instance set made apart from the technique may not.
template <class Key>
const Key* findKey(const QxRenderingTechniqueInstance& instance, Key* (QxStateSet::*get)() const)
{
    if (const QxStateSet* own = instance.getPassStateSet(0))
        if (const Key* key = (own->*get)())
            return key;
    const QxRenderingTechnique* technique = instance.getTechnique();
    const QxStateSet* shared = technique ? technique->getPassStateSet(0) : nullptr;
    return shared ? (shared->*get)() : nullptr;
}

} // namespace

QxRenderBin* QxProgramRenderBin::create()
{
    return new QxProgramRenderBin();
}

QxProgramRenderBin::QxProgramRenderBin() = default;

QxProgramRenderBin::~QxProgramRenderBin()
{
    reset();
}

void QxProgramRenderBin::add(QxRenderNode* visual, const QxRenderCamera*)
{
    if (!visual)
        return;
    QxRenderBinItem item{QxRefPtr<QxRenderNode>(visual), nullptr, nullptr, mItems.size()};
    if (const QxRenderingTechniqueInstance* instance = firstTechniqueOf(*visual)) {
        item.mProgram = findKey(*instance, &QxStateSet::getProgram);
        item.mMaterial = findKey(*instance, &QxStateSet::getMaterialState);
    }
    mItems.push_back(std::move(item));
}

void QxProgramRenderBin::reset()
{
    while (!mItems.empty())
        mItems.pop_back();
}

void QxProgramRenderBin::sort()
{
    // By the order programs and materials were made, not by address: draws that blend over one another then
    // come in the same order on every run, wherever the allocator put their states. Stable, so that items of
    // one state keep the order they were collected in.
    const auto serial = [](const auto* object) { return object ? object->getSerial() + 1 : std::uint64_t(0); };
    std::sort(mItems.begin(), mItems.end(), [&](const QxRenderBinItem& a, const QxRenderBinItem& b) {
        const std::uint64_t pa = serial(a.mProgram), pb = serial(b.mProgram);
        if (pa != pb)
            return pa < pb;
        const std::uint64_t ma = serial(a.mMaterial), mb = serial(b.mMaterial);
        if (ma != mb)
            return ma < mb;
        return a.mOrder < b.mOrder;
    });
}

void QxProgramRenderBin::draw(QxDrawList& drawList)
{
    sort();
    for (const QxRenderBinItem& item : mItems)
        drawList.append(item.mVisual.get());
}

void QxProgramRenderBin::forEach(const std::function<void(QxRenderNode&)>& function)
{
    sort();
    for (const QxRenderBinItem& item : mItems)
        function(*item.mVisual);
}
