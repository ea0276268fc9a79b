/*
 * Fills an archive manager with the entries it needs for the renderer's classes. One function puts
 * property layouts into the manager's class registry and then a creator for each class name into
 * its object creators. The level decides which layouts are registered, while the creators stay the
 * same at every level.
 */
#include "archivemanager/QxArchiveManager.h"
#include "archivemanager/QxArchiveRegistrations.h"
#include "bytearrays/QxByteArray.h"
#include "bytearrays/QxByteArraySerializer.h"
#include "renderer/QxIndexBuffer.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRendererSerializers.h"
#include "renderer/QxVertexBuffer.h"
#include "renderstates/QxAlphaState.h"
#include "renderstates/QxBlendState.h"
#include "renderstates/QxLightState.h"
#include "renderstates/QxLightingState.h"
#include "renderstates/QxMaterialState.h"
#include "renderstates/QxStateSet.h"
#include "text/QxOverlayFont.h"
#include "textures/QxTextureDescriptor.h"

void qxRegisterRendererArchiveClasses(QxArchiveManager& manager, int level)
{
    using namespace QxRendererSerializers;
    QxClassRegistry& registry = manager.getClassRegistry();
    // The byte array has a serializer class of its own, so it is registered by a create function
    // and not by a layout.
    registry.registerCreator("QxByteArray", 1, &QxByteArraySerializer::create);
    for (const QxPropertySerializer::Layout* layout :
         {&mscVertexBuffer, &mscIndexBuffer, &mscTextureDescriptor, &mscModel, &mscRenderBatchV1, &mscOverlayFont,
          &mscStateSetV1, &mscMaterialStateV1, &mscLightingState, &mscLightState, &mscBlendState})
        QxPropertySerializer::registerLayout(registry, *layout);
    // Levels add up: 0 gives the list above, 1 adds the three second versions, and 2 passes both
    // tests and so adds the third state set version and the alpha state as well.
    if (level >= 1) {
        for (const QxPropertySerializer::Layout* layout : {&mscStateSetV2, &mscRenderBatchV2, &mscMaterialStateV2})
            QxPropertySerializer::registerLayout(registry, *layout);
    }
    if (level >= 2) {
        QxPropertySerializer::registerLayout(registry, mscStateSetV3);
        QxPropertySerializer::registerLayout(registry, mscAlphaState);
    }

    // The creators do not look at the level: QxAlphaState gets one even below level 2, where its
    // layout is not registered.
    QxObjectCreatorMap& creators = manager.getObjectCreators();
    qxRegisterCreator<QxVertexBuffer>(creators, "QxVertexBuffer");
    qxRegisterCreator<QxIndexBuffer>(creators, "QxIndexBuffer");
    qxRegisterCreator<QxByteArray>(creators, "QxByteArray");
    qxRegisterCreator<QxTextureDescriptor>(creators, "QxTextureDescriptor");
    qxRegisterCreator<QxModel>(creators, "QxModel");
    qxRegisterCreator<QxRenderBatch>(creators, "QxRenderBatch");
    qxRegisterCreator<QxOverlayFont>(creators, "QxOverlayFont");
    qxRegisterCreator<QxStateSet>(creators, "QxStateSet");
    qxRegisterCreator<QxMaterialState>(creators, "QxMaterialState");
    qxRegisterCreator<QxLightingState>(creators, "QxLightingState");
    qxRegisterCreator<QxLightState>(creators, "QxLightState");
    qxRegisterCreator<QxBlendState>(creators, "QxBlendState");
    qxRegisterCreator<QxAlphaState>(creators, "QxAlphaState");
}
