#pragma once

class QxArchiveManager;
class QxLayerRegistry;

// What the archive manager's constructor registers, one function per area, each in its area's directory:
// node creators of the class serializers (the versions `level` selects: 0 the first ones, 1 more, 2 all)
// and object creators of the classes the area archives. An area adds a class by adding it to its own
// function.
void qxRegisterArchiveClasses(QxArchiveManager& manager, int level);          // engine/archivemanager
void qxRegisterSceneArchiveClasses(QxArchiveManager& manager, int level);     // engine/layers
void qxRegisterObjectsArchiveClasses(QxArchiveManager& manager, int level);   // engine/objects
void qxRegisterRendererArchiveClasses(QxArchiveManager& manager, int level);  // engine/renderer
void qxRegisterAnimationArchiveClasses(QxArchiveManager& manager, int level); // engine/animation

// The archive manager's layer registry, which the layers define: a new registry with the layer loaders by
// class name ("QxSimpleLayer", "QxGradientLayer", "QxTerrainLayer"), and its end: the registry is detached
// from the manager (layers kept alive by public handles must not call it afterwards), the manager's slot
// emptied (releasing the layers' tiles asks the manager for its registry), then the registry destroyed with
// its layers.
QxLayerRegistry* qxCreateLayerRegistry();                // engine/layers
void qxDestroyLayerRegistry(QxLayerRegistry*& registry); // engine/layers
