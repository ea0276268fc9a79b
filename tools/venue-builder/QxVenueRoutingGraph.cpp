#include "QxVenueRoutingGraph.h"

#include "QxVenueDatabaseWriter.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace {

using Point = QxVenueDescription::Point;

const char* const kModalityNames[QxVenueRoutingGraph::eModalityCount] = {"walk", "escalator", "lift"};
const char* const kAttributeNames[QxVenueRoutingGraph::eAttributeCount] = {"virtual",  "access",    "intersection",
                                                                           "stairway", "escalator", "lift"};

double cross(double ax, double ay, double bx, double by)
{
    return ax * by - ay * bx;
}

uint64_t cellKey(int64_t x, int64_t y)
{
    return (uint64_t(uint32_t(int32_t(x))) << 32) | uint64_t(uint32_t(int32_t(y)));
}

struct PairHash
{
    size_t operator()(const std::pair<int64_t, int64_t>& p) const
    {
        return std::hash<uint64_t>()(uint64_t(p.first) * 0x9e3779b97f4a7c15ull ^ uint64_t(p.second));
    }
};

// Segments of one floor bucketed by the square cells they reach, for the searches of crossings and of the
// nearest segment, which would otherwise compare everything with everything on a large floor.
class SegmentGrid
{
public:
    SegmentGrid(const std::vector<std::pair<Point, Point>>& segments) : mSegments(segments)
    {
        if (segments.empty())
            return;
        double minX = segments[0].first.mX, minY = segments[0].first.mY, maxX = minX, maxY = minY;
        for (const auto& [a, b] : segments)
            for (const Point& p : {a, b}) {
                minX = std::min(minX, p.mX), minY = std::min(minY, p.mY);
                maxX = std::max(maxX, p.mX), maxY = std::max(maxY, p.mY);
            }
        const double width = std::max(maxX - minX, maxY - minY);
        // About two segments a cell where they spread evenly, yet never so many cells that a long line
        // fills thousands of them.
        mCell =
            std::max({1.0, 2.0 * std::sqrt(std::max(1.0, (maxX - minX) * (maxY - minY)) / double(segments.size())),
                      width / 1024.0});
        mMinCell = {cellOf(minX), cellOf(minY)};
        mMaxCell = {cellOf(maxX), cellOf(maxY)};
        for (uint32_t i = 0; i < segments.size(); ++i) {
            const auto& [a, b] = segments[i];
            for (int64_t x = cellOf(std::min(a.mX, b.mX)); x <= cellOf(std::max(a.mX, b.mX)); ++x)
                for (int64_t y = cellOf(std::min(a.mY, b.mY)); y <= cellOf(std::max(a.mY, b.mY)); ++y)
                    mCells[cellKey(x, y)].push_back(i);
        }
    }

    // Every pair of segments that share a cell, some more than once.
    template <typename Visit> void forEachNearbyPair(Visit visit) const
    {
        // In the order of the cells' keys, for the same nodes from the same description.
        std::vector<uint64_t> keys;
        keys.reserve(mCells.size());
        for (const auto& cell : mCells)
            keys.push_back(cell.first);
        std::sort(keys.begin(), keys.end());
        for (uint64_t key : keys) {
            const std::vector<uint32_t>& inCell = mCells.at(key);
            for (size_t i = 0; i < inCell.size(); ++i)
                for (size_t j = i + 1; j < inCell.size(); ++j)
                    visit(inCell[i], inCell[j]);
        }
    }

    // Every segment in a cell the box reaches, some more than once.
    template <typename Visit>
    void forEachInBox(double minX, double minY, double maxX, double maxY, Visit visit) const
    {
        if (mSegments.empty())
            return;
        const int64_t x0 = std::max(cellOf(minX), mMinCell.first), x1 = std::min(cellOf(maxX), mMaxCell.first);
        const int64_t y0 = std::max(cellOf(minY), mMinCell.second), y1 = std::min(cellOf(maxY), mMaxCell.second);
        for (int64_t x = x0; x <= x1; ++x)
            for (int64_t y = y0; y <= y1; ++y) {
                const auto cell = mCells.find(cellKey(x, y));
                if (cell != mCells.end())
                    for (uint32_t i : cell->second)
                        visit(i);
            }
    }

    // The segment nearest to p (the first of equally near ones) and the fraction of the way along it where
    // its nearest point lies. False without segments.
    bool findNearest(const Point& p, uint32_t& segment, double& t, double& distance) const
    {
        if (mSegments.empty())
            return false;
        const int64_t cx = cellOf(p.mX), cy = cellOf(p.mY);
        const int64_t reach = std::max({std::abs(cx - mMinCell.first), std::abs(cx - mMaxCell.first),
                                        std::abs(cy - mMinCell.second), std::abs(cy - mMaxCell.second)});
        bool found = false;
        distance = std::numeric_limits<double>::infinity();
        for (int64_t ring = 0; ring <= reach; ++ring) {
            for (int64_t x = cx - ring; x <= cx + ring; ++x) {
                const int64_t step = (x == cx - ring || x == cx + ring) ? 1 : 2 * ring;
                for (int64_t y = cy - ring; y <= cy + ring; y += std::max<int64_t>(step, 1)) {
                    const auto cell = mCells.find(cellKey(x, y));
                    if (cell == mCells.end())
                        continue;
                    for (uint32_t i : cell->second) {
                        double along = 0.0;
                        const double d = distanceTo(p, i, along);
                        if (d < distance || (d == distance && i < segment)) {
                            distance = d, segment = i, t = along;
                            found = true;
                        }
                    }
                }
            }
            // Cells beyond this ring lie at least `ring` cells away.
            if (found && distance <= double(ring) * mCell)
                break;
        }
        return found;
    }

    double distanceTo(const Point& p, uint32_t i, double& t) const
    {
        const auto& [a, b] = mSegments[i];
        const double dx = b.mX - a.mX, dy = b.mY - a.mY;
        const double squared = dx * dx + dy * dy;
        t = squared > 0.0 ? std::clamp(((p.mX - a.mX) * dx + (p.mY - a.mY) * dy) / squared, 0.0, 1.0) : 0.0;
        return std::hypot(a.mX + t * dx - p.mX, a.mY + t * dy - p.mY);
    }

private:
    int64_t cellOf(double v) const { return int64_t(std::floor(v / mCell)); }

    const std::vector<std::pair<Point, Point>>& mSegments;
    double mCell = 1.0;
    std::pair<int64_t, int64_t> mMinCell, mMaxCell;
    std::unordered_map<uint64_t, std::vector<uint32_t>> mCells;
};

using Room = QxVenueDescription::Room;

// Each ring's edges, the closing one included.
template <typename Visit> void forEachEdge(const QxVenueDescription::Polygon& polygon, Visit visit)
{
    for (const std::vector<Point>& ring : polygon.mRings)
        for (size_t i = 0; i < ring.size(); ++i)
            visit(ring[i], ring[(i + 1) % ring.size()]);
}

// Even-odd over every ring, so that a hole is outside.
bool contains(const QxVenueDescription::Polygon& polygon, const Point& p)
{
    bool inside = false;
    forEachEdge(polygon, [&](const Point& a, const Point& b) {
        if ((a.mY > p.mY) != (b.mY > p.mY) && p.mX < a.mX + (p.mY - a.mY) * (b.mX - a.mX) / (b.mY - a.mY))
            inside = !inside;
    });
    return inside;
}

bool boxesMeet(const QxVenueDescription::Rect& a, const QxVenueDescription::Rect& b, double margin)
{
    return a.mMinX - margin <= b.mMaxX && b.mMinX - margin <= a.mMaxX && a.mMinY - margin <= b.mMaxY &&
           b.mMinY - margin <= a.mMaxY;
}

double pointToSegment(const Point& p, const Point& a, const Point& b)
{
    const double dx = b.mX - a.mX, dy = b.mY - a.mY;
    const double squared = dx * dx + dy * dy;
    const double t =
        squared > 0.0 ? std::clamp(((p.mX - a.mX) * dx + (p.mY - a.mY) * dy) / squared, 0.0, 1.0) : 0.0;
    return std::hypot(a.mX + t * dx - p.mX, a.mY + t * dy - p.mY);
}

// Where segment ab crosses segment cd, each passing strictly from one side of the other to its other side:
// a walk that only touches a wall or runs along its face does not cross it.
bool crossing(const Point& a, const Point& b, const Point& c, const Point& d, Point& at)
{
    const double rx = b.mX - a.mX, ry = b.mY - a.mY, sx = d.mX - c.mX, sy = d.mY - c.mY;
    const double c1 = cross(rx, ry, c.mX - a.mX, c.mY - a.mY), c2 = cross(rx, ry, d.mX - a.mX, d.mY - a.mY);
    const double c3 = cross(sx, sy, a.mX - c.mX, a.mY - c.mY), c4 = cross(sx, sy, b.mX - c.mX, b.mY - c.mY);
    if (!((c1 < 0.0 && c2 > 0.0) || (c1 > 0.0 && c2 < 0.0)) || !((c3 < 0.0 && c4 > 0.0) || (c3 > 0.0 && c4 < 0.0)))
        return false;
    const double t = c3 / (c3 - c4);
    at = {a.mX + t * rx, a.mY + t * ry};
    return true;
}

// A door opens the room it crosses: an edge of the door comes within this many metres of the room's outline
// (drawn to a wall's middle or to its face, the door across the wall's thickness).
constexpr double kDoorReach = 0.1;

bool opensInto(const Room& door, const Room& room)
{
    if (!boxesMeet(door.mRect, room.mRect, kDoorReach))
        return false;
    bool opens = false;
    forEachEdge(door.mPolygon, [&](const Point& a, const Point& b) {
        forEachEdge(room.mPolygon, [&](const Point& c, const Point& d) {
            Point at;
            opens = opens || crossing(a, b, c, d, at) || pointToSegment(a, c, d) <= kDoorReach ||
                    pointToSegment(b, c, d) <= kDoorReach || pointToSegment(c, a, b) <= kDoorReach ||
                    pointToSegment(d, a, b) <= kDoorReach;
        });
    });
    return opens;
}

// The walls of a floor (areas of kind "wall"), asked whether a straight walk between two points goes
// through one. The walk may pass where a door (an area of kind "door") lies: doors are cut out of walls.
class WallIndex
{
public:
    explicit WallIndex(const QxVenueDescription::Floor& floor)
    {
        for (const Room& area : floor.mRooms) {
            if (area.mKind == QxVenueDescription::eWall)
                forEachEdge(area.mPolygon, [&](const Point& a, const Point& b) { mEdges.emplace_back(a, b); });
            else if (area.mKind == QxVenueDescription::eDoor)
                mDoors.push_back(&area);
        }
        if (!mEdges.empty())
            mGrid = std::make_unique<SegmentGrid>(mEdges);
    }

    bool blocks(const Point& a, const Point& b) const
    {
        if (!mGrid)
            return false;
        bool blocked = false;
        mGrid->forEachInBox(std::min(a.mX, b.mX), std::min(a.mY, b.mY), std::max(a.mX, b.mX), std::max(a.mY, b.mY),
                            [&](uint32_t i) {
                                Point at;
                                blocked = blocked ||
                                          (crossing(a, b, mEdges[i].first, mEdges[i].second, at) && !inDoor(at));
                            });
        return blocked;
    }

    const std::vector<const Room*>& getDoors() const { return mDoors; }

private:
    bool inDoor(const Point& p) const
    {
        for (const Room* door : mDoors) {
            const QxVenueDescription::Rect& box = door->mRect;
            if (p.mX >= box.mMinX && p.mX <= box.mMaxX && p.mY >= box.mMinY && p.mY <= box.mMaxY &&
                contains(door->mPolygon, p))
                return true;
        }
        return false;
    }

    std::vector<std::pair<Point, Point>> mEdges;
    std::vector<const Room*> mDoors;
    std::unique_ptr<SegmentGrid> mGrid;
};

// Builds the graph floor by floor into the graph's lists.
class Builder
{
public:
    explicit Builder(QxVenueRoutingGraph& graph) : mGraph(graph) {}

    // Appends to `stopNodes`, per connector stop of this floor (in `stops`), the node the connector leaves
    // from; nothing on a floor without footpaths.
    void buildFloor(size_t floorIndex, const QxVenueDescription::Floor& floor,
                    const std::vector<Point>& placePoints,
                    const std::vector<const QxVenueDescription::Stop*>& stops,
                    const std::vector<QxVenueDescription::ConnectorKind>& stopKinds,
                    std::vector<uint32_t>& stopNodes)
    {
        mFloor = floorIndex;
        mZ = floor.mElevation;
        mMerged.clear();
        std::vector<std::pair<Point, Point>> lines;
        for (const std::vector<Point>& path : floor.mPaths)
            for (size_t i = 1; i < path.size(); ++i)
                lines.emplace_back(path[i - 1], path[i]);
        if (lines.empty())
            return;
        const std::vector<std::pair<uint32_t, uint32_t>> pieces = cutLines(lines);
        markIntersections(pieces);

        // Places and stops cut the pieces where they are joined to them.
        std::vector<std::pair<Point, Point>> pieceLines;
        pieceLines.reserve(pieces.size());
        for (const auto& [a, b] : pieces)
            pieceLines.emplace_back(pointOf(a), pointOf(b));
        const SegmentGrid grid(pieceLines);
        std::vector<std::vector<std::pair<double, uint32_t>>> cuts(pieces.size());
        std::vector<std::pair<uint32_t, uint32_t>> links;
        // The node at the footpaths' nearest point to p (one of the footpaths' own there), and its distance.
        const auto join = [&](const Point& p) {
            uint32_t piece = 0;
            double t = 0.0, distance = 0.0;
            const bool found = grid.findNearest(p, piece, t, distance);
            assert(found);
            (void)found;
            const Point& a = pieceLines[piece].first;
            const Point& b = pieceLines[piece].second;
            const double length = std::hypot(b.mX - a.mX, b.mY - a.mY);
            if (t * length <= QxVenueRoutingGraph::mscMergeDistance)
                return std::make_pair(pieces[piece].first, distance);
            if ((1.0 - t) * length <= QxVenueRoutingGraph::mscMergeDistance)
                return std::make_pair(pieces[piece].second, distance);
            const uint32_t foot = addNode({a.mX + t * (b.mX - a.mX), a.mY + t * (b.mY - a.mY)});
            cuts[piece].emplace_back(t, foot);
            return std::make_pair(foot, distance);
        };
        const auto footOf = [&](uint32_t piece, double t) {
            const Point& a = pieceLines[piece].first;
            const Point& b = pieceLines[piece].second;
            return Point{a.mX + t * (b.mX - a.mX), a.mY + t * (b.mY - a.mY)};
        };
        // The footpaths' nearest point to p that a straight walk from p reaches without going through a
        // wall; false, with the nearest point, when walls hide every one.
        const WallIndex walls(floor);
        const auto findReachable = [&](const Point& p, uint32_t& piece, double& t) {
            double distance = 0.0;
            grid.findNearest(p, piece, t, distance);
            if (!walls.blocks(p, footOf(piece, t)))
                return true;
            // Nearest first: each piece's nearest point, and its ends and points a metre apart between them,
            // for the part of a footpath that shows through an opening.
            std::vector<std::tuple<double, uint32_t, double>> candidates;
            for (uint32_t i = 0; i < pieceLines.size(); ++i) {
                double along = 0.0;
                candidates.emplace_back(grid.distanceTo(p, i, along), i, along);
                const Point& a = pieceLines[i].first;
                const Point& b = pieceLines[i].second;
                const int steps = int(std::clamp(std::ceil(std::hypot(b.mX - a.mX, b.mY - a.mY)), 1.0, 1000.0));
                for (int k = 0; k <= steps; ++k) {
                    const Point q = footOf(i, double(k) / steps);
                    candidates.emplace_back(std::hypot(q.mX - p.mX, q.mY - p.mY), i, double(k) / steps);
                }
            }
            std::sort(candidates.begin(), candidates.end());
            for (const auto& [d, i, along] : candidates) {
                if (!walls.blocks(p, footOf(i, along))) {
                    piece = i, t = along;
                    return true;
                }
            }
            return false;
        };
        // A place is walked to from its point: "virtual" node V there, an ordinary node R there for each way
        // out (V's edges count for no length, R's do), R to the room's door when it has one, and on to the
        // footpaths' "access" node. Each way has its own R, so that no route passes through the room.
        std::vector<uint32_t> placeNodes(floor.mRooms.size(), 0);
        const auto wayOut = [&](size_t r, uint32_t place) {
            const uint32_t inside = addNode(placePoints[r]);
            links.emplace_back(place, inside);
            return inside;
        };
        const auto linkAccess = [&](const std::string& id, uint32_t access) {
            mGraph.mNodes[access].mAccess = true;
            mGraph.mPlaceLinks.push_back({id, access});
        };
        const auto joinAccess = [&](const std::string& id, const Point& from, uint32_t node) {
            uint32_t piece = 0;
            double t = 0.0;
            if (!findReachable(from, piece, t) &&
                (mGraph.mPlacesLinkedThroughWalls.empty() || mGraph.mPlacesLinkedThroughWalls.back() != id))
                mGraph.mPlacesLinkedThroughWalls.push_back(id);
            const uint32_t foot = addNode(footOf(piece, t));
            cuts[piece].emplace_back(t, foot);
            links.emplace_back(node, foot);
            linkAccess(id, foot);
        };
        const std::vector<std::string> ids = QxVenueDatabaseWriter::makePlaceIds(floor);
        for (size_t r = 0; r < floor.mRooms.size(); ++r) {
            const Room& room = floor.mRooms[r];
            if (!room.isPlace())
                continue;
            const uint32_t place = addNode(placePoints[r]);
            placeNodes[r] = place;
            mGraph.mNodes[place].mVirtual = true;
            const std::string& id = ids[r];
            mGraph.mPlaceLinks.push_back({id, place});
            bool doors = false;
            for (const Room* door : walls.getDoors()) {
                if (!opensInto(*door, room))
                    continue;
                doors = true;
                const Point at{(door->mRect.mMinX + door->mRect.mMaxX) * 0.5,
                               (door->mRect.mMinY + door->mRect.mMaxY) * 0.5};
                const uint32_t doorway = addNode(at);
                links.emplace_back(wayOut(r, place), doorway);
                joinAccess(id, at, doorway);
            }
            if (!doors)
                joinAccess(id, placePoints[r], wayOut(r, place));
        }
        const size_t firstStop = stopNodes.size();
        for (size_t s = 0; s < stops.size(); ++s) {
            const Point& at = stops[s]->mPoint;
            // Landings at one point are one landing (stairs drawn flight by flight meet there): a climb goes
            // on from flight to flight without a walk to the footpath and back.
            const auto same = std::find_if(stops.begin(), stops.begin() + long(s), [&](const auto* other) {
                return std::hypot(other->mPoint.mX - at.mX, other->mPoint.mY - at.mY) <=
                       QxVenueRoutingGraph::mscMergeDistance;
            });
            if (same != stops.begin() + long(s)) {
                stopNodes.push_back(stopNodes[firstStop + size_t(same - stops.begin())]);
                continue;
            }
            const auto [foot, distance] = join(at);
            uint32_t node = foot;
            if (distance > QxVenueRoutingGraph::mscMergeDistance) {
                node = addNode(at);
                links.emplace_back(node, foot);
            }
            stopNodes.push_back(node);
        }
        // Stairs and lifts are also reached at the landings of their kind inside them, which names the flight
        // or the lift a route takes after the place.
        for (size_t r = 0; r < floor.mRooms.size(); ++r) {
            const Room& room = floor.mRooms[r];
            const QxVenueDescription::ConnectorKind kind = room.mKind == QxVenueDescription::eStairs
                                                               ? QxVenueDescription::eConnectorStairs
                                                               : QxVenueDescription::eConnectorLift;
            if (!room.isPlace() ||
                (room.mKind != QxVenueDescription::eStairs && room.mKind != QxVenueDescription::eLift))
                continue;
            std::vector<uint32_t> landings;
            for (size_t s = 0; s < stops.size(); ++s) {
                const Point& at = stops[s]->mPoint;
                const uint32_t landing = stopNodes[firstStop + s];
                if (stopKinds[s] != kind || at.mX < room.mRect.mMinX || at.mX > room.mRect.mMaxX ||
                    at.mY < room.mRect.mMinY || at.mY > room.mRect.mMaxY || !contains(room.mPolygon, at) ||
                    std::find(landings.begin(), landings.end(), landing) != landings.end())
                    continue;
                landings.push_back(landing);
                links.emplace_back(wayOut(r, placeNodes[r]), landing);
                linkAccess(ids[r], landing);
            }
        }

        for (size_t i = 0; i < pieces.size(); ++i) {
            std::stable_sort(cuts[i].begin(), cuts[i].end(),
                             [](const auto& x, const auto& y) { return x.first < y.first; });
            uint32_t from = pieces[i].first;
            for (const auto& cut : cuts[i]) {
                addBothWays(from, cut.second, QxVenueRoutingGraph::eWalk, QxVenueRoutingGraph::eNoAttribute);
                from = cut.second;
            }
            addBothWays(from, pieces[i].second, QxVenueRoutingGraph::eWalk, QxVenueRoutingGraph::eNoAttribute);
        }
        for (const auto& [a, b] : links)
            addBothWays(a, b, QxVenueRoutingGraph::eWalk, QxVenueRoutingGraph::eNoAttribute);
    }

    void addEdge(uint32_t start, uint32_t end, QxVenueRoutingGraph::Modality modality,
                 QxVenueRoutingGraph::Attribute attribute)
    {
        const QxVenueRoutingGraph::Node& a = mGraph.mNodes[start];
        const QxVenueRoutingGraph::Node& b = mGraph.mNodes[end];
        QxVenueRoutingGraph::Edge edge;
        edge.mStart = start;
        edge.mEnd = end;
        edge.mLength = std::sqrt((b.mX - a.mX) * (b.mX - a.mX) + (b.mY - a.mY) * (b.mY - a.mY) +
                                 (b.mZ - a.mZ) * (b.mZ - a.mZ));
        edge.mModality = modality;
        edge.mAttribute = attribute;
        switch (modality) {
        case QxVenueRoutingGraph::eWalk:
            edge.mTime = edge.mLength / (attribute == QxVenueRoutingGraph::eStairwayEdge
                                             ? QxVenueRoutingGraph::mscStairsSpeed
                                             : QxVenueRoutingGraph::mscWalkSpeed);
            break;
        case QxVenueRoutingGraph::eEscalator:
            edge.mTime = edge.mLength / QxVenueRoutingGraph::mscEscalatorSpeed;
            break;
        default:
            edge.mTime = QxVenueRoutingGraph::mscLiftWait + edge.mLength / QxVenueRoutingGraph::mscLiftSpeed;
            break;
        }
        mGraph.mEdges.push_back(edge);
    }

    void addBothWays(uint32_t a, uint32_t b, QxVenueRoutingGraph::Modality modality,
                     QxVenueRoutingGraph::Attribute attribute)
    {
        addEdge(a, b, modality, attribute);
        addEdge(b, a, modality, attribute);
    }

private:
    Point pointOf(uint32_t node) const { return {mGraph.mNodes[node].mX, mGraph.mNodes[node].mY}; }

    uint32_t addNode(const Point& p)
    {
        QxVenueRoutingGraph::Node node;
        node.mX = p.mX;
        node.mY = p.mY;
        node.mZ = mZ;
        node.mFloor = mFloor;
        mGraph.mNodes.push_back(node);
        return uint32_t(mGraph.mNodes.size() - 1);
    }

    // The node at p: one already made within the merge distance, else a new one.
    uint32_t mergeNode(const Point& p)
    {
        const double tolerance = QxVenueRoutingGraph::mscMergeDistance;
        const int64_t qx = std::llround(p.mX / tolerance), qy = std::llround(p.mY / tolerance);
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy) {
                const auto found = mMerged.find({qx + dx, qy + dy});
                if (found != mMerged.end() && std::hypot(mGraph.mNodes[found->second].mX - p.mX,
                                                         mGraph.mNodes[found->second].mY - p.mY) <= tolerance)
                    return found->second;
            }
        const uint32_t node = addNode(p);
        mMerged.emplace(std::make_pair(qx, qy), node);
        return node;
    }

    // The lines cut where they cross or touch one another, as pieces between nodes, each once.
    std::vector<std::pair<uint32_t, uint32_t>> cutLines(const std::vector<std::pair<Point, Point>>& lines)
    {
        const double tolerance = QxVenueRoutingGraph::mscMergeDistance;
        std::vector<std::vector<std::pair<double, uint32_t>>> cuts(lines.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            cuts[i].emplace_back(0.0, mergeNode(lines[i].first));
            cuts[i].emplace_back(1.0, mergeNode(lines[i].second));
        }
        const SegmentGrid grid(lines);
        grid.forEachNearbyPair([&](uint32_t i, uint32_t j) {
            const Point& p = lines[i].first;
            const Point& q = lines[j].first;
            const double rx = lines[i].second.mX - p.mX, ry = lines[i].second.mY - p.mY;
            const double sx = lines[j].second.mX - q.mX, sy = lines[j].second.mY - q.mY;
            const double lr = std::hypot(rx, ry), ls = std::hypot(sx, sy);
            const double qpx = q.mX - p.mX, qpy = q.mY - p.mY;
            const double denominator = cross(rx, ry, sx, sy);
            if (std::abs(denominator) > 1e-9 * lr * ls) {
                const double t = cross(qpx, qpy, sx, sy) / denominator;
                const double u = cross(qpx, qpy, rx, ry) / denominator;
                const double et = tolerance / lr, eu = tolerance / ls;
                if (t < -et || t > 1.0 + et || u < -eu || u > 1.0 + eu)
                    return;
                const double tc = std::clamp(t, 0.0, 1.0);
                const uint32_t node = mergeNode({p.mX + tc * rx, p.mY + tc * ry});
                cuts[i].emplace_back(tc, node);
                cuts[j].emplace_back(std::clamp(u, 0.0, 1.0), node);
                return;
            }
            // Parallel: only lines on one another meet, where each one's ends lie on the other.
            if (std::abs(cross(qpx, qpy, rx, ry)) / lr > tolerance)
                return;
            const auto onto = [&](size_t target, const Point& e) {
                const Point& a = lines[target].first;
                const double dx = lines[target].second.mX - a.mX, dy = lines[target].second.mY - a.mY;
                const double t = ((e.mX - a.mX) * dx + (e.mY - a.mY) * dy) / (dx * dx + dy * dy);
                if (t > 0.0 && t < 1.0)
                    cuts[target].emplace_back(t, mergeNode(e));
            };
            onto(i, lines[j].first);
            onto(i, lines[j].second);
            onto(j, lines[i].first);
            onto(j, lines[i].second);
        });

        std::vector<std::pair<uint32_t, uint32_t>> pieces;
        std::unordered_set<uint64_t> seen;
        for (auto& lineCuts : cuts) {
            std::sort(lineCuts.begin(), lineCuts.end());
            for (size_t k = 1; k < lineCuts.size(); ++k) {
                const uint32_t a = lineCuts[k - 1].second, b = lineCuts[k].second;
                if (a != b && seen.insert((uint64_t(std::min(a, b)) << 32) | std::max(a, b)).second)
                    pieces.emplace_back(a, b);
            }
        }
        return pieces;
    }

    void markIntersections(const std::vector<std::pair<uint32_t, uint32_t>>& pieces)
    {
        std::unordered_map<uint32_t, unsigned> degree;
        for (const auto& [a, b] : pieces) {
            ++degree[a];
            ++degree[b];
        }
        for (const auto& [node, count] : degree)
            if (count >= 3)
                mGraph.mNodes[node].mIntersection = true;
    }

    QxVenueRoutingGraph& mGraph;
    size_t mFloor = 0;
    double mZ = 0.0;
    std::unordered_map<std::pair<int64_t, int64_t>, uint32_t, PairHash> mMerged;
};

} // namespace

const char* QxVenueRoutingGraph::getModalityName(Modality modality)
{
    return modality >= 0 && modality < eModalityCount ? kModalityNames[modality] : "";
}

const char* QxVenueRoutingGraph::getAttributeName(Attribute attribute)
{
    return attribute >= 0 && attribute < eAttributeCount ? kAttributeNames[attribute] : "";
}

void QxVenueRoutingGraph::build(const QxVenueDescription& venue,
                                const std::vector<std::vector<QxVenueDescription::Point>>& placePoints)
{
    mNodes.clear();
    mEdges.clear();
    mPlaceLinks.clear();
    mPlacesLinkedThroughWalls.clear();
    mTransitionIds.clear();
    const std::vector<const QxVenueDescription::Floor*> floors = venue.getFloors();
    assert(placePoints.size() == floors.size());
    // Each connector stop's node, by connector and stop.
    std::vector<std::vector<uint32_t>> connectorNodes(venue.mConnectors.size());
    for (size_t c = 0; c < venue.mConnectors.size(); ++c)
        connectorNodes[c].assign(venue.mConnectors[c].mStops.size(), 0);
    Builder builder(*this);
    for (size_t f = 0; f < floors.size(); ++f) {
        std::vector<const QxVenueDescription::Stop*> stops;
        std::vector<QxVenueDescription::ConnectorKind> kinds;
        std::vector<std::pair<size_t, size_t>> where;
        for (size_t c = 0; c < venue.mConnectors.size(); ++c)
            for (size_t s = 0; s < venue.mConnectors[c].mStops.size(); ++s)
                if (venue.mConnectors[c].mStops[s].mFloor == f) {
                    stops.push_back(&venue.mConnectors[c].mStops[s]);
                    kinds.push_back(venue.mConnectors[c].mKind);
                    where.emplace_back(c, s);
                }
        std::vector<uint32_t> nodes;
        builder.buildFloor(f, *floors[f], placePoints[f], stops, kinds, nodes);
        // A stop's floor has footpaths (the description checks it), so every stop has its node.
        assert(nodes.size() == stops.size() || floors[f]->mPaths.empty());
        for (size_t i = 0; i < nodes.size(); ++i)
            connectorNodes[where[i].first][where[i].second] = nodes[i];
    }
    for (size_t c = 0; c < venue.mConnectors.size(); ++c) {
        const QxVenueDescription::Connector& connector = venue.mConnectors[c];
        const std::vector<uint32_t>& nodes = connectorNodes[c];
        const size_t firstEdge = mEdges.size();
        for (size_t s = 1; s < nodes.size(); ++s) {
            switch (connector.mKind) {
            case QxVenueDescription::eConnectorStairs:
                builder.addBothWays(nodes[s - 1], nodes[s], eWalk, eStairwayEdge);
                break;
            case QxVenueDescription::eConnectorEscalator:
                builder.addEdge(nodes[s - 1], nodes[s], eEscalator, eEscalatorEdge);
                break;
            case QxVenueDescription::eConnectorPassage:
                builder.addBothWays(nodes[s - 1], nodes[s], eWalk, eNoAttribute);
                break;
            default:
                for (size_t other = 0; other < s; ++other)
                    builder.addBothWays(nodes[other], nodes[s], eLift, eLiftEdge);
                break;
            }
        }
        if (!connector.mId.empty()) {
            auto named = std::find(mTransitionIds.begin(), mTransitionIds.end(), connector.mId);
            if (named == mTransitionIds.end())
                named = mTransitionIds.insert(named, connector.mId);
            for (size_t e = firstEdge; e < mEdges.size(); ++e)
                mEdges[e].mTransitionId = int32_t(named - mTransitionIds.begin());
        }
    }
}
