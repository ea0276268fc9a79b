#pragma once

class QxClassRegistry;
class QxObjectCreatorMap;

// The archived engine classes, one registration function per area: the class serializers that `level`
// selects and the object creators (every level). Level 0 registers the version-1 serializers; level 1 adds
// the version-2 ones and the animation, keyframe, animation-stack and stacked-element serializers; level 2
// adds QxStateSet version 3 and QxAlphaState. The engine uses level 2. The value types are registered
// apart (qxRegisterValueTypes).

// Bounds, transforms, spatial and group nodes, the translate and scale stacked elements.
void qxRegisterSceneArchiveClasses(QxClassRegistry& registry, QxObjectCreatorMap& creators, int level);
// Visuals and geometries.
void qxRegisterObjectArchiveClasses(QxClassRegistry& registry, QxObjectCreatorMap& creators, int level);
// Byte and formatted arrays, vertex and index buffers, texture descriptors, models, render batches, the
// overlay font, state sets and render states.
void qxRegisterRendererArchiveClasses(QxClassRegistry& registry, QxObjectCreatorMap& creators, int level);
// Engine animations, channels, animation contexts, keyframes and their containers, cubic Beziers,
// animation stacks and the other stacked elements.
void qxRegisterAnimationArchiveClasses(QxClassRegistry& registry, QxObjectCreatorMap& creators, int level);

// All four.
void qxRegisterEngineArchiveClasses(QxClassRegistry& registry, QxObjectCreatorMap& creators, int level);
