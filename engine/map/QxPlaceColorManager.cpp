/*
 * Colours places by writing into the vertex buffers of the batches that draw them. A place ID
 * leads to its shapes through a cache filled from `mapShapes`, the shapes to their batches through
 * a search of the scene, and the buffers written are refreshed together at the end. The wanted
 * colour of each shape is kept apart from the scene, so a shape whose batch is absent is coloured
 * when its part loads. A reset writes the saved colours back and then forgets the shape.
 */
#include "map/QxPlaceColorManager.h"

#include "application/QxApplicationImpl.h"
#include "application/QxEngineImpl.h"
#include "application/QxViewer.h"
#include "archivemanager/QxArchiveManager.h"
#include "layers/QxLayerTagVisitor.h"
#include "map/QxMapDatabases.h"
#include "map/QxPlaceColorDescriptor.h"
#include "map/QxVertexBufferUpdateTask.h"
#include "mapdata/QxSQLiteDatabase.h"
#include "mapdata/QxStatement.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxVertexBuffer.h"
#include "scene/QxNode.h"
#include "tiles/QxSpatialReferenceSearchVisitor.h"

#include <algorithm>
#include <cassert>
#include <list>
#include <memory>
#include <set>

namespace {

// SQLite takes at least 999 parameters in one statement; lists are asked in chunks well below that.
constexpr size_t mscPlacesPerQuery = 500;

// The unsigned 0xFFFFFFFF of the fourth number becomes -1 here. Search results are looked up by
// the same conversion, so both sides must go through this function.
QxSpatialReferenceTarget targetOf(const QxMapShapeRef& shape)
{
    return {shape.mLayerTag.getValue(), shape.mPart, shape.mElement, int32_t(shape.mExtra)};
}

// The counterpart of `targetOf` for the layer tag search, whose keys hold the tag itself instead
// of its value.
QxLayerTagVisitor::Key keyOf(const QxMapShapeRef& shape)
{
    return {shape.mLayerTag, shape.mPart, shape.mElement, int32_t(shape.mExtra)};
}

// Shapes grouped by the batch that draws them, batches in the order they first appear.
class ShapesByTarget
{
public:
    void add(const QxMapShapeRef& shape)
    {
        // Only the first shape of a batch adds to the order. Shapes drawn by batches A, B, A leave
        // the order A, B, with two shapes under A.
        auto [entry, added] = mShapes.try_emplace(targetOf(shape));
        if (added)
            mOrder.push_back(entry->first);
        entry->second.push_back(shape);
    }
    bool empty() const { return mOrder.empty(); }
    const std::list<QxSpatialReferenceTarget>& targets() const { return mOrder; }
    // Throws for a target that was never added, so pass only those from `targets()`.
    const std::vector<QxMapShapeRef>& shapesOf(const QxSpatialReferenceTarget& target) const
    {
        return mShapes.at(target);
    }

private:
    std::list<QxSpatialReferenceTarget> mOrder;
    std::map<QxSpatialReferenceTarget, std::vector<QxMapShapeRef>> mShapes;
};

// The vertex buffers an operation wrote, each handed to the renderer once at the end.
class WrittenBuffers
{
public:
    void add(QxVertexBuffer* buffer)
    {
        // Null is accepted because callers pass on directly what applying or restoring a colour
        // returned. A buffer shared by several shapes or batches is kept once.
        if (buffer && std::find(mBuffers.begin(), mBuffers.end(), buffer) == mBuffers.end())
            mBuffers.push_back(buffer);
    }
    void refresh(QxEngine::QxViewer& viewer)
    {
        for (const QxRefPtr<QxVertexBuffer>& buffer : mBuffers)
            QxVertexBufferUpdateTask::refresh(viewer, *buffer);
        mBuffers.clear();
    }

private:
    std::vector<QxRefPtr<QxVertexBuffer>> mBuffers;
};

// Null when the search found no batch for the target, which callers take as nothing to write for
// now.
QxRenderBatch* findBatch(const QxSpatialReferenceSearchVisitor::Results& results,
                         const QxSpatialReferenceTarget& target)
{
    auto found = results.find(target);
    return found != results.end() ? found->second.get() : nullptr;
}

QxRenderBatch* findBatch(const QxLayerTagVisitor::Results& results, const QxMapShapeRef& shape)
{
    auto found = results.find(keyOf(shape));
    return found != results.end() ? found->second.get() : nullptr;
}

// Writes the kept colour of every shape into its batch under `root`, saving the batch's own colours the first
// time a shape is coloured.
void applyKeptColors(std::map<QxMapShapeRef, QxAppliedPlaceColor>& appliedColors, const ShapesByTarget& byTarget,
                     QxSpatial& root, QxSpatialTagMap& tagMap, float groundAltitude, WrittenBuffers& written)
{
    // One traversal finds the batches of all the targets, however many shapes they have.
    QxSpatialReferenceSearchVisitor search(byTarget.targets(), tagMap);
    search.attach(root);
    root.accept(search);
    for (const QxSpatialReferenceTarget& target : byTarget.targets()) {
        QxRenderBatch* batch = findBatch(search.getResults(), target);
        if (!batch)
            continue;
        for (const QxMapShapeRef& shape : byTarget.shapesOf(target)) {
            // Callers pass only shapes that already have an entry, so this lookup does not add
            // one.
            QxAppliedPlaceColor& applied = appliedColors[shape];
            // The batch's colours are saved only while none are saved yet. A grey shape coloured
            // red and then blue must still have grey saved; saving again at blue would make a
            // reset bring back red.
            written.add(applied.apply(*batch, shape.mFirstVertex, shape.mLastVertex, groundAltitude,
                                      !applied.hasSavedColors()));
        }
    }
}

} // namespace

// What every operation works on: the current viewer's tag map and scene.
struct QxPlaceColorManager::Scene
{
    QxEngine::QxViewer* mViewer = nullptr;
    QxSpatialTagMap* mTagMap = nullptr;
    QxNode* mRoot = nullptr;

    // Taken afresh by each operation, as the engine or its viewer may be gone by then. The
    // application itself must exist. Check `isValid()` before using the pointers.
    static Scene current(const QxMapDatabases& databases)
    {
        Scene scene;
        QxEngine::QxEngineImpl* engine = databases.getApplication()->getEngineImpl();
        scene.mViewer = engine ? engine->getViewer() : nullptr;
        if (scene.mViewer) {
            scene.mTagMap = scene.mViewer->getTagMap();
            scene.mRoot = scene.mViewer->getSceneRoot();
        }
        return scene;
    }
    bool isValid() const { return mViewer && mTagMap && mRoot; }
};

// The table is read here only when there is a tag map, since parsing a shape may create its layer
// tag. Otherwise the cache starts empty and is filled by the operations that take several places.
QxPlaceColorManager::QxPlaceColorManager(QxMapDatabases* databases, QxEngine::QxViewer* viewer)
    : mDatabases(databases)
{
    assert(databases);
    if (viewer && viewer->getTagMap())
        readShapeTable(*viewer->getTagMap());
}

// Leaves the archive manager, which would otherwise go on notifying a deleted listener.
QxPlaceColorManager::~QxPlaceColorManager()
{
    listenTo(nullptr);
}

// Leaves the old manager before joining the new one, so passing the same manager again does not
// register twice. Null only leaves. The old manager must still exist at this point.
void QxPlaceColorManager::listenTo(QxArchiveManager* archiveManager)
{
    if (mArchiveManager)
        mArchiveManager->removeListener(QxArchiveManager::eLoadedSpatialListeners, this);
    mArchiveManager = archiveManager;
    if (mArchiveManager)
        mArchiveManager->addListener(QxArchiveManager::eLoadedSpatialListeners, this);
}

void QxPlaceColorManager::readShapeTable(QxSpatialTagMap& tagMap)
{
    QxSQLiteDatabase* database = mDatabases->getDatabase();
    if (!database)
        return;
    // Keyset paging: each page starts after the last (poiid, id) of the one before, so a page costs the same
    // however far the read has come. The order is the index's, which the keys follow.
    std::unique_ptr<QxStatement> page(database->prepare("SELECT id, poiid, spatialReference FROM mapShapes "
                                                        "WHERE poiid > ? OR (poiid = ? AND id > ?) "
                                                        "ORDER BY poiid, id LIMIT " +
                                                        std::to_string(mscPageSize)));
    if (!page)
        return;
    std::string lastPlace;
    uint32_t lastID = 0;
    for (;;) {
        // SQLite refuses new bindings on a statement that has been stepped until it is reset.
        page->reset();
        // The place is bound twice because the condition has two separate parameters for it. After
        // a last row of place A with ID 7, the page holds the rows of A above 7 and those of the
        // places after A.
        page->bindText(1, lastPlace);
        page->bindText(2, lastPlace);
        page->bindUInt(3, lastID);
        ++mPagesRead;
        const std::string pagePlace = lastPlace;
        const uint32_t pageID = lastID;
        bool any = false;
        while (page->step()) {
            any = true;
            int32_t id = 0;
            std::string place;
            std::string reference;
            page->getInt(0, id, 0);
            page->getText(1, place, "");
            page->getText(2, reference, "");
            // The keys move on for every row, also for one that is not cached below; otherwise the
            // next page would start before rows already read.
            lastID = uint32_t(id);
            lastPlace = place;
            if (!place.empty())
                mShapeCache[place].push_back(QxMapShapeRef::parse(reference, tagMap));
        }
        // Only an empty page ends the read: a short one may come from rows the keys skip over. Keys that did
        // not move (an ID beyond 32 bits read back smaller) would ask the same page for ever.
        if (!any || (lastPlace == pagePlace && lastID == pageID))
            return;
    }
}

// Looks up places missing from the cache, caches their shapes and hands each one to `found`. Pass
// only uncached places, because shapes are appended and a cached place would get its shapes a
// second time. A place without rows is not remembered and is asked for again next time.
template <typename Found>
void QxPlaceColorManager::queryPlaces(const std::vector<std::string>& placeIDs, QxSpatialTagMap& tagMap,
                                      Found found)
{
    QxSQLiteDatabase* database = mDatabases->getDatabase();
    if (!database || placeIDs.empty())
        return;
    // 1200 places are asked in three statements, of 500, 500 and 200.
    for (size_t start = 0; start < placeIDs.size(); start += mscPlacesPerQuery) {
        const size_t count = std::min(mscPlacesPerQuery, placeIDs.size() - start);
        // IDs come from the host: they are bound, never written into the SQL.
        std::string sql = "SELECT poiID,spatialReference FROM mapShapes WHERE poiID IN (?";
        // Starts at 1 because the text above already holds the first placeholder: three places
        // give "?,?,?".
        for (size_t i = 1; i < count; ++i)
            sql += ",?";
        sql += ")";
        std::unique_ptr<QxStatement> statement(database->prepare(sql));
        if (!statement)
            return;
        // SQLite numbers parameters from 1, the list from 0.
        for (size_t i = 0; i < count; ++i)
            statement->bindText(int(i + 1), placeIDs[start + i]);
        while (statement->step()) {
            std::string place;
            std::string reference;
            statement->getText(0, place, "");
            statement->getText(1, reference, "");
            const QxMapShapeRef shape = QxMapShapeRef::parse(reference, tagMap);
            // Cached under the spelling the table answered with, which is also the one passed to
            // `found`.
            mShapeCache[place].push_back(shape);
            found(place, shape);
        }
    }
}

void QxPlaceColorManager::colorShapes(const Scene& scene, const ShapeList& shapes,
                                      const QxMapModule::QxPlaceColorDescriptor& descriptor)
{
    ShapesByTarget byTarget;
    for (const QxMapShapeRef& shape : shapes) {
        // The colour is kept before any batch is looked for, so that a shape outside the scene
        // gets it in `onSpatialLoaded`.
        mAppliedColors[shape].setColors(descriptor);
        byTarget.add(shape);
    }
    if (byTarget.empty())
        return;

    WrittenBuffers written;
    applyKeptColors(mAppliedColors, byTarget, *scene.mRoot, *scene.mTagMap, mGroundAltitude, written);
    written.refresh(*scene.mViewer);
    scene.mViewer->requestRedraw(true);
}

void QxPlaceColorManager::setPlaceColor(const std::string& placeID,
                                        const QxMapModule::QxPlaceColorDescriptor& descriptor)
{
    const Scene scene = Scene::current(*mDatabases);
    if (!scene.isValid())
        return;
    // Only the cache is consulted here: a place that is not in it is left alone, without a query.
    auto cached = mShapeCache.find(placeID);
    if (cached != mShapeCache.end())
        colorShapes(scene, cached->second, descriptor);
}

void QxPlaceColorManager::setPlaceColor(const std::vector<std::string>& placeIDs,
                                        const QxMapModule::QxPlaceColorDescriptor& descriptor)
{
    const Scene scene = Scene::current(*mDatabases);
    if (!scene.isValid())
        return;
    ShapeList shapes;
    std::vector<std::string> unknown;
    for (const std::string& placeID : placeIDs) {
        auto cached = mShapeCache.find(placeID);
        if (cached != mShapeCache.end())
            shapes.insert(shapes.end(), cached->second.begin(), cached->second.end());
        else
            unknown.push_back(placeID);
    }
    // The unknown places are asked for together, so the cost is one statement per chunk instead of
    // one per place.
    queryPlaces(unknown, *scene.mTagMap,
                [&shapes](const std::string&, const QxMapShapeRef& shape) { shapes.push_back(shape); });
    colorShapes(scene, shapes, descriptor);
}

void QxPlaceColorManager::setPlaceColor(const std::map<std::string, QxMapModule::QxPlaceColorDescriptor>& colors)
{
    const Scene scene = Scene::current(*mDatabases);
    if (!scene.isValid())
        return;
    QxLayerTagVisitor::Request request;
    // A set, so a shape shared by several places is written once, after the last of them has set
    // its colour.
    std::set<QxMapShapeRef> plan;
    auto add = [&](const QxMapShapeRef& shape, const QxMapModule::QxPlaceColorDescriptor& descriptor) {
        // Nests the wanted elements by layer and part, the form in which the layer tag search
        // takes them.
        request[shape.mLayerTag][shape.mPart].insert(shape.mElement);
        plan.insert(shape);
        mAppliedColors[shape].setColors(descriptor);
    };
    std::vector<std::string> unknown;
    for (const auto& [placeID, descriptor] : colors) {
        auto cached = mShapeCache.find(placeID);
        if (cached == mShapeCache.end()) {
            unknown.push_back(placeID);
            continue;
        }
        for (const QxMapShapeRef& shape : cached->second)
            add(shape, descriptor);
    }
    queryPlaces(unknown, *scene.mTagMap, [&](const std::string& placeID, const QxMapShapeRef& shape) {
        // The table may answer a place under another spelling than asked (a numeric column): such rows
        // have no colour of their own here.
        auto descriptor = colors.find(placeID);
        if (descriptor != colors.end())
            add(shape, descriptor->second);
    });

    // Built only now, when the cached and the queried places have both added to the request; a
    // shape added later would not be searched for.
    QxLayerTagVisitor search(request, *scene.mTagMap);
    scene.mRoot->accept(search);
    WrittenBuffers written;
    for (const QxMapShapeRef& shape : plan) {
        QxRenderBatch* batch = findBatch(search.getResults(), shape);
        // Nothing is lost by skipping: the colour was kept above and is applied when the part
        // loads.
        if (!batch)
            continue;
        QxAppliedPlaceColor& applied = mAppliedColors[shape];
        written.add(applied.apply(*batch, shape.mFirstVertex, shape.mLastVertex, mGroundAltitude,
                                  !applied.hasSavedColors()));
    }
    written.refresh(*scene.mViewer);
    scene.mViewer->requestRedraw(true);
}

void QxPlaceColorManager::resetPlaceColor(const std::string& placeID)
{
    const Scene scene = Scene::current(*mDatabases);
    if (!scene.isValid())
        return;
    auto cached = mShapeCache.find(placeID);
    if (cached == mShapeCache.end())
        return;
    ShapesByTarget byTarget;
    for (const QxMapShapeRef& shape : cached->second)
        byTarget.add(shape);

    WrittenBuffers written;
    if (!byTarget.empty()) {
        QxSpatialReferenceSearchVisitor search(byTarget.targets(), *scene.mTagMap);
        search.attach(*scene.mRoot);
        scene.mRoot->accept(search);
        for (const QxSpatialReferenceTarget& target : byTarget.targets()) {
            QxRenderBatch* batch = findBatch(search.getResults(), target);
            if (!batch)
                continue;
            for (const QxMapShapeRef& shape : byTarget.shapesOf(target)) {
                // Looked up without inserting: a shape that was never coloured has nothing to
                // restore and must not gain an entry.
                auto applied = mAppliedColors.find(shape);
                if (applied != mAppliedColors.end())
                    written.add(applied->second.restore(*batch, shape.mFirstVertex, shape.mLastVertex));
            }
        }
    }
    // Comes after the restoring, which needs the saved colours in the entries. Shapes without a
    // batch are erased too, or they would be coloured again when their part loads.
    for (const QxMapShapeRef& shape : cached->second)
        mAppliedColors.erase(shape);
    written.refresh(*scene.mViewer);
    scene.mViewer->requestRedraw(true);
}

void QxPlaceColorManager::resetPlaceColor(const std::vector<std::string>& placeIDs)
{
    const Scene scene = Scene::current(*mDatabases);
    if (!scene.isValid())
        return;
    QxLayerTagVisitor::Request request;
    ShapeList shapes;
    auto add = [&](const QxMapShapeRef& shape) {
        request[shape.mLayerTag][shape.mPart].insert(shape.mElement);
        shapes.push_back(shape);
    };
    std::vector<std::string> unknown;
    for (const std::string& placeID : placeIDs) {
        auto cached = mShapeCache.find(placeID);
        if (cached == mShapeCache.end()) {
            unknown.push_back(placeID);
            continue;
        }
        for (const QxMapShapeRef& shape : cached->second)
            add(shape);
    }
    queryPlaces(unknown, *scene.mTagMap, [&](const std::string&, const QxMapShapeRef& shape) { add(shape); });

    WrittenBuffers written;
    if (!request.empty()) {
        QxLayerTagVisitor search(request, *scene.mTagMap);
        scene.mRoot->accept(search);
        for (const QxMapShapeRef& shape : shapes) {
            QxRenderBatch* batch = findBatch(search.getResults(), shape);
            // A missing batch and a shape without a kept colour both end up as `end()`, so one
            // test skips either.
            auto applied = batch ? mAppliedColors.find(shape) : mAppliedColors.end();
            if (applied != mAppliedColors.end())
                written.add(applied->second.restore(*batch, shape.mFirstVertex, shape.mLastVertex));
        }
    }
    // A place listed twice brings its shapes twice; erasing one that is already gone does nothing.
    for (const QxMapShapeRef& shape : shapes)
        mAppliedColors.erase(shape);
    written.refresh(*scene.mViewer);
    scene.mViewer->requestRedraw(true);
}

// Colours a part that has just loaded. Only kept shapes with its layer tag and part number are
// taken, and the search covers the new subtree instead of the whole scene. For unit 3, a kept
// shape of part 4 on the same layer is passed over.
void QxPlaceColorManager::onSpatialLoaded(unsigned, QxArchiveManager*, QxSpatial* root,
                                          const QxSpatialTag& layerTag, unsigned unit)
{
    const Scene scene = Scene::current(*mDatabases);
    if (!scene.isValid() || !root)
        return;
    ShapesByTarget byTarget;
    for (const auto& [shape, applied] : mAppliedColors)
        if (shape.mLayerTag == layerTag && shape.mPart == unit)
            byTarget.add(shape);
    if (byTarget.empty())
        return;

    WrittenBuffers written;
    applyKeptColors(mAppliedColors, byTarget, *root, *scene.mTagMap, mGroundAltitude, written);
    // The unit was just attached and is drawn anyway; its buffers are usually not realised yet.
    written.refresh(*scene.mViewer);
}

// Null when the place is not cached, even if the table has it: no query is made. The result points
// into the cache and must not outlive the manager.
const std::vector<QxMapShapeRef>* QxPlaceColorManager::findShapes(const std::string& placeID) const
{
    auto found = mShapeCache.find(placeID);
    return found != mShapeCache.end() ? &found->second : nullptr;
}

// Null when the shape has no kept colour. Resetting one of its places erases the entry, so do not
// hold the pointer across a reset.
const QxAppliedPlaceColor* QxPlaceColorManager::findAppliedColor(const QxMapShapeRef& shape) const
{
    auto found = mAppliedColors.find(shape);
    return found != mAppliedColors.end() ? &found->second : nullptr;
}
