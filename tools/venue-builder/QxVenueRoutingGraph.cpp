#include "QxVenueRoutingGraph.h"

#include "QxVenueDatabaseWriter.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace {

using Point = QxVenueDescription::Point;

const char* const kModalityNames[QxVenueRoutingGraph::eModalityCount] = {"walk", "escalator", "lift"};
const char* const kAttributeNames[QxVenueRoutingGraph::eAttributeCount] = {"virtual", "access",    "intersection",
                                                                           "stairs",  "escalator", "lift"};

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

private:
    int64_t cellOf(double v) const { return int64_t(std::floor(v / mCell)); }

    double distanceTo(const Point& p, uint32_t i, double& t) const
    {
        const auto& [a, b] = mSegments[i];
        const double dx = b.mX - a.mX, dy = b.mY - a.mY;
        const double squared = dx * dx + dy * dy;
        t = squared > 0.0 ? std::clamp(((p.mX - a.mX) * dx + (p.mY - a.mY) * dy) / squared, 0.0, 1.0) : 0.0;
        return std::hypot(a.mX + t * dx - p.mX, a.mY + t * dy - p.mY);
    }

    const std::vector<std::pair<Point, Point>>& mSegments;
    double mCell = 1.0;
    std::pair<int64_t, int64_t> mMinCell, mMaxCell;
    std::unordered_map<uint64_t, std::vector<uint32_t>> mCells;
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
                    const std::vector<const QxVenueDescription::Stop*>& stops, std::vector<uint32_t>& stopNodes)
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
        // The node at the footpaths' nearest point to p, and its distance. A place gets a node of its own
        // there, its access, even at a node of the footpaths; a stop takes a node of the footpaths there.
        const auto join = [&](const Point& p, bool own) {
            uint32_t piece = 0;
            double t = 0.0, distance = 0.0;
            const bool found = grid.findNearest(p, piece, t, distance);
            assert(found);
            (void)found;
            const Point& a = pieceLines[piece].first;
            const Point& b = pieceLines[piece].second;
            const double length = std::hypot(b.mX - a.mX, b.mY - a.mY);
            if (!own && t * length <= QxVenueRoutingGraph::mscMergeDistance)
                return std::make_pair(pieces[piece].first, distance);
            if (!own && (1.0 - t) * length <= QxVenueRoutingGraph::mscMergeDistance)
                return std::make_pair(pieces[piece].second, distance);
            const uint32_t foot = addNode({a.mX + t * (b.mX - a.mX), a.mY + t * (b.mY - a.mY)});
            cuts[piece].emplace_back(t, foot);
            return std::make_pair(foot, distance);
        };
        const std::vector<std::string> ids = QxVenueDatabaseWriter::makePlaceIds(floor);
        for (size_t r = 0; r < floor.mRooms.size(); ++r) {
            if (!floor.mRooms[r].isPlace())
                continue;
            const uint32_t place = addNode(placePoints[r]);
            const uint32_t access = join(placePoints[r], true).first;
            mGraph.mNodes[place].mVirtual = true;
            mGraph.mNodes[access].mAccess = true;
            links.emplace_back(place, access);
            mGraph.mPlaceLinks.push_back({ids[r], place});
            mGraph.mPlaceLinks.push_back({ids[r], access});
        }
        for (const QxVenueDescription::Stop* stop : stops) {
            const auto [foot, distance] = join(stop->mPoint, false);
            uint32_t node = foot;
            if (distance > QxVenueRoutingGraph::mscMergeDistance) {
                node = addNode(stop->mPoint);
                links.emplace_back(node, foot);
            }
            stopNodes.push_back(node);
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
            edge.mTime =
                edge.mLength / (attribute == QxVenueRoutingGraph::eStairsEdge ? QxVenueRoutingGraph::mscStairsSpeed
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
    const std::vector<const QxVenueDescription::Floor*> floors = venue.getFloors();
    assert(placePoints.size() == floors.size());
    // Each connector stop's node, by connector and stop.
    std::vector<std::vector<uint32_t>> connectorNodes(venue.mConnectors.size());
    for (size_t c = 0; c < venue.mConnectors.size(); ++c)
        connectorNodes[c].assign(venue.mConnectors[c].mStops.size(), 0);
    Builder builder(*this);
    for (size_t f = 0; f < floors.size(); ++f) {
        std::vector<const QxVenueDescription::Stop*> stops;
        std::vector<std::pair<size_t, size_t>> where;
        for (size_t c = 0; c < venue.mConnectors.size(); ++c)
            for (size_t s = 0; s < venue.mConnectors[c].mStops.size(); ++s)
                if (venue.mConnectors[c].mStops[s].mFloor == f) {
                    stops.push_back(&venue.mConnectors[c].mStops[s]);
                    where.emplace_back(c, s);
                }
        std::vector<uint32_t> nodes;
        builder.buildFloor(f, *floors[f], placePoints[f], stops, nodes);
        // A stop's floor has footpaths (the description checks it), so every stop has its node.
        assert(nodes.size() == stops.size() || floors[f]->mPaths.empty());
        for (size_t i = 0; i < nodes.size(); ++i)
            connectorNodes[where[i].first][where[i].second] = nodes[i];
    }
    for (size_t c = 0; c < venue.mConnectors.size(); ++c) {
        const QxVenueDescription::Connector& connector = venue.mConnectors[c];
        const std::vector<uint32_t>& nodes = connectorNodes[c];
        for (size_t s = 1; s < nodes.size(); ++s) {
            switch (connector.mKind) {
            case QxVenueDescription::eConnectorStairs:
                builder.addBothWays(nodes[s - 1], nodes[s], eWalk, eStairsEdge);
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
    }
}
