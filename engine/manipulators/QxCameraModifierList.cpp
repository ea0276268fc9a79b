/*
 * Runs the modifiers in order; calling apply before the || keeps any from being skipped.
 */
#include "manipulators/QxCameraModifierList.h"

bool QxCameraModifierList::apply(QxCameraState& state)
{
    bool changed = false;
    for (QxCameraModifier* modifier : mModifiers)
        changed = modifier->apply(state) || changed;
    return changed;
}
