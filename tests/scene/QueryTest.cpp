/*
 * Checks attribute queries at two levels: the visitor that collects matching scene nodes, and the
 * engine call that turns matches into handles for the caller. The fixture builds a small scene
 * whose nodes carry their attributes in a context under the "query" tag, and the visitor is given
 * the same tag to find them. A node can match and still be absent from the engine's result, when
 * it has no handle and is not a placed model.
 */
#include "support/TestEngine.h"

#include "objects/QxIGeometry.h"
#include "objects/QxQueryContext.h"
#include "objects/QxVisual.h"
#include "picking/QxAttributeQueryVisitor.h"
#include "scene/QxEngineSpatial.h"
#include "scene/QxNode.h"
#include "scene/QxQuery.h"
#include "scene/QxSpatialPrivate.h"
#include "scene/QxSpatialTagMap.h"

#include <functional>
#include <set>

using QxEngine::QxQuery;

namespace {

// Under the root: a point group "a" whose child "b" is queryable too, a plain group holding the point "D"
// and the place "e " (with a trailing blank), and a node without attributes.
class QueryTest : public ::testing::Test
{
protected:
    QueryTest() : engine(datasetsXml({{"d", {"ground"}}}))
    {
        QxNode* root = viewer().getSceneRoot();
        // The fixture keeps references to the four queryable nodes, so the tests can compare raw
        // pointers without owning them.
        a = queryable(new QxNode(), {{"ID", "a"}, {"Qx3DModule::QxPoint", ""}});
        b = queryable(new QxVisual(), {{"ID", "b"}, {"Qx3DModule::QxPoint", ""}});
        a->asNode()->addChild(b.get());
        // Without a query context this group is passed through, so d and e below it are tested; a
        // has one, which ends the descent before b.
        QxRefPtr<QxNode> plain(new QxNode());
        d = queryable(new QxVisual(), {{"ID", "D"}, {"Qx3DModule::QxPoint", "point"}});
        e = queryable(new QxVisual(), {{"ID", "e "}, {"kind", "place"}});
        plain->addChild(d.get());
        plain->addChild(e.get());
        plain->addChild(new QxVisual());
        root->addChild(a.get());
        root->addChild(plain.get());
    }

    QxEngine::QxViewer& viewer() { return engine.viewer(); }
    QxSpatial* queryable(QxSpatial* node, const QxQueryContext::Attributes& attributes)
    {
        // The tag must be the one run() passes to the visitor, or the attributes are not found.
        node->setContext(viewer().getTagMap()->getOrCreateTag("query"), new QxQueryContext(attributes));
        return node;
    }
    std::set<QxSpatial*> run(const QxQuery& query)
    {
        QxAttributeQueryVisitor visitor(viewer().getTagMap()->getOrCreateTag("query"), query);
        viewer().getSceneRoot()->accept(visitor);
        // A set makes the comparison independent of the visiting order; it also hides a node
        // matched twice.
        std::set<QxSpatial*> found;
        for (const auto& node : visitor.getMatches())
            found.insert(node.get());
        return found;
    }

    // Declared before the nodes, the engine is built before the constructor body needs its viewer
    // and destroyed after the references to them are released.
    TestEngine engine;
    QxRefPtr<QxSpatial> a;
    QxRefPtr<QxSpatial> b;
    QxRefPtr<QxSpatial> d;
    QxRefPtr<QxSpatial> e;
};

} // namespace

TEST_F(QueryTest, NodesMatchWhenTheirAttributesMeetEveryCondition)
{
    // Stands for an operator other than eEqual, for which the value is not compared.
    const QxQuery::Operator present = static_cast<QxQuery::Operator>(1);
    struct Case
    {
        const char* what;
        std::function<void(QxQuery&)> build;
        std::set<QxSpatial*> expected;
    };
    // Conditions are kept by name, so a second one on "ID" leaves just "D", whereas conditions on
    // different names must all hold: a and d have the point attribute but no "kind", and e has
    // "kind" but no point attribute. A query without conditions, new or reset, matches nothing
    // rather than everything.
    const Case cases[] = {
        {"equal value", [](QxQuery& q) { q.where("ID", QxQuery::eEqual, "a"); }, {a.get()}},
        {"below a queryable group: not tested", [](QxQuery& q) { q.where("ID", QxQuery::eEqual, "b"); }, {}},
        {"case matters", [](QxQuery& q) { q.where("ID", QxQuery::eEqual, "d"); }, {}},
        {"a trailing blank matters", [](QxQuery& q) { q.where("ID", QxQuery::eEqual, "e"); }, {}},
        {"class: the value is an attribute name, whatever the operator",
         [&](QxQuery& q) { q.where("class", present, "Qx3DModule::QxPoint"); },
         {a.get(), d.get()}},
        {"another operator: presence is enough",
         [&](QxQuery& q) { q.where("ID", present, "zzz"); },
         {a.get(), d.get(), e.get()}},
        {"a later condition on the same name replaces the earlier",
         [](QxQuery& q) { q.where("ID", QxQuery::eEqual, "a").where("ID", QxQuery::eEqual, "D"); },
         {d.get()}},
        {"every condition must hold",
         [](QxQuery& q) { q.where("class", QxQuery::eEqual, "Qx3DModule::QxPoint").where("kind", present, ""); },
         {}},
        {"a missing attribute rejects", [](QxQuery& q) { q.where("kind", QxQuery::eEqual, "place"); }, {e.get()}},
        {"no condition", [](QxQuery&) {}, {}},
        {"reset", [](QxQuery& q) { q.where("ID", QxQuery::eEqual, "a").reset(); }, {}},
    };
    for (const Case& c : cases) {
        // A new query for each case, as conditions would otherwise carry over to the next.
        QxQuery query;
        c.build(query);
        EXPECT_EQ(run(query), c.expected) << c.what;
    }
}

TEST_F(QueryTest, TheEngineReturnsTheHandlesOfMatchingNodes)
{
    QxEngine::QxRefPtr<QxEngine::QxSpatial> handle(new QxEngine::QxSpatial());
    // Ties the handle to node d and to the engine, which is how the query can get from the
    // matching node back to this handle.
    handle->setPrivate(new QxEngine::QxSpatialPrivate(handle.get(), d, nullptr, &engine.engine()));
    QxQuery query;
    query.where("class", QxQuery::eEqual, "Qx3DModule::QxPoint");
    // "a" matches too, but has no handle.
    const std::list<QxEngine::QxRefPtr<QxEngine::QxSpatial>> found = engine.engine().query(query);
    ASSERT_EQ(found.size(), 1u);
    // Compares identity: the query must hand out the existing handle, not a second one for the
    // same node.
    EXPECT_EQ(found.front().get(), handle.get());
}

// A model a layer placed has no handle until a query finds it: then it gets a geometry handle, with its ID,
// which later queries return again.
TEST_F(QueryTest, PlacedModelsGetAGeometryHandleOnce)
{
    QxRefPtr<QxSpatial> model(queryable(new QxNode(), {{"ID", "kiosk"}, {"Qx3DModule::QxIGeometry", ""}}));
    // Like "a", this node matches without having a handle, but it is tagged as a model and has the
    // geometry attribute, so the engine makes one instead of leaving it out.
    model->setTag(viewer().getTagMap()->getOrCreateTag("qxmodel"), true);
    viewer().getSceneRoot()->addChild(model.get());
    QxQuery query;
    query.where("ID", QxQuery::eEqual, "kiosk");
    const std::list<QxEngine::QxRefPtr<QxEngine::QxSpatial>> found = engine.engine().query(query);
    ASSERT_EQ(found.size(), 1u);
    Qx3DModule::QxIGeometry* geometry = found.front()->asGeometry();
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(geometry->getType(), 0);
    EXPECT_EQ(geometry->getID(), "kiosk");
    // The new handle refers to the scene node itself, not to a copy.
    EXPECT_EQ(geometry->getPrivate()->getNode(), model.get());
    // The first list is still alive here, so the handle is held while the second query looks for
    // it.
    const std::list<QxEngine::QxRefPtr<QxEngine::QxSpatial>> again = engine.engine().query(query);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again.front().get(), found.front().get());
}
