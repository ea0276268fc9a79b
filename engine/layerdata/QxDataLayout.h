#pragma once

#include "classes/QxObject.h"

#include <cstdint>
#include <string>
#include <vector>

class QxByteArray;
class QxSpatialLayout;

// How the content of an archive file is organised: the product it belongs to and the byte offset at which
// each of its elements starts. Offset 0 marks an element that was not written (see fillEmptyOffsets).
// Main thread, or one load thread while it builds the layout.
class QxDataLayout : public QxObject
{
    QX_DECLARE_CLASS_TYPE(QxDataLayout)

public:
    QxDataLayout() = default;
    // A table of `count` zeros.
    explicit QxDataLayout(unsigned count);

    const std::string& getProductID() const { return mProductID; }
    void setProductID(const std::string& productID) { mProductID = productID; }

    std::vector<uint32_t>& getElementOffsets() { return mElementOffsets; }
    const std::vector<uint32_t>& getElementOffsets() const { return mElementOffsets; }
    unsigned getElementCount() const { return static_cast<unsigned>(mElementOffsets.size()); }
    bool hasElementIndex(unsigned index) const { return index < mElementOffsets.size(); }
    // False, and nothing stored, for an index outside the table: indexes come from archives and tile
    // numbers, and a table is never grown behind its owner's back.
    virtual bool setElementOffset(unsigned index, uint32_t offset);
    // 0 (no element) for an index outside the table.
    virtual uint32_t getElementOffset(unsigned index) const;

    void setElementOffsets(const std::vector<uint32_t>& offsets) { mElementOffsets = offsets; }
    // The array's elements read as 32-bit unsigned values in memory order. False, and the table unchanged,
    // unless the elements are 4 bytes wide and present.
    bool setElementOffsets(const QxByteArray& array);

    // From the last element to the first, every 0 takes the value of the element after it; the last one
    // takes `end`. A writer that records each element's start and then calls this with the end of the
    // stream leaves every element that was not written pointing at the next one that was, so that each
    // element's length is the difference with the following offset.
    void fillEmptyOffsets(uint32_t end);

    // The layout as a spatial layout, or null: layers find the spatial layout of an archive root this way.
    virtual QxSpatialLayout* asSpatialLayout() { return nullptr; }
    virtual const QxSpatialLayout* asSpatialLayout() const { return nullptr; }

private:
    std::string mProductID;
    std::vector<uint32_t> mElementOffsets;
};
