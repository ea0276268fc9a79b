#pragma once

#include "routing/QxIRoutingModule.h"
#include "routing/QxIRoutingSolver.h"
#include "routing/QxRoutingGraph.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QxFloorDAO;
class QxRoutingNode;
class QxSQLiteDatabase;
struct QxRouteSearchOptions;
struct QxRoutingSearchState;
struct QxTemporaryNodeSet;

namespace QxEngine {
class QxPositionToolbox;
}

namespace QxRoutingModule {
class QxRoute;
}

// The routing solver: owns the routing graph, read from the database when the solver is made, and answers
// route requests over it with an A* search (one search per leg), and turns positions and places into
// routing nodes. The toolbox, database and floors reader are borrowed and must outlive the solver; a null
// toolbox takes positions as scene coordinates and gives segments without a system. Main thread only, one
// computation at a time: a computation links temporary nodes into the graph and takes them out again.
class QxRoutingSolver : public QxIRoutingSolver
{
public:
    QxRoutingSolver(QxEngine::QxPositionToolbox* toolbox, QxSQLiteDatabase* database, QxFloorDAO* floors);
    QxRoutingSolver(const QxRoutingSolver&) = delete;
    QxRoutingSolver& operator=(const QxRoutingSolver&) = delete;
    ~QxRoutingSolver() override;

    bool computeRouteWithCallback(QxRoutingModule::QxIRouteRequestParameters* request) override;
    QxEngine::QxRefPtr<QxRoutingModule::QxIRoute>
    computeRoute(QxRoutingModule::QxIRouteRequestParameters& request) override;
    QxEngine::QxRefPtr<QxRoutingModule::QxIRoutingNode>
    getRoutingNodeForPosition(const QxEngine::QxPosition& position) override;
    QxEngine::QxRefPtr<QxRoutingModule::QxIRoutingNode>
    getRoutingNodeForPosition(const QxEngine::QxPosition& position,
                              const QxRoutingNodeSearchOptions& options) override;
    QxEngine::QxRefPtr<QxRoutingModule::QxIRoutingNode>
    getRoutingNodeForPlaceID(const std::string& placeID) override;

    // Reads the graph again from the database; false when the load ended early.
    bool loadGraph();
    const QxRoutingGraph& getGraph() const { return mGraph; }

    // One search from the start slot to the goal slot (both valid slots): a route of one leg, or null when
    // the goal cannot be reached or the path has fewer than two segments. Virtual start and goal nodes are
    // centred among their neighbours, which stays. A start that is the goal is a route of no length
    // (makeStandingRoute): being there already is no failure to get there.
    QxEngine::QxRefPtr<QxRoutingModule::QxRoute> findPath(uint32_t start, uint32_t goal,
                                                          const QxRouteSearchOptions& options);
    // The weight of the straight-line heuristic: 1 for the shortest search, 1 / speed factor for the fastest,
    // and 0 (no heuristic) when no modality use has a time.
    float getHeuristicWeight(bool byTime) const;
    // Centres a virtual node among its neighbours (by outgoing or incoming edges) and answers the largest
    // distance from the centre to a neighbour; 0, the node unmoved, without neighbours.
    float computeEndPieceRadius(QxRoutingGraphNode& node, bool outgoing);

    // Links an origin and a last destination that lie on edges into the graph; false when such a node's
    // edge is not in the graph (nothing is left inserted then).
    bool insertTemporaryNodes(QxRoutingModule::QxIRouteRequestParameters& request, QxTemporaryNodeSet& set);
    void removeTemporaryNodes(const QxTemporaryNodeSet& set);

    // Module operations (QxIRoutingModule).
    int setModalityTimeForAttribute(const std::string& attribute, const std::string& modality, float time);
    void getModalities(std::list<std::string>& names) const;
    void getAttributes(std::list<std::string>& names) const;
    bool getPlacesNearPosition(float x, float y, float z, int floorID, double radius,
                               std::vector<QxPlaceNearPosition>& places);

    // The node slot of a routing node made by a solver, for route computation.
    static QxRoutingNode* asNode(QxRoutingModule::QxIRoutingNode* node);

private:
    // A leg of two segments at the node, of no length and no time.
    QxEngine::QxRefPtr<QxRoutingModule::QxRoute> makeStandingRoute(uint32_t node,
                                                                   const QxRouteSearchOptions& options);
    QxEngine::QxRefPtr<QxRoutingModule::QxRoute> computeLegs(QxRoutingModule::QxIRouteRequestParameters& request,
                                                             QxRouteSearchOptions& options);
    QxEngine::QxRefPtr<QxRoutingModule::QxRoute> buildLegsInOrder(QxRoutingNode* origin,
                                                                  const std::vector<QxRoutingNode*>& destinations,
                                                                  const std::vector<int32_t>& legIndices,
                                                                  QxRouteSearchOptions& options);
    void makeSearchOptions(const QxRoutingModule::QxIRouteRequestParameters& request,
                           QxRouteSearchOptions& options);
    void buildFloorIndexes();

    QxRoutingGraph mGraph;
    bool mFloorIndexesBuilt = false;
    std::map<int32_t, std::vector<uint32_t>> mFloorNodes;
    std::map<int32_t, std::vector<uint32_t>> mFloorAccessNodes;
    QxEngine::QxPositionToolbox* mToolbox;
    QxSQLiteDatabase* mDatabase;
    QxFloorDAO* mFloors;
    // The search's per-node records, kept from one search to the next.
    std::unique_ptr<QxRoutingSearchState> mSearch;
};
