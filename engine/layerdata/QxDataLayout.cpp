/*
 * Keeps a table of 32-bit element offsets whose size changes only when the whole table is
 * replaced. Single accesses are bounds-checked, and 0 stands for both an unwritten element and an
 * index outside the table.
 */
#include "layerdata/QxDataLayout.h"

#include "bytearrays/QxByteArray.h"

#include <cstring>

QxDataLayout::QxDataLayout(unsigned count) : mElementOffsets(count, 0u) {}

bool QxDataLayout::setElementOffset(unsigned index, uint32_t offset)
{
    if (index >= mElementOffsets.size())
        return false;
    mElementOffsets[index] = offset;
    return true;
}

uint32_t QxDataLayout::getElementOffset(unsigned index) const
{
    return index < mElementOffsets.size() ? mElementOffsets[index] : 0u;
}

bool QxDataLayout::setElementOffsets(const QxByteArray& array)
{
    const int32_t count = array.getNbElements();
    if (array.getElementSize() != static_cast<int32_t>(sizeof(uint32_t)) || count < 0)
        return false;
    if (count > 0 && !array.getData())
        return false;
    // Filled aside and swapped in last, so the old table survives every earlier return.
    std::vector<uint32_t> offsets(static_cast<size_t>(count));
    if (count > 0)
        std::memcpy(offsets.data(), array.getData(), offsets.size() * sizeof(uint32_t));
    mElementOffsets.swap(offsets);
    return true;
}

void QxDataLayout::fillEmptyOffsets(uint32_t end)
{
    // With end 400, {100, 0, 250, 0} becomes {100, 250, 250, 400}.
    uint32_t next = end;
    for (auto it = mElementOffsets.rbegin(); it != mElementOffsets.rend(); ++it) {
        if (*it == 0)
            *it = next;
        next = *it;
    }
}
