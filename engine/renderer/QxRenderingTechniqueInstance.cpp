/*
 * Gives a drawable its own pass state sets, made as children of the sets of a technique or of
 * another instance. Both constructors go through the passes in order, so pass numbers agree with
 * the source's.
 */
#include "renderer/QxRenderingTechniqueInstance.h"

#include "renderer/QxRenderingTechnique.h"
#include "renderstates/QxStateSet.h"

namespace {

// A pass the technique left without a set gets a set of its own.
QxStateSet* childOf(const QxStateSet* parent)
{
    return parent ? new QxStateSet(*parent) : new QxStateSet();
}

} // namespace

QxRenderingTechniqueInstance::QxRenderingTechniqueInstance(QxRenderingTechnique* technique)
    : QxRefCounted(true), mTechnique(technique)
{
    // The technique's sets are looked up once, here: a set given to the technique later does not
    // become the parent of this instance's set.
    for (int pass = 0; pass < technique->getNbPasses(); ++pass)
        mPassStateSets.emplace_back(childOf(technique->getPassStateSet(pass)));
}

QxRenderingTechniqueInstance::QxRenderingTechniqueInstance(const QxRenderingTechniqueInstance& source)
    : QxRefCounted(true), mTechnique(source.mTechnique)
{
    for (const QxRefPtr<QxStateSet>& pass : source.mPassStateSets)
        mPassStateSets.emplace_back(childOf(pass.get()));
}

QxRenderingTechniqueInstance::~QxRenderingTechniqueInstance() = default;

QxStateSet* QxRenderingTechniqueInstance::getPassStateSet(int pass) const
{
    return pass >= 0 && pass < getNbPasses() ? mPassStateSets[static_cast<size_t>(pass)].get() : nullptr;
}
