#pragma once

#include "foundation/QxRefPtr.h"

#include <string>
#include <unordered_map>
#include <vector>

class QxDrawList;
class QxRenderBin;

// The render bins of one viewer: bin types by name, the bins by name and the order in which they are
// reset and drawn. Drawables record the bin they go to in their render context. Main thread only.
class QxRenderBinRegistry
{
public:
    using Creator = QxRenderBin* (*)();

    QxRenderBinRegistry();
    // Removes every bin as removeBin does.
    ~QxRenderBinRegistry();
    QxRenderBinRegistry(const QxRenderBinRegistry&) = delete;
    QxRenderBinRegistry& operator=(const QxRenderBinRegistry&) = delete;

    // The first creator registered under a type name stays.
    void registerBinType(const std::string& typeName, Creator creator);
    // A new bin of the type (count 0), or null for an unknown type.
    QxRenderBin* createBin(const std::string& typeName) const;
    // Registers the bin and appends it to the draw order. False for a null bin or a name already taken; a
    // refused bin that nobody else holds is freed.
    bool addBin(const std::string& name, QxRenderBin* bin);
    // The bin of the name, or null; no reference is taken for the caller.
    QxRenderBin* getBin(const std::string& name) const;
    const std::vector<QxRefPtr<QxRenderBin>>& getBins() const { return mDrawList; }
    // Every bin's reset, in draw order.
    void resetBins();
    // Every bin's draw with the list, in draw order.
    void drawBins(QxDrawList& drawList);
    // Resets the bin, then takes it out of the draw order and the names. False for an unknown name.
    bool removeBin(const std::string& name);

private:
    std::unordered_map<std::string, QxRefPtr<QxRenderBin>> mBins;
    std::vector<QxRefPtr<QxRenderBin>> mDrawList;
    std::unordered_map<std::string, Creator> mTypes;
};
