/*
 * Keeps one process-wide table of on/off switches, addressed by index, and translates between
 * indices and their names. Start-up creates the table and then turns some switches off; readers
 * reach it through the static instance pointer until destroy clears that. Nothing here locks, so
 * calls must not overlap between threads.
 */
#include "application/QxGlobalSettings.h"

#include <cstring>

QxGlobalSettings* QxGlobalSettings::msInstance = nullptr;

namespace {

// Indexed by the Switch values, so the order must match the enum: a switch added there needs its
// name at the same place here. A name left out at the end would leave a null entry, which
// getSwitchIndex would pass to strcmp.
const char* const mscSwitchNames[QxGlobalSettings::eSwitchCount] = {"eNone",
                                                                    "eCullVisitor",
                                                                    "eTransformUpdateBoundVisitor",
                                                                    "eUpdateVisitor",
                                                                    "eDraw",
                                                                    "eDrawVisuals",
                                                                    "eDrawDebugVisuals",
                                                                    "eDrawDebugUpdateVisuals",
                                                                    "eDrawDebugWorldBoundVisuals",
                                                                    "eUpdateConstants",
                                                                    "eDrawGeometry",
                                                                    "eEnableStateSet",
                                                                    "eBindBuffers",
                                                                    "eRendererProjectionMatrix",
                                                                    "eRendererVWMatrix",
                                                                    "eRendererDiffuseMatrix",
                                                                    "eRendererUniformColor",
                                                                    "eRendererLineWidth",
                                                                    "eRendererAlphaState",
                                                                    "eRendererBlendState",
                                                                    "eRendererCullState",
                                                                    "eRendererColorMaskState",
                                                                    "eRendererDepthState",
                                                                    "eRendererFogState",
                                                                    "eRendererMaterialState",
                                                                    "eRendererStencilState",
                                                                    "eRendererWireState",
                                                                    "eRendererClearState",
                                                                    "eRendererLight",
                                                                    "eRendererSampleState"};

} // namespace

QxGlobalSettings::QxGlobalSettings()
{
    // Covers slot 0 (eNone) as well, so isEnabled(eNone) starts out true.
    for (bool& on : mSwitches)
        on = true;
}

QxGlobalSettings* QxGlobalSettings::create()
{
    // A repeated call keeps the existing instance with its switches as they are; the defaults are
    // not restored.
    if (!msInstance)
        msInstance = new QxGlobalSettings();
    return msInstance;
}

void QxGlobalSettings::destroy()
{
    // Deleting null is harmless, so this may run without a prior create. Clearing the pointer lets
    // a later create build a fresh table.
    delete msInstance;
    msInstance = nullptr;
}

bool QxGlobalSettings::isEnabled(int index) const
{
    // The range tests come first so that the array is never read out of bounds: 29 is the last
    // valid index, while -1 and 30 give false.
    return index >= 0 && index < eSwitchCount && mSwitches[index];
}

void QxGlobalSettings::setEnabled(int index, bool enabled)
{
    if (index >= 0 && index < eSwitchCount)
        mSwitches[index] = enabled;
}

const char* QxGlobalSettings::getSwitchName(int index)
{
    return index >= 0 && index < eSwitchCount ? mscSwitchNames[index] : "";
}

int QxGlobalSettings::getSwitchIndex(const char* name)
{
    if (!name)
        return eNone;
    // The comparison is case-sensitive: "eDraw" gives 4, but "edraw" matches nothing and falls
    // through to eNone.
    for (int i = 0; i < eSwitchCount; ++i)
        if (std::strcmp(name, mscSwitchNames[i]) == 0)
            return i;
    // The text "eNone" gives the same 0, so callers cannot tell an unknown name from that one by
    // the result.
    return eNone;
}
