/*
 * Fills the routing graph from the tables of a map database, using each row's ID as its slot in a
 * table sized beforehand. The steps build on each other: the counts size the tables, the attribute
 * names give the IDs that flag nodes, edges refer to nodes, and modality uses copy from edges into
 * the outgoing lists of their source nodes. Bad node, edge or use data can end the load, while a
 * missing name, attribute or place table just leaves its part empty.
 */
#include "routing/QxRoutingGraph.h"

#include "foundation/QxLogger.h"
#include "mapdata/QxFloorDAO.h"
#include "mapdata/QxSQLiteDatabase.h"
#include "mapdata/QxStatement.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Null when the statement cannot be prepared.
std::unique_ptr<QxStatement> prepare(QxSQLiteDatabase& database, const std::string& sql)
{
    return std::unique_ptr<QxStatement>(database.prepare(sql));
}

bool countRows(QxSQLiteDatabase& database, const std::string& table, uint32_t& count)
{
    count = 0;
    std::unique_ptr<QxStatement> statement = prepare(database, "SELECT COUNT(*) AS NumOfRows FROM " + table);
    if (!statement)
        return false;
    int32_t rows = 0;
    if (statement->step())
        statement->getInt(0, rows, 0);
    // A negative count becomes 0, which load treats as having no graph.
    count = rows > 0 ? uint32_t(rows) : 0;
    return true;
}

// A 32-bit column as a wider value, so that no ID wraps before it is checked.
int64_t readID(QxStatement& statement, int column, int32_t def, bool* read = nullptr)
{
    // A double holds every 32-bit integer exactly, and an ID such as 4294967297 stays out of range
    // instead of wrapping to 1.
    double value = def;
    const bool ok = statement.getDouble(column, value, def);
    if (read)
        *read = ok;
    // Far outside any table; also keeps the conversion defined.
    if (!(value > -1e15 && value < 1e15))
        return -1;
    // NaN does not get here: it fails the comparisons above and gives -1, which the range checks
    // of the callers reject.
    return int64_t(value);
}

} // namespace

// Assigning a fresh graph resets every member at once, including the load problem and the special
// attribute IDs, which go back to -1.
void QxRoutingGraph::clear()
{
    *this = QxRoutingGraph();
}

bool QxRoutingGraph::load(QxSQLiteDatabase* database, QxFloorDAO* floors)
{
    clear();
    if (!database)
        return false;
    // Ends without a problem text, so a map that has no routing data is not taken for a damaged
    // one.
    if (!readCounts(*database) || mNodeCount == 0 || mEdgeCount == 0)
        return false;
    readModalities(*database);
    // Has to precede the node attributes, which are compared with the special IDs found here.
    readAttributes(*database);
    if (!readNodes(*database, floors)) {
        // With no nodes getNodeCount reports 0, so a half-filled table does not pass for a graph.
        mNodes.clear();
        return false;
    }
    // Sets the virtual and access flags that readEdges and readPlaceNodes test, so it has to run
    // before both.
    readNodeAttributes(*database);
    if (!readEdges(*database))
        return false;
    readEdgeAttributes(*database);
    if (!readEdgeModalities(*database))
        return false;
    readPlaceNodes(*database);
    return true;
}

// Returning false lets a reader record the reason and end the load in one statement.
bool QxRoutingGraph::refuse(const std::string& problem)
{
    mLoadProblem = problem;
    return false;
}

bool QxRoutingGraph::readCounts(QxSQLiteDatabase& database)
{
    return countRows(database, "routingNodes", mNodeCount) && countRows(database, "routingEdges", mEdgeCount);
}

void QxRoutingGraph::readModalities(QxSQLiteDatabase& database)
{
    std::unique_ptr<QxStatement> statement = prepare(database, "SELECT * FROM modalities;");
    if (!statement)
        return;
    const int idColumn = statement->getColumnIndex("ID");
    const int nameColumn = statement->getColumnIndex("name");
    while (statement->step()) {
        int32_t id = 0;
        std::string name;
        statement->getInt(idColumn, id, 0);
        statement->getText(nameColumn, name, "");
        // If two rows share a name, the later ID wins here, while the reverse table keeps the name
        // under both IDs.
        mModalityIDs[name] = id;
        mModalityNames[id] = name;
    }
}

void QxRoutingGraph::readAttributes(QxSQLiteDatabase& database)
{
    std::unique_ptr<QxStatement> statement = prepare(database, "SELECT * FROM attributes;");
    if (!statement)
        return;
    const int idColumn = statement->getColumnIndex("ID");
    const int nameColumn = statement->getColumnIndex("name");
    while (statement->step()) {
        int32_t id = -1;
        std::string name;
        statement->getInt(idColumn, id, -1);
        statement->getText(nameColumn, name, "");
        // The first row with a special name fixes the ID used for the flags; a later row of the
        // same name only enters the tables below.
        if (mVirtualAttribute == -1 && name == "virtual")
            mVirtualAttribute = id;
        else if (mAccessAttribute == -1 && name == "access")
            mAccessAttribute = id;
        else if (mIntersectionAttribute == -1 && name == "intersection")
            mIntersectionAttribute = id;
        mAttributeIDs[name] = id;
        mAttributeNames[id] = name;
    }
}

bool QxRoutingGraph::readNodes(QxSQLiteDatabase& database, QxFloorDAO* floors)
{
    std::unique_ptr<QxStatement> statement = prepare(database, "SELECT * FROM routingNodes");
    if (!statement)
        return false;
    // Graph nodes take the slots from 0 to the count less one and the spares follow: with 100
    // nodes, the spares are slots 100 to 109.
    mNodes.assign(size_t(mNodeCount) + mscSpareNodes, QxRoutingGraphNode());
    const int idColumn = statement->getColumnIndex("ID");
    const int xColumn = statement->getColumnIndex("x");
    const int yColumn = statement->getColumnIndex("y");
    const int zColumn = statement->getColumnIndex("z");
    const int floorColumn = statement->getColumnIndex("floorID");
    // Consecutive nodes at one altitude share one floor lookup.
    float lastZ = -100000.0f;
    int32_t lastFloor = mscNoFloor;
    while (statement->step()) {
        const int64_t id = readID(*statement, idColumn, 0);
        // IDs have to fit the row count: with 5 rows only 0 to 4 are accepted, so a table numbered
        // from 1 ends the load at ID 5.
        if (id < 0 || id >= int64_t(mNodeCount))
            return false;
        QxRoutingGraphNode& node = mNodes[size_t(id)];
        // If an ID is repeated, the later row replaces the earlier one completely.
        node = QxRoutingGraphNode();
        statement->getFloat(xColumn, node.mX, 0.0f);
        statement->getFloat(yColumn, node.mY, 0.0f);
        statement->getFloat(zColumn, node.mZ, 0.0f);
        // An infinite coordinate makes every distance and turn angle through the node meaningless: the
        // route would be found but its instructions would not.
        if (!std::isfinite(node.mX) || !std::isfinite(node.mY) || !std::isfinite(node.mZ))
            return refuse("node " + std::to_string(id) + " has a coordinate that is not a finite number");
        // A floorID column settles the floor for every row; the height is used only when the table
        // has no such column.
        if (floorColumn >= 0) {
            statement->getInt(floorColumn, node.mFloorID, mscNoFloor);
        } else if (node.mZ == lastZ) {
            // Only the previous height is remembered: heights 0, 0, 4, 0 cost three lookups, as
            // the last 0 is looked up again.
            node.mFloorID = lastFloor;
        } else {
            QxFloorDAO::Floor floor;
            // A failed lookup is remembered too, so a run of nodes at a height without a floor
            // asks only once.
            lastFloor = floors && floors->getFloorForHeight(node.mZ, floor) ? floor.mID : mscNoFloor;
            lastZ = node.mZ;
            node.mFloorID = lastFloor;
        }
        node.mIndex = uint32_t(id);
        // Becomes the upper bound for edge endpoints in readEdges. It can be lower than the node
        // count allows when the last slots have no row.
        mLargestNodeID = std::max(mLargestNodeID, int32_t(id));
    }
    return true;
}

void QxRoutingGraph::readNodeAttributes(QxSQLiteDatabase& database)
{
    std::unique_ptr<QxStatement> statement = prepare(database, "SELECT * FROM routingNodeAttributes;");
    if (!statement)
        return;
    const int nodeColumn = statement->getColumnIndex("routingNodeID");
    const int attributeColumn = statement->getColumnIndex("attributeID");
    while (statement->step()) {
        bool nodeRead = false;
        // An ID that cannot be read comes back as the default 0, which is a real node; the flag
        // keeps its attribute off node 0.
        const int64_t id = readID(*statement, nodeColumn, 0, &nodeRead);
        int32_t attribute = 0;
        if (!nodeRead || !statement->getInt(attributeColumn, attribute, 0) || !isGraphNode(id))
            continue;
        QxRoutingGraphNode& node = mNodes[size_t(id)];
        node.mAttributeIDs.push_back(attribute);
        if (attribute == mAccessAttribute)
            node.mAccess = true;
        else if (attribute == mVirtualAttribute)
            node.mVirtual = true;
        else if (attribute == mIntersectionAttribute)
            node.mIntersection = true;
    }
}

bool QxRoutingGraph::readEdges(QxSQLiteDatabase& database)
{
    std::unique_ptr<QxStatement> statement = prepare(database, "SELECT * FROM routingEdges");
    if (!statement)
        return false;
    // Slots start without source and target, and one that stays so fails isGraphEdge, which makes
    // later rows naming it drop out.
    mEdges.assign(size_t(mEdgeCount) + mscSpareEdges, QxRoutingGraphEdge());
    const int idColumn = statement->getColumnIndex("ID");
    const int startColumn = statement->getColumnIndex("startNodeID");
    const int endColumn = statement->getColumnIndex("endNodeID");
    const int lengthColumn = statement->getColumnIndex("length");
    QxLogger logger(2);
    while (statement->step()) {
        const int64_t id = readID(*statement, idColumn, 0);
        const int64_t start = readID(*statement, startColumn, 0);
        const int64_t end = readID(*statement, endColumn, 0);
        float length = 0.0f;
        statement->getFloat(lengthColumn, length, 0.0f);
        if (id < 0 || id >= int64_t(mEdgeCount)) {
            QxLogStream message = logger.log(2);
            message << "Edge ID greater than number of edges: " << id << " max: " << mEdgeCount;
            message.flush();
            return false;
        }
        if (start < 0 || end < 0 || start > mLargestNodeID || end > mLargestNodeID) {
            QxLogStream message = logger.log(2);
            message << "Edge contains out of bound nodes " << start << "/" << end << " max ID: " << mLargestNodeID;
            message.flush();
            return false;
        }
        // A NaN or infinite length ends the load, whereas a finite negative one costs only its own
        // row. Negative infinity is caught here, before the sign test.
        if (std::isnan(length) || std::isinf(length))
            return refuse("edge " + std::to_string(id) + " has a length that is not a finite number");
        if (!(length >= 0.0f)) {
            QxLogStream message = logger.log(2);
            message << "Edge " << id << " has negative length (skipping) " << length;
            message.flush();
            continue;
        }
        QxRoutingGraphEdge& edge = mEdges[size_t(id)];
        edge = QxRoutingGraphEdge();
        edge.mID = int32_t(id);
        edge.mSource = uint32_t(start);
        edge.mTarget = uint32_t(end);
        edge.mLength = length;
        if (mNodes[edge.mSource].mVirtual)
            mTouchingEdges[edge.mSource].push_back(edge.mID);
        else if (mNodes[edge.mTarget].mVirtual)
            mTouchingEdges[edge.mTarget].push_back(edge.mID);
    }
    return true;
}

void QxRoutingGraph::readEdgeAttributes(QxSQLiteDatabase& database)
{
    std::unique_ptr<QxStatement> statement = prepare(database, "SELECT * FROM routingEdgeAttributes;");
    if (!statement)
        return;
    const int edgeColumn = statement->getColumnIndex("edgeID");
    const int attributeColumn = statement->getColumnIndex("attributeID");
    while (statement->step()) {
        bool edgeRead = false;
        // As for nodes, the flag keeps an unreadable ID from counting as edge 0. The attributes
        // form a set, so a repeated row changes nothing.
        const int64_t id = readID(*statement, edgeColumn, 0, &edgeRead);
        int32_t attribute = 0;
        if (edgeRead && statement->getInt(attributeColumn, attribute, 0) && isGraphEdge(id))
            mEdges[size_t(id)].mAttributeIDs.insert(attribute);
    }
}

// Turns each row into one entry in the outgoing list of the edge's source node. An edge open to
// two modalities gives two entries; an edge without a row gives none and so cannot be followed
// through these lists.
bool QxRoutingGraph::readEdgeModalities(QxSQLiteDatabase& database)
{
    std::unique_ptr<QxStatement> statement = prepare(database, "SELECT * FROM routingEdgeModalities;");
    // Without this table the load still succeeds, but with empty outgoing lists.
    if (!statement)
        return true;
    const int edgeColumn = statement->getColumnIndex("edgeID");
    const int modalityColumn = statement->getColumnIndex("modalityID");
    const int timeColumn = statement->getColumnIndex("time");
    while (statement->step()) {
        const int64_t id = readID(*statement, edgeColumn, 0);
        QxRoutingAdjacency entry;
        statement->getInt(modalityColumn, entry.mModalityID, 0);
        statement->getFloat(timeColumn, entry.mTime, 0.0f);
        // Rows of unknown or left-out edges are dropped before the time is checked, so a bad time
        // on such a row does not end the load.
        if (!isGraphEdge(id))
            continue;
        if (!std::isfinite(entry.mTime))
            return refuse("the use of edge " + std::to_string(id) + " has a time that is not a finite number");
        const QxRoutingGraphEdge& edge = mEdges[size_t(id)];
        entry.mEdge = uint32_t(id);
        entry.mTarget = edge.mTarget;
        entry.mLength = edge.mLength;
        // Listed at the source only: travel the other way needs an edge row of its own.
        mNodes[edge.mSource].mOutgoing.push_back(entry);
        // Uses of length 10 in time 5 and length 12 in time 4 give 2 and 3, and 3 is kept. A time
        // of 0 is left out because the division would give infinity, or NaN for a length of 0.
        if (entry.mTime != 0.0f)
            mSpeedFactor = std::max(mSpeedFactor, edge.mLength / entry.mTime);
    }
    return true;
}

void QxRoutingGraph::readPlaceNodes(QxSQLiteDatabase& database)
{
    std::unique_ptr<QxStatement> statement = prepare(database, "SELECT * FROM poiRoutingNodes;");
    if (!statement)
        return;
    const int placeColumn = statement->getColumnIndex("poiID");
    const int nodeColumn = statement->getColumnIndex("routingNodeID");
    while (statement->step()) {
        std::string place;
        bool nodeRead = false;
        if (!statement->getText(placeColumn, place, ""))
            continue;
        const int64_t id = readID(*statement, nodeColumn, 0, &nodeRead);
        if (!nodeRead || !isGraphNode(id))
            continue;
        // A place with one virtual node and three access nodes gets one entry in the first table
        // and three in the second. A node with both flags counts as virtual, and one with neither
        // is ignored.
        if (mNodes[size_t(id)].mVirtual)
            mPlaceNodes[place] = uint32_t(id);
        else if (mNodes[size_t(id)].mAccess)
            mAccessPlaces[uint32_t(id)] = place;
    }
}
