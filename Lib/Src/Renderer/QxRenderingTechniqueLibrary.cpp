/*
 * Looks techniques up by exact name in a sorted map that holds a reference to each one.
 * getOrCreateTechnique is the call that adds entries; find and createInstance leave the map as it
 * is.
 */
#include "Renderer/QxRenderingTechniqueLibrary.h"

#include "Renderer/QxRenderingTechnique.h"
#include "Renderer/QxRenderingTechniqueInstance.h"

QxRenderingTechniqueLibrary::QxRenderingTechniqueLibrary() = default;

QxRenderingTechniqueLibrary::~QxRenderingTechniqueLibrary() = default;

QxRenderingTechnique* QxRenderingTechniqueLibrary::find(const std::string& name) const
{
    auto found = mTechniques.find(name);
    return found != mTechniques.end() ? found->second.get() : nullptr;
}

QxRenderingTechnique* QxRenderingTechniqueLibrary::getOrCreateTechnique(const std::string& name)
{
    QxRefPtr<QxRenderingTechnique>& technique = mTechniques[name];
    if (!technique)
        technique = new QxRenderingTechnique(1, name);
    return technique.get();
}

QxRenderingTechniqueInstance* QxRenderingTechniqueLibrary::createInstance(const std::string& name) const
{
    QxRenderingTechnique* technique = find(name);
    // The map is sorted by name, so the fallback is the technique whose name sorts first, not the
    // one added first.
    if (!technique && !mTechniques.empty())
        technique = mTechniques.begin()->second.get();
    return technique ? technique->createInstance() : nullptr;
}
