/*
 * Maps a counter or timer index to its text through three constant tables, one per enumeration of
 * the record. The lookups read only these tables, so they need no record and no lock. The recorder
 * builds its header line from them in index order, which makes the tables' order the column order
 * of a recording.
 */
#include "statistics/QxStatisticsRecord.h"

namespace {

// Position is the only link to IntCounter, so a new counter needs its name at the same place here.
// A surplus name does not compile, but one too few leaves a null pointer at the end.
const char* const scIntCounterNames[QxStatisticsRecord::eIntCounterSize] = {
    "FrameNum",
    "MemFree",
    "NumVertices",
    "NumDrawCalls",
    "NumPoints",
    "NumLines",
    "NumLineStrip",
    "NumTriangles",
    "NumTriangleStrip",
    "NumTriangleFan",
    "NumVBOs",
    "NumVBOSize",
    "NumIBOs",
    "NumIBOSize",
    "NbTexturesRAM",
    "NbTexturesGPU",
    "NbTexturesLoading",
    "NbTexturesActiveSet",
    "NbTexturesActivated",
    "MemTexturesRAM",
    "MemTexturesGPU",
    "MemGeometries",
    "MemGeometriesMax",
    "NbQxNodes",
    "NbNodesOutsidePool",
    "NbFreeNodes",
    "MemQxNodes",
    "CollectVisited",
    "NodesVisited",
    "NbTexturesTile",
    "MemTexturesTile",
    "NbProgramSwitches",
    "NbReadBandwidth",
    "NbReadBytes",
    "NbTexturesPerSecond",
    "NbTexturesRead",
    "NbTexturesBytesPerSecond",
    "NbTexturesBytesRead",
    "NbComputeBoxVisibility",
    "NbComputeBoxIntersection",
    "NbBadTextures",
    "NbErrors",
    "NbBind",
    "BindSz",
    "BindPtr",
    "NbAllocs",
    "AllocsSz",
    "NbFrees",
    "NbEnqueue",
    "NbDequeue",
    "NbEvents",
    "NbPush",
    "NbGLCalls",
    "NbMemoryWarnings",
};

const char* const scFloatCounterNames[QxStatisticsRecord::eFloatCounterSize] = {
    "Time", "TimeDelta", "FPS", "PosX", "PosY", "PosZ", "MinZ", "MaxZ",
};

// Column 0 is the long name, column 1 the label: index 9, eCullVisitor, gives "CullVisitor" and
// "CV".
const char* const scTimerNames[QxStatisticsRecord::eTimerCount][2] = {
    {"UpdateShaderValues", "USV"},
    {"GraphicsOperation", "GO"},
    {"DatabaseRealize", "DR"},
    {"Draw", "D"},
    {"PreUpdate", "PreU"},
    {"UpdatePriority", "UP"},
    {"RunQueue", "RQ"},
    {"TransformUpdateBoundVisitor", "TUB"},
    {"UpdateVisitor", "UV"},
    {"CullVisitor", "CV"},
    {"PostUpdate", "PosU"},
    {"UpdateScene", "Update"},
    {"RenderScene", "Render"},
    {"ChainTransUpdate", "ChainXFormerUpdt"},
    {"ChainTransUpdateBound", "ChainXFormerUpdtBnd"},
};

} // namespace

const char* QxStatisticsRecord::getIntCounterName(int counter)
{
    // The size enumerator is itself out of range: 53 gives "NbMemoryWarnings", 54 gives "".
    return counter >= 0 && counter < eIntCounterSize ? scIntCounterNames[counter] : "";
}

const char* QxStatisticsRecord::getFloatCounterName(int counter)
{
    return counter >= 0 && counter < eFloatCounterSize ? scFloatCounterNames[counter] : "";
}

const char* QxStatisticsRecord::getTimerName(int timer)
{
    return timer >= 0 && timer < eTimerCount ? scTimerNames[timer][0] : "";
}

const char* QxStatisticsRecord::getTimerShortName(int timer)
{
    return timer >= 0 && timer < eTimerCount ? scTimerNames[timer][1] : "";
}
