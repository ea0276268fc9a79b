/*
 * Tests how shader values are shared, replaced and refreshed between a technique, its instances
 * and the engine. The first part builds a chain of parameter sets in which lookups go up to the
 * parent until an edit makes a copy, and follows the version numbers that count those changes. The
 * second part drives the table of named engine constants with a camera, a node and a clock, and
 * compares the stored floats with matrices worked out in the test. In the table, products are made
 * from constants that are already stored, so factors have to be updated before the products that
 * use them.
 */
#include "camera/QxCamera2.h"
#include "clock/QxClock.h"
#include "clock/QxTimeHelpers.h"
#include "foundation/QxMatrix.h"
#include "scene/QxNode.h"
#include "shadervalues/QxShaderConstantTable.h"
#include "shadervalues/QxShaderParameters.h"
#include "shadervalues/QxShaderValue.h"
#include "shadervalues/QxWorldMatrixConstant.h"
#include "textures/QxTextureSampler.h"
#include "transforms/QxTransform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// The matrix is built from a bare pointer with no count, so the value passed in has to hold
// sixteen floats.
QxMatrix4f matrixOf(const QxShaderValue* value)
{
    return QxMatrix4f(value->getFloats());
}

// Searches by address, so a copy with equal contents does not count as being in the list.
bool inRefreshList(const QxShaderParameters& set, const QxShaderValue* value)
{
    const std::vector<QxShaderValue*>& list = set.getRefreshList();
    return std::find(list.begin(), list.end(), value) != list.end();
}

// A technique pass as the reader builds it: a colour, a per-draw world matrix, an index it skipped (a
// constant of an unknown type) and one sampler.
struct PassParameters
{
    QxRefPtr<QxShaderValue> mColor = new QxShaderValue(QxShaderValue::eCT_Float4);
    QxRefPtr<QxShaderValue> mWorld = new QxWorldMatrixConstant();
    QxRefPtr<QxTextureSampler> mSampler = new QxTextureSampler();
    // The first argument is the number of samplers and the second the number of values. Index 2 of
    // the three values is left undefined on purpose, to stand for the constant the reader skipped.
    QxRefPtr<QxShaderParameters> mRoot = new QxShaderParameters(1, 3);

    PassParameters()
    {
        const float red[4] = {1, 0, 0, 1};
        mColor->setFloats(red, 4);
        // Each of the two values and the sampler set here moves the root's version on by one,
        // which is why the tests expect the root to stand at 3 and to stay there.
        mRoot->setValue(0, "uColor", mColor.get());
        mRoot->setValue(1, "uWMatrix", mWorld.get());
        // The filter of 2 marks this sampler: a copy made later has to carry the same number.
        mSampler->setFilter(2);
        mRoot->setSampler(0, "sDiffuse", mSampler.get());
    }
};

} // namespace

// A technique instance's parameters share the technique's values until they edit one; editing a
// grandchild's value gives the child its own copy too, and the technique's objects never change.
TEST(ShaderParameters, EditingCopiesDownTheChainAndLeavesTheParentAlone)
{
    PassParameters pass;
    QxShaderParameters& root = *pass.mRoot;
    // A root owns nothing until it defines a value; an index it never defined has nothing to edit.
    QxRefPtr<QxShaderParameters> fresh = new QxShaderParameters(0, 2);
    // Index 0 lies within the count but has no value here or in a parent, so there is nothing to
    // copy. The failed edit gives null and leaves the version at 0.
    EXPECT_FALSE(fresh->ownsValue(0));
    EXPECT_EQ(fresh->editValue(0), nullptr);
    EXPECT_EQ(fresh->getVersion(), 0);
    EXPECT_EQ(root.getVersion(), 3);
    EXPECT_TRUE(root.ownsValue(0) && root.ownsValue(1) && !root.ownsValue(2));

    QxRefPtr<QxShaderParameters> child = new QxShaderParameters(&root);
    // Built while the child still owns nothing, so its lookups reach the root's objects. The
    // matrix copy that the child makes later does not show through here: the grandchild goes on
    // returning the technique's matrix.
    QxRefPtr<QxShaderParameters> grandchild = new QxShaderParameters(child.get());
    EXPECT_EQ(grandchild->getValueName(1), "uWMatrix");
    EXPECT_EQ(grandchild->getValue(0), pass.mColor.get());
    EXPECT_EQ(grandchild->getSampler(0), pass.mSampler.get());
    // getSampler gives the inherited sampler, while getOwnSampler answers for this set alone, so
    // null here means that nothing has been copied yet.
    EXPECT_EQ(grandchild->getOwnSampler(0), nullptr);
    EXPECT_TRUE(inRefreshList(*grandchild, pass.mWorld.get()));
    EXPECT_EQ(grandchild->getVersion(), 0);

    // The versions are running totals. The cases work on the same two sets one after another, so
    // moving or inserting a case changes the numbers expected after it.
    struct Case
    {
        const char* what;
        QxShaderParameters* set;
        int index;
        bool expectNull;
        int childVersion;
        int grandchildVersion;
    };
    // Traced through: the first edit copies into the child and then the grandchild, taking both
    // from 0 to 1. The second finds the copy and adds nothing. The third concerns the child alone
    // and takes it to 2. The last three give null and leave the totals at 2 and 1.
    const Case cases[] = {
        {"grandchild edits: child copies first", grandchild.get(), 0, false, 1, 1},
        {"editing again returns the same copy", grandchild.get(), 0, false, 1, 1},
        {"child edits the per-draw matrix", child.get(), 1, false, 2, 1},
        {"an index no set defined stays null", grandchild.get(), 2, true, 2, 1},
        {"an index outside the count", grandchild.get(), 3, true, 2, 1},
        {"index -1", child.get(), -1, true, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QxShaderValue* edited = c.set->editValue(c.index);
        EXPECT_EQ(edited == nullptr, c.expectNull);
        EXPECT_EQ(child->getVersion(), c.childVersion);
        EXPECT_EQ(grandchild->getVersion(), c.grandchildVersion);
        EXPECT_EQ(root.getVersion(), 3);
        if (edited) {
            EXPECT_EQ(edited, c.set->getValue(c.index));
            EXPECT_NE(edited, root.getValue(c.index));
            EXPECT_TRUE(c.set->ownsValue(c.index));
            // The copy of a per-draw matrix is a plain value and leaves the refresh list. If it
            // stayed in the list, a later refresh could write over what the caller has put into
            // it.
            EXPECT_FALSE(edited->isPerDraw());
            EXPECT_FALSE(inRefreshList(*c.set, edited));
        }
    }
    QxShaderValue* mine = grandchild->getValue(0);
    // The one edit of the grandchild made two objects, one for the child and one for itself, so no
    // two levels share this colour any more.
    EXPECT_NE(mine, child->getValue(0));
    EXPECT_EQ(child->getValue(0)->getFloats()[0], 1.0f);
    // Blue has 0 where red has 1 in the first component, so reading 1 from the other levels
    // afterwards shows that the write reached the grandchild's copy alone.
    const float blue[4] = {0, 0, 1, 1};
    mine->setFloats(blue, 4);
    EXPECT_EQ(pass.mColor->getFloats()[0], 1.0f);
    EXPECT_EQ(child->getValue(0)->getFloats()[0], 1.0f);
    EXPECT_EQ(root.getValue(0), pass.mColor.get());
    EXPECT_EQ(root.getValue(1), pass.mWorld.get());
    // The grandchild still shares the matrix the technique refreshes per draw.
    EXPECT_EQ(grandchild->getValue(1), pass.mWorld.get());

    // Samplers follow the same rule; a root without a sampler makes a default one of its own.
    QxTextureSampler* sampler = grandchild->editSampler(0);
    ASSERT_NE(sampler, nullptr);
    EXPECT_NE(sampler, pass.mSampler.get());
    // As with values, the child received its own copy on the way down, and that copy is not the
    // object handed to the grandchild.
    EXPECT_NE(child->getOwnSampler(0), nullptr);
    EXPECT_NE(child->getOwnSampler(0), sampler);
    // The copy starts with the source's filter of 2. Changing it to 1 must leave the technique's
    // sampler at 2.
    EXPECT_EQ(sampler->getFilter(), 2);
    sampler->setFilter(1);
    EXPECT_EQ(pass.mSampler->getFilter(), 2);
    EXPECT_EQ(root.getSampler(0), pass.mSampler.get());
    EXPECT_EQ(grandchild->editSampler(0), sampler);
    // The sampler copies moved the child from 2 to 3 and the grandchild from 1 to 2. The repeated
    // editSampler just above returned the existing copy and added nothing.
    EXPECT_EQ(child->getVersion(), 3);
    EXPECT_EQ(grandchild->getVersion(), 2);
    EXPECT_EQ(root.getVersion(), 3);
    // The sets have one sampler, so index 1 is outside the count.
    EXPECT_EQ(grandchild->editSampler(1), nullptr);
    // One sampler slot with neither a sampler nor a parent to copy from. Making the default one
    // counts as a change, hence version 1.
    QxRefPtr<QxShaderParameters> bare = new QxShaderParameters(1, 0);
    EXPECT_NE(bare->editSampler(0), nullptr);
    EXPECT_EQ(bare->getVersion(), 1);

    // A null parent gives an empty set.
    QxRefPtr<QxShaderParameters> orphan = new QxShaderParameters(nullptr);
    EXPECT_EQ(orphan->getValueCount(), 0);
    EXPECT_EQ(orphan->getSamplerCount(), 0);
}

// The refresh list holds pointers to the per-draw values of a set and is kept up to date by
// setValue. The test follows one list through additions, ignored calls and replacements, with the
// version telling which calls counted as changes.
TEST(ShaderParameters, RefreshListHoldsPerDrawValuesOnceAndFollowsReplacements)
{
    QxRefPtr<QxShaderValue> world = new QxWorldMatrixConstant();
    QxRefPtr<QxShaderValue> otherWorld = new QxWorldMatrixConstant();
    QxRefPtr<QxShaderValue> plain = new QxShaderValue(QxShaderValue::eCT_Float4x4);
    QxRefPtr<QxShaderParameters> set = new QxShaderParameters(0, 2);
    set->setValue(0, "uWMatrix", world.get());
    // A name the set already has does not join the list again, even per-draw.
    set->setValue(1, "uWMatrix", otherWorld.get());
    // The second value was still stored under index 1, as version 2 shows. It is merely kept out
    // of the list because its name was taken.
    EXPECT_EQ(set->getRefreshList(), std::vector<QxShaderValue*>{world.get()});
    EXPECT_EQ(set->getVersion(), 2);

    // Setting the object that is already there is not a change, so the version stays at 2.
    set->setValue(0, world.get());
    EXPECT_EQ(set->getVersion(), 2);
    // A negative index and a null value are both ignored; in particular, null does not clear the
    // slot.
    set->setValue(-1, plain.get());
    set->setValue(0, nullptr);
    EXPECT_EQ(set->getVersion(), 2);

    // A plain value takes the place of the per-draw one, which therefore leaves the list. The list
    // ends up empty although index 1 still holds another per-draw matrix, since that one never
    // joined.
    set->setValue(0, plain.get());
    EXPECT_TRUE(set->getRefreshList().empty());
    EXPECT_EQ(set->getVersion(), 3);
    // Replacing the value at index 1 adds the new per-draw object to the list, even though the
    // name is shared with index 0.
    set->setValue(1, world.get());
    EXPECT_EQ(set->getRefreshList(), std::vector<QxShaderValue*>{world.get()});
    // Two indices carry this name and the lower one is returned. The comparison respects case, and
    // a name that is not found gives -1.
    EXPECT_EQ(set->getValueIndex("uWMatrix"), 0);
    EXPECT_EQ(set->getValueIndex("uwmatrix"), -1);
}

namespace {

// The order is the registration order and runs parallel to the flags in the test below. Entry 1 is
// also the one that is replaced at the end of that test.
const char* const mscEngineConstants[] = {"PMatrixConstant",        "VMatrixConstant",        "WMatrixConstant",
                                          "InverseVMatrixConstant", "InverseWMatrixConstant", "GuiVMatrixConstant",
                                          "VWMatrixConstant",       "PVMatrixConstant",       "PVWMatrixConstant",
                                          "GuiVWMatrixConstant",    "GuiPVWMatrixConstant",   "Time10Constant",
                                          "Time20Constant"};

// The products are rounded float arithmetic, so elements are compared within 1e-4 and not for
// equality. On a mismatch the message names the matrix and the element.
void expectNear(const QxMatrix4f& actual, const QxMatrix4f& expected, const char* what)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.data()[i], expected.data()[i], 1e-4f) << what << " element " << i;
}

} // namespace

// The table refreshes its camera constants in registration order, so PV is made from this frame's P and V;
// the per-draw constants wait for the drawn node and item.
TEST(ShaderConstantTable, RefreshesInOrderAndDrawTimeConstantsFollowTheNode)
{
    QxShaderConstantTable table;
    // A function that returns 0.0 supplies the time, so nothing here depends on a running clock.
    // The time test further down passes no argument and gets the engine's clock.
    table.registerEngineConstants([] { return 0.0; });
    ASSERT_EQ(table.getNbConstants(), 13);
    // The two flags are independent. Both inverse matrices have both set: they are refreshed with
    // the frame and are also per-draw.
    struct Flags
    {
        bool perDraw;
        bool eachFrame;
    };
    const Flags flags[] = {{false, true}, {false, true}, {true, false}, {true, true},  {true, true},
                           {false, true}, {true, false}, {false, true}, {true, false}, {true, false},
                           {true, false}, {false, true}, {false, true}};
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(table.getName(i), mscEngineConstants[i]);
        EXPECT_EQ(table.getConstant(mscEngineConstants[i])->isPerDraw(), flags[i].perDraw) << i;
        EXPECT_EQ(table.isRefreshedEachFrame(i), flags[i].eachFrame) << i;
    }
    // Lookup takes the whole name with its exact case; anything else gives null.
    EXPECT_EQ(table.getConstant("pmatrixconstant"), nullptr);
    EXPECT_FALSE(table.hasConstant("PMatrix"));

    QxCamera2 camera(true);
    camera.setPerspective(60.0f, 1.5f, 1.0f, 100.0f);
    // The position keeps V from being the identity, so leaving V out of a product would show in
    // the comparisons below.
    camera.setPosition(QxVec3f(1, 2, 3));
    table.refresh(&camera);
    const QxMatrix4f p = camera.getProjectionMatrix();
    const QxMatrix4f v = camera.getViewMatrix();
    expectNear(matrixOf(table.getConstant("PVMatrixConstant")), p * v, "PV");
    expectNear(matrixOf(table.getConstant("InverseVMatrixConstant")), v.inverse(), "inverse V");
    // The GUI view stays the identity although the camera has moved.
    EXPECT_TRUE(matrixOf(table.getConstant("GuiVMatrixConstant")).isIdentity());

    // A perspective change within the frame: P, then PV, at once.
    camera.setPerspective(30.0f, 1.0f, 2.0f, 50.0f);
    table.getConstant("PMatrixConstant")->update(nullptr, &camera);
    table.getConstant("PVMatrixConstant")->update(nullptr, &camera);
    // The earlier v still serves here because the camera's position has not changed, only its
    // projection.
    expectNear(matrixOf(table.getConstant("PVMatrixConstant")), camera.getProjectionMatrix() * v, "new PV");

    // Drawing a node: the per-node constants first, then the per-item ones from the node's W.
    QxRefPtr<QxNode> node = new QxNode();
    node->editWorldTransform().setTranslation(QxVec3f(5, 0, 0));
    const QxMatrix4f w = QxMatrix4f::translation(5, 0, 0);
    for (const char* name : {"WMatrixConstant", "InverseWMatrixConstant", "PVWMatrixConstant"})
        table.getConstant(name)->updateForNode(node.get(), &camera);
    // These calls pass no node, so the world matrix can come only from what the loop above stored.
    // Run first, they would use the W of an earlier draw.
    for (const char* name : {"VWMatrixConstant", "GuiVWMatrixConstant", "GuiPVWMatrixConstant"})
        table.getConstant(name)->update(nullptr, &camera);
    const QxMatrix4f newP = camera.getProjectionMatrix();
    expectNear(matrixOf(table.getConstant("WMatrixConstant")), w, "W");
    expectNear(matrixOf(table.getConstant("InverseWMatrixConstant")), QxMatrix4f::translation(-5, 0, 0),
               "inverse W");
    expectNear(matrixOf(table.getConstant("PVWMatrixConstant")), newP * v * w, "PVW");
    expectNear(matrixOf(table.getConstant("VWMatrixConstant")), v * w, "VW");
    // With the GUI view being the identity, the first product comes down to W and the second to P
    // times W.
    expectNear(matrixOf(table.getConstant("GuiVWMatrixConstant")), w, "GuiVW");
    expectNear(matrixOf(table.getConstant("GuiPVWMatrixConstant")), newP * w, "GuiPVW");
    // The per-frame refresh leaves the inverse world alone.
    const int inverseWVersion = table.getConstant("InverseWMatrixConstant")->getVersion();
    // The inverse world matrix is flagged for each frame, but this refresh has no node to offer.
    // An unchanged version shows that nothing was written.
    table.refresh(&camera);
    EXPECT_EQ(table.getConstant("InverseWMatrixConstant")->getVersion(), inverseWVersion);

    // A flattened node has no inverse.
    node->editWorldTransform().setScale(QxVec3f(1, 0, 1));
    // A scale of 0 along y makes the determinant 0. The outcome is NaN in the contents and not an
    // identity or the previous matrix, and it has to be tested with isnan because NaN is not equal
    // to anything, itself included.
    table.getConstant("InverseWMatrixConstant")->updateForNode(node.get(), &camera);
    EXPECT_TRUE(std::isnan(table.getConstant("InverseWMatrixConstant")->getFloats()[0]));

    // Registering a name again replaces the entry in place; holders of the old object keep it.
    QxRefPtr<QxShaderValue> old = table.getConstant("VMatrixConstant");
    QxRefPtr<QxShaderValue> replacement = new QxShaderValue(QxShaderValue::eCT_Float4x4);
    // The false replaces the old each-frame flag as well, while the count of 13 and the position 1
    // stay as they were.
    table.setConstant("VMatrixConstant", replacement.get(), false);
    EXPECT_EQ(table.getNbConstants(), 13);
    EXPECT_EQ(table.getName(1), "VMatrixConstant");
    EXPECT_EQ(table.getConstant("VMatrixConstant"), replacement.get());
    EXPECT_FALSE(table.isRefreshedEachFrame(1));
}

namespace {

// Puts the engine's clock under the test's control. The lambda given as the source captures
// nothing, so the time it returns has to be static.
class EngineClock : public ::testing::Test
{
protected:
    static inline QxClock::Time msNow;

    void SetUp() override
    {
        QxClock::setSource([] { return msNow; });
    }
    void TearDown() override
    {
        // The source is put back first, so that the reading after it no longer comes from msNow.
        QxClock::setSource(nullptr);
        qxGetTimeOfDay();
    }
};

} // namespace

TEST_F(EngineClock, TimeConstantsArePhasesOfTheEngineTime)
{
    // The time is given as seconds and microseconds, here 5000.25 s. Reading the clock at once
    // makes this the point from which the cases below count their engine time.
    msNow = QxClock::Time{5000, 250000};
    qxGetTimeOfDay();
    QxShaderConstantTable table;
    table.registerEngineConstants();
    struct Case
    {
        QxClock::Time now;
        float time10;
        float time20;
    };
    // The second case lies 12.5 s after the start: 2.5 s into a period of 10 gives 0.25, and 12.5
    // s into a period of 20 gives 0.625. The third lies 25 s after it, which gives 0.5 and 0.25.
    const Case cases[] = {
        {{5000, 250000}, 0.0f, 0.0f},
        {{5012, 750000}, 0.25f, 0.625f},
        {{5025, 250000}, 0.5f, 0.25f},
    };
    for (const Case& c : cases) {
        msNow = c.now;
        // The time constants need no camera, so null will do.
        table.refresh(nullptr);
        EXPECT_NEAR(table.getConstant("Time10Constant")->getFloats()[0], c.time10, 1e-5f);
        EXPECT_NEAR(table.getConstant("Time20Constant")->getFloats()[0], c.time20, 1e-5f);
    }
    // One step for each of the three refreshes; registering the constant did not count.
    EXPECT_EQ(table.getConstant("Time10Constant")->getVersion(), 3);
}
