#pragma once

#include <cstdint>

// One frame's performance counters: integer counters, float counters and timers, with the maxima and the
// one-second window the statistics manager (QxStatisticsManager) keeps beside them. A plain record: the
// recorder copies it byte-wise into its buffer. The counters are indexed by the enumerators below, whose
// order is the column order of a recording.
struct QxStatisticsRecord
{
    enum IntCounter
    {
        eFrameNum,
        eMemFree,
        eNumVertices,
        eNumDrawCalls,
        eNumPoints,
        eNumLines,
        eNumLineStrip,
        eNumTriangles,
        eNumTriangleStrip,
        eNumTriangleFan,
        eNumVBOs,
        eNumVBOSize,
        eNumIBOs,
        eNumIBOSize,
        eNbTexturesRAM,
        eNbTexturesGPU,
        eNbTexturesLoading,
        eNbTexturesActiveSet,
        eNbTexturesActivated,
        eMemTexturesRAM,
        eMemTexturesGPU,
        eMemGeometries,
        eMemGeometriesMax,
        eNbQxNodes,
        eNbNodesOutsidePool,
        eNbFreeNodes,
        eMemQxNodes,
        eCollectVisited,
        eNodesVisited,
        eNbTexturesTile,
        eMemTexturesTile,
        eNbProgramSwitches,
        eNbReadBandwidth,
        eNbReadBytes,
        eNbTexturesPerSecond,
        eNbTexturesRead,
        eNbTexturesBytesPerSecond,
        eNbTexturesBytesRead,
        eNbComputeBoxVisibility,
        eNbComputeBoxIntersection,
        eNbBadTextures,
        eNbErrors,
        eNbBind,
        eBindSz,
        eBindPtr,
        eNbAllocs,
        eAllocsSz,
        eNbFrees,
        eNbEnqueue,
        eNbDequeue,
        eNbEvents,
        eNbPush,
        eNbGLCalls,
        eNbMemoryWarnings,
        eIntCounterSize
    };

    enum FloatCounter
    {
        eTime,
        eTimeDelta,
        eFPS,
        ePosX,
        ePosY,
        ePosZ,
        eMinZ,
        eMaxZ,
        eFloatCounterSize
    };

    enum Timer
    {
        eUpdateShaderValues,
        eGraphicsOperation,
        eDatabaseRealize,
        eDraw,
        ePreUpdate,
        eUpdatePriority,
        eRunQueue,
        eTransformUpdateBoundVisitor,
        eUpdateVisitor,
        eCullVisitor,
        ePostUpdate,
        eUpdateScene,
        eRenderScene,
        eChainTransUpdate,
        eChainTransUpdateBound,
        eTimerCount
    };

    // The enumerator's name without its leading "e" ("FrameNum"), as in a recording's header; "" outside
    // the range.
    static const char* getIntCounterName(int counter);
    static const char* getFloatCounterName(int counter);
    static const char* getTimerName(int timer);
    // The timer's label in the performance text ("Update", "Render", "CV", ...); "" outside the range.
    static const char* getTimerShortName(int timer);

    int32_t mInts[eIntCounterSize];
    float mFloats[eFloatCounterSize];
    // Microseconds of the engine clock.
    uint64_t mTimerStart[eTimerCount];
    uint64_t mTimerStop[eTimerCount];
    uint64_t mTimerTotal[eTimerCount];
    // The largest value each integer counter had at an update.
    int32_t mMaxInts[eIntCounterSize];
    // Frames per second over the last complete one-second window.
    double mFps;
    // The frame number at the start of the current window; 0 before the first window.
    int32_t mWindowFrame;
    // Seconds of engine time.
    double mLastTime;
    double mWindowStart;
    // The last non-zero value of eNbTexturesActivated.
    int32_t mLastTexturesActivated;
    // The largest primitive count a single draw added.
    uint32_t mMaxPrimitivesPerCall;
};
