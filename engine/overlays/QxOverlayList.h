#pragma once

#include "foundation/QxRefPtr.h"

#include <vector>

class QxShaderValue;
class QxStatisticsManager;
class QxVertexBuffer;
class QxVisual;

namespace QxEngine {
class QxSceneHost;
}

// Running graphs of statistics counters over the map: one coloured line strip per counter, mscSampleCount
// samples wide across the screen, filled from the left and then scrolling left by one sample per update.
// Each graph has its own vertical scale: a sample equal to its range sits half-way between the centre line
// and the top edge, twice the range reaches the top; with auto-scaling the range doubles until the largest
// sample fits and shrinks by 50 while the samples stay far below it.
//
// The graphs are visuals under the scene root in the "overlay" bin, hidden until setVisible(true). Main
// thread only, like the statistics it reads. The host and the statistics manager outlive the list; the list
// goes before the renderer that drew its buffers.
class QxOverlayList
{
public:
    static constexpr int mscSampleCount = 100;

    enum Kind
    {
        eIntCounter = 0,
        eFloatCounter = 1,
        eTimer = 2
    };

    struct Graph
    {
        // The value drawn half-way up from the centre line.
        float mRange = 0.0f;
        // mscSampleCount vertices "P3fC4b", drawn from memory; null when the host had no technique.
        QxRefPtr<QxVertexBuffer> mVertices;
        // The graph's own view matrix, which carries its vertical scale.
        QxRefPtr<QxShaderValue> mViewMatrix;
        QxRefPtr<QxVisual> mNode;
        int mCounter = 0;
        int mKind = eIntCounter;
        bool mAutoScale = false;
    };

    QxOverlayList(QxEngine::QxSceneHost& host, QxStatisticsManager& statistics);
    QxOverlayList(const QxOverlayList&) = delete;
    QxOverlayList& operator=(const QxOverlayList&) = delete;
    // Takes the graphs' nodes out of the scene.
    ~QxOverlayList();

    // A graph of a counter (an index of QxStatisticsRecord's tables) with the range range[1] - range[0],
    // colour rgba (0 to 1) and auto-scaling. Its node is built with the host's "guiColored" technique and
    // added, hidden (or shown, when the list is), under the scene root; without the technique the graph
    // has no vertices and no node and shows nothing.
    void addIntGraph(int counter, const float range[2], const float rgba[4], bool autoScale);
    void addFloatGraph(int counter, const float range[2], const float rgba[4], bool autoScale);
    void addTimerGraph(int counter, const float range[2], const float rgba[4], bool autoScale);

    // Samples every graph once: an integer or float counter's value, or a timer's last run in microseconds.
    // Called once per frame, when the frame's counters are complete.
    void update();
    // Shows (drawn without frustum test) or hides the graphs.
    void setVisible(bool visible);
    bool isVisible() const { return mVisible; }

    int getGraphCount() const { return static_cast<int>(mGraphs.size()); }
    const Graph& getGraph(int index) const { return mGraphs[static_cast<size_t>(index)]; }
    // Updates so far.
    int getFrame() const { return mFrame; }

private:
    void addGraph(int kind, int counter, const float range[2], const float rgba[4], bool autoScale);
    void createGraphNode(Graph& graph, const float rgba[4]);
    float sample(const Graph& graph) const;

    QxEngine::QxSceneHost& mHost;
    QxStatisticsManager& mStatistics;
    int mFrame = 0;
    bool mVisible = false;
    std::vector<Graph> mGraphs;
};
