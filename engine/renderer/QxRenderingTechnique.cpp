/*
 * Keeps a technique's passes in a vector whose length is fixed at construction. The getter and the
 * setter check the pass number against that length, and createInstance hands the technique to a
 * new instance.
 */
#include "renderer/QxRenderingTechnique.h"

#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderstates/QxStateSet.h"

#include <algorithm>

// A negative count becomes 0, since the cast to size_t would turn it into a huge length.
QxRenderingTechnique::QxRenderingTechnique(int passCount, const std::string& name)
    : QxRefCounted(true), mName(name), mPassStateSets(static_cast<size_t>(std::max(passCount, 0)))
{}

QxRenderingTechnique::~QxRenderingTechnique() = default;

QxStateSet* QxRenderingTechnique::getPassStateSet(int pass) const
{
    return pass >= 0 && pass < getNbPasses() ? mPassStateSets[static_cast<size_t>(pass)].get() : nullptr;
}

void QxRenderingTechnique::setPassStateSet(int pass, QxStateSet* stateSet)
{
    if (pass >= 0 && pass < getNbPasses())
        mPassStateSets[static_cast<size_t>(pass)] = stateSet;
}

QxRenderingTechniqueInstance* QxRenderingTechnique::createInstance()
{
    return new QxRenderingTechniqueInstance(this);
}
