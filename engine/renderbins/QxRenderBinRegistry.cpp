/*
 * Keeps each bin in two places, a map for lookup by name and a vector that fixes the order of
 * resetting and drawing. Adding and removing must change both together, as each holds its own
 * reference to the bin.
 */
#include "renderbins/QxRenderBinRegistry.h"

#include "renderbins/QxRenderBin.h"

#include <algorithm>

QxRenderBinRegistry::QxRenderBinRegistry() = default;

QxRenderBinRegistry::~QxRenderBinRegistry()
{
    // Starts again from begin() each time, because removeBin erases the entry and an iterator kept
    // across the call would be invalid.
    while (!mBins.empty())
        removeBin(mBins.begin()->first);
    mTypes.clear();
}

void QxRenderBinRegistry::registerBinType(const std::string& typeName, Creator creator)
{
    // A null creator is never stored, so createBin can call what it finds without a check.
    if (creator)
        mTypes.emplace(typeName, creator);
}

QxRenderBin* QxRenderBinRegistry::createBin(const std::string& typeName) const
{
    auto found = mTypes.find(typeName);
    return found != mTypes.end() ? found->second() : nullptr;
}

bool QxRenderBinRegistry::addBin(const std::string& name, QxRenderBin* bin)
{
    // Held first, so that a refused new bin is freed.
    QxRefPtr<QxRenderBin> held(bin);
    if (!bin || mBins.count(name))
        return false;
    mBins.emplace(name, held);
    mDrawList.push_back(held);
    return true;
}

QxRenderBin* QxRenderBinRegistry::getBin(const std::string& name) const
{
    auto found = mBins.find(name);
    return found != mBins.end() ? found->second.get() : nullptr;
}

void QxRenderBinRegistry::resetBins()
{
    for (const QxRefPtr<QxRenderBin>& bin : mDrawList)
        bin->reset();
}

void QxRenderBinRegistry::drawBins(QxDrawList& drawList)
{
    for (const QxRefPtr<QxRenderBin>& bin : mDrawList)
        bin->draw(drawList);
}

bool QxRenderBinRegistry::removeBin(const std::string& name)
{
    auto found = mBins.find(name);
    if (found == mBins.end())
        return false;
    // Held until the end: the entries below may be the last references.
    QxRefPtr<QxRenderBin> bin = found->second;
    bin->reset();
    auto drawn = std::find(mDrawList.begin(), mDrawList.end(), bin);
    if (drawn != mDrawList.end())
        mDrawList.erase(drawn);
    // The name may be a reference to this entry's own key, as in the destructor, so it must not be
    // used after the erase.
    mBins.erase(found);
    return true;
}
