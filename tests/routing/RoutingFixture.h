/*
 * Writes a small routing database from SQL text and puts a real solver over it. A test joins the
 * schema with node, edge and use statements, hands the text to the fixture and then queries the
 * solver. Edges are one-way, so a two-way corridor takes two of them, each with its own use.
 */
#pragma once

#include "map/SqlImage.h"
#include "routing/RoutingSchema.h"

#include "foundation/QxPositionToolbox.h"
#include "mapdata/QxFloorDAO.h"
#include "mapdata/QxSQLiteDatabase.h"
#include "routing/QxRoute.h"
#include "routing/QxRoutingGraph.h"
#include "routing/QxRoutingNode.h"
#include "routing/QxRoutingSolver.h"
#include "support/TempDir.h"

#include <memory>
#include <string>

inline std::string sqlNode(long long id, double x, double y, double z, int floor)
{
    // std::to_string writes six decimals, so finer differences between values are lost.
    return "INSERT INTO routingNodes VALUES(" + std::to_string(id) + "," + std::to_string(x) + "," +
           std::to_string(y) + "," + std::to_string(z) + "," + std::to_string(floor) + ");";
}

inline std::string sqlEdge(long long id, long long start, long long end, double length)
{
    return "INSERT INTO routingEdges VALUES(" + std::to_string(id) + "," + std::to_string(start) + "," +
           std::to_string(end) + "," + std::to_string(length) + ");";
}

inline std::string sqlUse(long long edge, int modality, double time)
{
    return "INSERT INTO routingEdgeModalities VALUES(" + std::to_string(edge) + "," + std::to_string(modality) +
           "," + std::to_string(time) + ");";
}

// A map database written from SQL text and a solver over it (toolbox, connection and floors reader of its
// own, made before the solver and gone after it).
class RoutingFixture
{
public:
    explicit RoutingFixture(const std::string& sql)
    {
        const std::string path = mDir.file("routing.db");
        // The file must be complete before it is opened, because the connection is read-only.
        writeSqlDatabase(path, sql);
        mDatabase.open(path, QxSQLiteDatabase::eReadOnly);
        mFloors = std::make_unique<QxFloorDAO>(&mDatabase);
        // The solver receives plain pointers to the toolbox, database and floors reader, so all
        // three must outlive it.
        mSolver = std::make_unique<QxRoutingSolver>(&mToolbox, &mDatabase, mFloors.get());
    }
    ~RoutingFixture()
    {
        mSolver.reset();
        mFloors.reset();
    }

    QxRoutingSolver& solver() { return *mSolver; }
    const QxRoutingGraph& graph() const { return mSolver->getGraph(); }
    QxEngine::QxPosition scene(double x, double y, double z) const
    {
        return QxEngine::QxPosition(x, y, z, mToolbox.getSceneSRS());
    }
    // A routing node at a graph node.
    static QxEngine::QxRefPtr<QxRoutingModule::QxIRoutingNode> at(uint32_t slot)
    {
        // The slot is not checked here, which lets a test ask for a node that does not exist.
        QxEngine::QxRefPtr<QxRoutingNode> node(new QxRoutingNode(false));
        node->mNodeIndex = slot;
        return QxEngine::QxRefPtr<QxRoutingModule::QxIRoutingNode>(node.get());
    }

    // Declared first and so destroyed last, after the database connection to the file inside it.
    TempDir mDir;
    QxEngine::QxPositionToolbox mToolbox;
    QxSQLiteDatabase mDatabase;
    std::unique_ptr<QxFloorDAO> mFloors;
    std::unique_ptr<QxRoutingSolver> mSolver;
};
