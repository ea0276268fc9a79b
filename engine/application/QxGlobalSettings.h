#pragma once

// Engine-wide switches that turn passes and renderer features on or off, for debugging. One instance per
// process, made by the engine's start-up (create) and deleted by its shut-down (destroy); every switch is
// on when it is made. Main thread only.
class QxGlobalSettings
{
public:
    enum Switch
    {
        eNone = 0,
        eCullVisitor,
        eTransformUpdateBoundVisitor,
        eUpdateVisitor,
        eDraw,
        eDrawVisuals,
        eDrawDebugVisuals,
        eDrawDebugUpdateVisuals,
        eDrawDebugWorldBoundVisuals,
        eUpdateConstants,
        eDrawGeometry,
        eEnableStateSet,
        eBindBuffers,
        eRendererProjectionMatrix,
        eRendererVWMatrix,
        eRendererDiffuseMatrix,
        eRendererUniformColor,
        eRendererLineWidth,
        eRendererAlphaState,
        eRendererBlendState,
        eRendererCullState,
        eRendererColorMaskState,
        eRendererDepthState,
        eRendererFogState,
        eRendererMaterialState,
        eRendererStencilState,
        eRendererWireState,
        eRendererClearState,
        eRendererLight,
        eRendererSampleState,
        eSwitchCount
    };

    virtual ~QxGlobalSettings() = default;

    // Null before create() and after destroy().
    static QxGlobalSettings* instance() { return msInstance; }
    // Makes the instance when there is none; returns it.
    static QxGlobalSettings* create();
    static void destroy();

    // Switches outside the table read as off and are not stored.
    bool isEnabled(int index) const;
    void setEnabled(int index, bool enabled);

    // The switch's name ("eDraw" ...); "" outside the table.
    static const char* getSwitchName(int index);
    // The index of the name (exact match); eNone for any other text.
    static int getSwitchIndex(const char* name);

private:
    QxGlobalSettings();

    static QxGlobalSettings* msInstance;
    bool mSwitches[eSwitchCount];
};
