#pragma once

class QxArchiveManager;
class QxLayerRegistry;

// What the archive manager's constructor registers, one function per area, each in its area's directory:
// node creators of the class serializers (the versions `level` selects: 0 the first ones, 1 more, 2 all)
// and object creators of the classes the area archives. An area adds a class by adding it to its own
// function.
void qxRegisterArchiveClasses(QxArchiveManager& manager, int level);          // engine/archive
void qxRegisterSceneArchiveClasses(QxArchiveManager& manager, int level);     // engine/scene
void qxRegisterObjectsArchiveClasses(QxArchiveManager& manager, int level);   // engine/objects
void qxRegisterRendererArchiveClasses(QxArchiveManager& manager, int level);  // Lib/Src/Renderer
void qxRegisterAnimationArchiveClasses(QxArchiveManager& manager, int level); // engine/camera

// The layer loaders of the layer registry, by class name: "QxSimpleLayer", "QxGradientLayer",
// "QxTerrainLayer".
void qxRegisterLayerLoaders(QxLayerRegistry& registry); // engine/scene
