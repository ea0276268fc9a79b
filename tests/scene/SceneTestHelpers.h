/*
 * Helpers for scene tests that turn a node's dirty state into a short string, reset that state
 * between steps, name nodes inline and compare a bound with expected box corners.
 */
#pragma once

#include "bounds/QxBoundingBox.h"
#include "objects/QxVisual.h"
#include "scene/QxNode.h"

#include <gtest/gtest.h>

#include <string>

// Dirty flags of a node as letters, in a fixed order: T world transform, D descendant transform,
// W world bound, L local bound, B bound, U update bound, C transform changed, X context.
inline std::string dirtyFlags(const QxSpatial& node)
{
    // Letters are appended in the order of the checks, so a node with only its world bound and
    // world transform dirty gives "TW", and one with no flag set gives an empty string.
    std::string flags;
    if (node.isWorldTransformDirty())
        flags += 'T';
    if (node.isDescendantTransformDirty())
        flags += 'D';
    if (node.isWorldBoundDirty())
        flags += 'W';
    if (node.isLocalBoundDirty())
        flags += 'L';
    if (node.isBoundDirty())
        flags += 'B';
    if (node.isUpdateBoundDirty())
        flags += 'U';
    if (node.isTransformChanged())
        flags += 'C';
    if (node.isContextDirty())
        flags += 'X';
    return flags;
}

// Resets the same eight flags that dirtyFlags reads, so a later string shows only what was marked
// since.
inline void clearDirtyFlags(QxSpatial& node)
{
    node.setWorldTransformDirty(false, false);
    node.setDescendantTransformDirty(false, false);
    node.setWorldBoundDirty(false, false);
    node.setLocalBoundDirty(false, false);
    node.setBoundDirty(false, false);
    node.setUpdateBoundDirty(false);
    node.setTransformChanged(false);
    node.setContextDirty(false);
}

// Returns the pointer it was given, which must not be null, so a node can be named within a larger
// expression.
inline QxSpatial* named(QxSpatial* node, const std::string& name)
{
    node->setName(name);
    return node;
}

inline void expectBox(const QxBound* bound, const QxVec3f& min, const QxVec3f& max, const std::string& what)
{
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_NE(bound, nullptr) << what;
    const QxBoundingBox* box = bound->asBoundingBox();
    ASSERT_NE(box, nullptr) << what << ": " << bound->toString();
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(box->getMin()[i], min[i], 1e-5f) << what << " axis " << i << ": " << box->toString();
        EXPECT_NEAR(box->getMax()[i], max[i], 1e-5f) << what << " axis " << i << ": " << box->toString();
    }
}
