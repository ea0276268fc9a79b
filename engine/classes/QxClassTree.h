/*
 * Declares one constant type record per registered engine class, plus a table of pointers to them
 * and its length, so that code can test a class by record or by name. The macro in
 * classes/QxObject.h makes getType() and classType() return the address of the record whose
 * identifier is the macro's argument, so a class using it does not compile until its record is
 * declared here. QxClassType::isKindOf() climbs from such a record through the parent pointers,
 * while QxClassType::find() scans the table. The declarations carry neither name nor parent; both
 * come with each record's definition.
 */
#pragma once

#include "classes/QxClassType.h"

// The class-type records of every registered engine class: one record per class, named after it, with
// its parent record. Classes return theirs from getType(); the archive and the instance factory use the
// names as registry keys.
namespace QxTypes {
// The root: its parent is null, which ends the climb in QxClassType::isKindOf(). Inside this
// namespace the unqualified name QxObject finds this record and hides the global class, so code
// here that means the class has to write ::QxObject.
extern const QxClassType QxObject;
extern const QxClassType QxAlarm;
extern const QxClassType QxAnimationEndAlarm;
extern const QxClassType QxAlphaState;
extern const QxClassType QxAnimationChannel;
extern const QxClassType QxArchive;
extern const QxClassType QxRealArchive;
extern const QxClassType QxBlendState;
extern const QxClassType QxBound;
extern const QxClassType QxBoundingBox;
extern const QxClassType QxBoundingSphere;
extern const QxClassType QxByteArray;
extern const QxClassType QxFormatedArray;
extern const QxClassType QxCTMBuffer;
extern const QxClassType QxDataLayout;
extern const QxClassType QxLibraryLayout;
extern const QxClassType QxSpatialLayout;
extern const QxClassType QxQuadtreeLayout;
extern const QxClassType QxEngineAnimation;
extern const QxClassType QxFloatCubicBezier;
extern const QxClassType QxFunctor;
extern const QxClassType QxKeyframeContainer;
extern const QxClassType QxFloatCubicBezierKeyframeContainer;
extern const QxClassType QxFloatKeyframeContainer;
extern const QxClassType QxQuatKeyframeContainer;
extern const QxClassType QxVec2CubicBezierKeyframeContainer;
extern const QxClassType QxVec2KeyframeContainer;
extern const QxClassType QxVec3CubicBezierKeyframeContainer;
extern const QxClassType QxVec3KeyframeContainer;
extern const QxClassType QxVec4CubicBezierKeyframeContainer;
extern const QxClassType QxVec4KeyframeContainer;
extern const QxClassType QxNormalizedSupportFunctor;
extern const QxClassType QxAxialRotationQuaternionFunctor;
extern const QxClassType QxDiscreteQuaternionFunctor;
extern const QxClassType QxDiscreteVectorFunctor;
extern const QxClassType QxMatrixInterpolationFunctor;
extern const QxClassType QxQuaternionInterpolationFunctor;
extern const QxClassType QxSinusoidalVectorOffsetFunctor;
extern const QxClassType QxSplineOrientationQuaternionFunctor;
extern const QxClassType QxSplineVectorFunctor;
extern const QxClassType QxVectorInterpolationFunctor;
extern const QxClassType QxGeometry;
extern const QxClassType QxGraphicsBuffer;
extern const QxClassType QxIndexBuffer;
extern const QxClassType QxVertexBuffer;
extern const QxClassType QxGraphicsTexture;
extern const QxClassType QxKeyframe;
extern const QxClassType QxFloatCubicBezierKeyframe;
extern const QxClassType QxFloatKeyframe;
extern const QxClassType QxMatrixKeyframe;
extern const QxClassType QxQuatKeyframe;
extern const QxClassType QxVec2CubicBezierKeyframe;
extern const QxClassType QxVec2Keyframe;
extern const QxClassType QxVec3CubicBezierKeyframe;
extern const QxClassType QxVec3Keyframe;
extern const QxClassType QxVec4CubicBezierKeyframe;
extern const QxClassType QxVec4Keyframe;
extern const QxClassType QxLayer;
extern const QxClassType QxEmptyLayer;
extern const QxClassType QxSimpleLayer;
extern const QxClassType QxGradientLayer;
extern const QxClassType QxTerrainLayer;
extern const QxClassType QxLightState;
extern const QxClassType QxLightingState;
extern const QxClassType QxMaterialState;
extern const QxClassType QxModel;
extern const QxClassType QxOverlayFont;
extern const QxClassType QxRange;
extern const QxClassType QxRenderBatch;
extern const QxClassType QxSpatial;
extern const QxClassType QxNode;
extern const QxClassType QxLOD;
extern const QxClassType QxPagedLOD;
extern const QxClassType QxSwitch;
extern const QxClassType QxVisual;
extern const QxClassType QxSpatialContext;
extern const QxClassType QxAnimatableContext;
extern const QxClassType QxAnimatableMaterial;
extern const QxClassType QxAnimationContext;
extern const QxClassType QxAnimationStack;
extern const QxClassType QxStackedElement;
extern const QxClassType QxStackedMatrix;
extern const QxClassType QxStackedQuaternion;
extern const QxClassType QxStackedRotateAxis;
extern const QxClassType QxStackedScale;
extern const QxClassType QxStackedTranslate;
extern const QxClassType QxStateSet;
extern const QxClassType QxTextureDescriptor;
extern const QxClassType QxTransform;
extern const QxClassType QxVec2CubicBezier;
extern const QxClassType QxVec3CubicBezier;
extern const QxClassType QxVec4CubicBezier;

// Every record, parents before children.
extern const QxClassType* const msAll[];
// The bound of the loop in QxClassType::find(), which reads msAll[0] to msAll[mscCount - 1] and
// dereferences each entry without a null check. It must match the table: the array is declared
// without a size, so sizeof cannot measure it here. A count too large reads past the end, and one
// too small hides the last records from lookup by name.
extern const int mscCount;
} // namespace QxTypes
