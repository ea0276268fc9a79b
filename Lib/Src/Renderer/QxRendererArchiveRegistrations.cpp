/*
 * Fills two tables of the archive manager with renderer classes, keyed by class name: the class
 * registry gets the byte array's serializer creator, and the object creator map gets one creator
 * for each class listed.
 */
#include "Renderer/QxAlphaState.h"
#include "Renderer/QxBlendState.h"
#include "Renderer/QxByteArray.h"
#include "Renderer/QxByteArraySerializer.h"
#include "Renderer/QxIndexBuffer.h"
#include "Renderer/QxLightState.h"
#include "Renderer/QxLightingState.h"
#include "Renderer/QxMaterialState.h"
#include "Renderer/QxModel.h"
#include "Renderer/QxRenderBatch.h"
#include "Renderer/QxStateSet.h"
#include "Renderer/QxTextureDescriptor.h"
#include "Renderer/QxVertexBuffer.h"
#include "archive/QxArchiveManager.h"
#include "archive/QxArchiveRegistrations.h"

void qxRegisterRendererArchiveClasses(QxArchiveManager& manager, int)
{
    // QxByteArray is entered in both tables: its serializer's creator here, the creator of the
    // object itself below.
    manager.getClassRegistry().registerCreator("QxByteArray", 1, &QxByteArraySerializer::create);

    QxObjectCreatorMap& creators = manager.getObjectCreators();
    // Type and string are given separately and must be kept in agreement by hand. Readers ask for
    // objects by these names, as the model reader does with QxRenderBatch.
    qxRegisterCreator<QxVertexBuffer>(creators, "QxVertexBuffer");
    qxRegisterCreator<QxIndexBuffer>(creators, "QxIndexBuffer");
    qxRegisterCreator<QxByteArray>(creators, "QxByteArray");
    qxRegisterCreator<QxTextureDescriptor>(creators, "QxTextureDescriptor");
    qxRegisterCreator<QxModel>(creators, "QxModel");
    qxRegisterCreator<QxRenderBatch>(creators, "QxRenderBatch");
    qxRegisterCreator<QxStateSet>(creators, "QxStateSet");
    qxRegisterCreator<QxMaterialState>(creators, "QxMaterialState");
    qxRegisterCreator<QxLightingState>(creators, "QxLightingState");
    qxRegisterCreator<QxLightState>(creators, "QxLightState");
    qxRegisterCreator<QxBlendState>(creators, "QxBlendState");
    qxRegisterCreator<QxAlphaState>(creators, "QxAlphaState");
}
