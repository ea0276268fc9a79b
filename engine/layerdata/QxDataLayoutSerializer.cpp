/*
 * Archives a data layout as its product identifier followed by its offset table, and reads the two
 * back in that order. Writing wraps the table's own memory in a byte array; reading fills a fresh
 * array, which the layout checks before copying.
 */
#include "layerdata/QxDataLayoutSerializer.h"

#include "bytearrays/QxByteArray.h"
#include "layerdata/QxDataLayout.h"
#include "serializers/QxArchiveReadContext.h"
#include "serializers/QxArchiveWriteContext.h"

void QxDataLayoutSerializer::writeProperties(QxObject* object, QxArchiveWriteContext& context)
{
    auto* layout = static_cast<QxDataLayout*>(object);
    addValue("productID", layout->getProductID());
    std::vector<uint32_t>& offsets = layout->getElementOffsets();
    // An empty table may give a null pointer here; with a count of 0 the reading side accepts
    // that.
    auto* bytes = reinterpret_cast<unsigned char*>(offsets.data());
    QxRefPtr<QxByteArray> array(new QxByteArray(static_cast<int32_t>(offsets.size()),
                                                static_cast<int32_t>(sizeof(uint32_t)), bytes, false));
    addChild(context.createObjectNode("elementOffsets", array.get()));
}

bool QxDataLayoutSerializer::readProperties(QxObject* object, QxArchiveReadContext& context)
{
    auto* layout = static_cast<QxDataLayout*>(object);
    std::string productID;
    if (!context.readValue(productID))
        return false;
    layout->setProductID(productID);
    QxRefPtr<QxByteArray> array(new QxByteArray());
    if (!context.readInto("elementOffsets", array.get()))
        return false;
    // The table takes its size from the archived array, whatever size it had before.
    return layout->setElementOffsets(*array);
}
