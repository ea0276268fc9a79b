// Routing tables as a bundle's map database carries them, with every ID from the input: node, edge,
// attribute, modality and place rows in any order, with negative, huge, repeated and dangling IDs, odd
// lengths and times. The rows are written into a database image by SQLite itself, the image is opened as a
// bundle's database is, and the routing solver loads its graph from it and answers route requests between
// slots, places and positions the input names. Whatever the rows, the load ends, the graph it keeps is
// consistent, every route names only graph nodes with finite, non-negative lengths, and a computation
// leaves the graph as it found it.
#include "FuzzCheck.h"

#include "buffers/QxDataBuffer.h"
#include "foundation/QxPosition.h"
#include "foundation/QxPositionToolbox.h"
#include "foundation/QxRefPtr.h"
#include "mapdata/QxFloorDAO.h"
#include "mapdata/QxMemoryVfs.h"
#include "mapdata/QxSQLiteDatabase.h"
#include "routing/QxIRouteRequestParameters.h"
#include "routing/QxRoute.h"
#include "routing/QxRoutingGraph.h"
#include "routing/QxRoutingNode.h"
#include "routing/QxRoutingSolver.h"
#include "routing/RoutingSchema.h"

#include <sqlite3.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// The input read front to back; past its end every read gives 0.
class Reader
{
public:
    Reader(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    bool atEnd() const { return mOffset >= mSize; }
    uint8_t byte() { return mOffset < mSize ? mData[mOffset++] : 0; }
    // Mostly small IDs, so that rows meet; now and then one far outside any table.
    int64_t id()
    {
        const uint8_t kind = byte();
        if (kind < 0xf0)
            return int64_t(int8_t(byte()));
        const int64_t huge[] = {INT32_MAX, INT32_MIN, int64_t(UINT32_MAX), INT64_MAX, INT64_MIN, 1 << 20};
        return huge[kind % 6];
    }
    // Coordinates and lengths on a coarse grid, negative ones included.
    double real() { return double(int8_t(byte())) * 0.5; }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mOffset = 0;
};

const char* const mscInserts[] = {
    "INSERT INTO floors VALUES(?1, 'F' || ?1, ?2, ?3);",
    "INSERT INTO routingNodes VALUES(?1, ?2, ?3, ?4, ?5);",
    "INSERT INTO routingNodeAttributes VALUES(?1, ?2);",
    "INSERT INTO routingEdges VALUES(?1, ?2, ?3, ?4);",
    "INSERT INTO routingEdgeAttributes VALUES(?1, ?2);",
    "INSERT INTO routingEdgeModalities VALUES(?1, ?2, ?3);",
    "INSERT INTO attributes VALUES(?1, ?2);",
    "INSERT INTO modalities VALUES(?1, ?2);",
    "INSERT INTO poiRoutingNodes VALUES(?2, ?1);",
};
constexpr size_t mscTables = sizeof mscInserts / sizeof mscInserts[0];

// Names with a meaning to the graph, and one without.
const char* const mscNames[] = {"virtual", "access", "intersection", "walk", "lift", "p1", "p2", ""};

// The most rows an input writes: enough for any shape, few enough to stay fast.
constexpr int mscMaxRows = 400;

// The database image of the rows the input describes, up to its first 0xff byte; the rest of the input
// is left for the requests. Empty when SQLite could not make it.
std::string writeImage(Reader& input)
{
    sqlite3* connection = nullptr;
    if (sqlite3_open(":memory:", &connection) != SQLITE_OK) {
        sqlite3_close(connection);
        return {};
    }
    std::string image;
    if (sqlite3_exec(connection, routingSchema().c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) {
        sqlite3_stmt* inserts[mscTables] = {};
        bool prepared = true;
        for (size_t table = 0; table < mscTables; ++table)
            prepared = prepared && sqlite3_prepare_v2(connection, mscInserts[table], -1, &inserts[table],
                                                      nullptr) == SQLITE_OK;
        for (int row = 0; prepared && row < mscMaxRows && !input.atEnd(); ++row) {
            const uint8_t op = input.byte();
            if (op == 0xff)
                break;
            sqlite3_stmt* insert = inserts[op % mscTables];
            const int parameters = sqlite3_bind_parameter_count(insert);
            for (int parameter = 1; parameter <= parameters; ++parameter) {
                const uint8_t kind = input.byte() % 8;
                if (kind == 0)
                    sqlite3_bind_null(insert, parameter);
                else if (kind < 4)
                    sqlite3_bind_int64(insert, parameter, input.id());
                else if (kind < 7)
                    sqlite3_bind_double(insert, parameter, input.real());
                else
                    sqlite3_bind_text(insert, parameter, mscNames[input.byte() % 8], -1, SQLITE_STATIC);
            }
            sqlite3_step(insert);
            sqlite3_reset(insert);
            sqlite3_clear_bindings(insert);
        }
        for (sqlite3_stmt* insert : inserts)
            sqlite3_finalize(insert);
        sqlite3_int64 size = 0;
        if (unsigned char* bytes = sqlite3_serialize(connection, "main", &size, 0)) {
            image.assign(reinterpret_cast<const char*>(bytes), size_t(size));
            sqlite3_free(bytes);
        }
    }
    sqlite3_close(connection);
    return image;
}

// Every outgoing use names an edge of the table that starts at its node and ends where the use says.
void checkGraph(const QxRoutingGraph& graph)
{
    const uint32_t nodes = graph.getNodeCount();
    FUZZ_CHECK(nodes <= graph.mNodes.size());
    FUZZ_CHECK(graph.getEdgeCount() <= graph.mEdges.size());
    for (uint32_t slot = 0; slot < nodes; ++slot) {
        for (const QxRoutingAdjacency& use : graph.mNodes[slot].mOutgoing) {
            FUZZ_CHECK(use.mEdge < graph.mEdges.size());
            const QxRoutingGraphEdge& edge = graph.mEdges[use.mEdge];
            FUZZ_CHECK(edge.isUsed());
            FUZZ_CHECK(edge.mSource == slot);
            FUZZ_CHECK(use.mTarget == edge.mTarget && use.mTarget < nodes);
            FUZZ_CHECK(use.mLength == edge.mLength);
        }
    }
    for (const auto& [place, slot] : graph.mPlaceNodes)
        FUZZ_CHECK(slot < nodes);
    for (const auto& [slot, place] : graph.mAccessPlaces)
        FUZZ_CHECK(slot < nodes);
}

void checkRoute(const QxRoutingGraph& graph, const QxRoutingModule::QxIRoute* found)
{
    const auto* route = dynamic_cast<const QxRoutingModule::QxRoute*>(found);
    if (!route)
        return;
    for (const QxRoutingModule::QxRouteLeg& leg : route->getLegs()) {
        FUZZ_CHECK(std::isfinite(leg.mLength) && leg.mLength >= 0.0);
        for (const QxRoutingModule::QxRouteSegment& segment : leg.mSegments) {
            FUZZ_CHECK(segment.mNodeIndex >= 0 && uint32_t(segment.mNodeIndex) < graph.mNodes.size());
            FUZZ_CHECK(std::isfinite(segment.mLength) && segment.mLength >= 0.0f);
        }
    }
}

// A routing node the input names: a graph slot (any, valid or not), a place, or a position near the graph.
QxEngine::QxRefPtr<QxRoutingModule::QxIRoutingNode> nodeFrom(Reader& input, QxRoutingSolver& solver,
                                                             const QxEngine::QxPositionToolbox& toolbox)
{
    switch (input.byte() % 3) {
    case 0: {
        QxEngine::QxRefPtr<QxRoutingNode> node(new QxRoutingNode(false));
        node->mNodeIndex = uint32_t(input.id());
        return QxEngine::QxRefPtr<QxRoutingModule::QxIRoutingNode>(node.get());
    }
    case 1:
        return solver.getRoutingNodeForPlaceID(mscNames[input.byte() % 8]);
    default: {
        const double x = input.real(), y = input.real(), z = input.real();
        return solver.getRoutingNodeForPosition(QxEngine::QxPosition(x, y, z, toolbox.getSceneSRS()));
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const int registered = spmemvfs_env_init();
    FUZZ_CHECK(registered == 0);
    Reader input(data, size);
    const std::string bytes = writeImage(input);
    if (bytes.empty())
        return 0;
    QxRefPtr<QxDataBuffer> image(new QxDataBuffer());
    image->copyData(bytes.data(), static_cast<unsigned>(bytes.size()));
    QxSQLiteDatabase database;
    FUZZ_CHECK(database.openFromBuffer(image.get(), QxSQLiteDatabase::eReadOnly));
    QxEngine::QxPositionToolbox toolbox;
    QxFloorDAO floors(&database);
    QxRoutingSolver solver(&toolbox, &database, &floors);
    const QxRoutingGraph& graph = solver.getGraph();
    checkGraph(graph);
    const uint32_t nodes = graph.getNodeCount(), edges = graph.getEdgeCount();

    for (int request = 0; request < 8 && !input.atEnd(); ++request) {
        QxRoutingModule::QxIRouteRequestParameters parameters;
        const uint8_t flags = input.byte();
        parameters.mDestinationsOrder = flags % 5;
        parameters.mRequestType = (flags >> 3) & 1;
        if (flags & 0x10)
            parameters.mExcludedAttributes.insert(mscNames[input.byte() % 8]);
        if (flags & 0x20)
            parameters.mExcludedModalities.insert(mscNames[input.byte() % 8]);
        parameters.mOrigin = nodeFrom(input, solver, toolbox);
        const int destinations = input.byte() % 5;
        for (int i = 0; i < destinations; ++i)
            parameters.mDestinations.push_back(nodeFrom(input, solver, toolbox));
        const QxEngine::QxRefPtr<QxRoutingModule::QxIRoute> route = solver.computeRoute(parameters);
        checkRoute(graph, route.get());
        // Temporary nodes and edges are gone again.
        FUZZ_CHECK(graph.getNodeCount() == nodes && graph.getEdgeCount() == edges);
        checkGraph(graph);
    }
    return 0;
}
