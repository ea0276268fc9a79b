#pragma once

#include "cameramodifiers/QxCameraModifier.h"

#include <cstddef>
#include <vector>

// The modifiers a manipulator runs over its pose during one event, in the order appended: its own motion
// first, its guards last. The list borrows them.
class QxCameraModifierList
{
public:
    virtual ~QxCameraModifierList() = default;

    void add(QxCameraModifier* modifier) { mModifiers.push_back(modifier); }
    void clear() { mModifiers.clear(); }
    bool empty() const { return mModifiers.empty(); }
    std::size_t size() const { return mModifiers.size(); }

    // Runs every modifier, in order, on the state as the ones before left it (no early stop); true when
    // any of them changed it.
    virtual bool apply(QxCameraState& state);

private:
    std::vector<QxCameraModifier*> mModifiers;
};
