/*
 * Checks that render states survive being written to an archive and read back, and that malformed
 * archives are refused. EngineArchive turns a state into a node tree, binary bytes or XML text,
 * and reading gives a QxObject reference that is null when the read failed. Good states are built
 * through setters and compared after the trip, while bad ones are put together by hand as node
 * trees so that a chosen detail can be wrong. The hand-made trees are read directly and again
 * through the binary format, and both ways must give the same verdict.
 */
#include "support/EngineArchive.h"

#include "renderstates/QxBlendState.h"
#include "renderstates/QxLightState.h"
#include "renderstates/QxLightingState.h"
#include "renderstates/QxMaterialState.h"
#include "renderstates/QxStateSet.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// The cast is unchecked: a null reference gives a null pointer, and an object of another class
// would be misread without warning. Callers therefore assert that the read succeeded first. The
// pointer is borrowed and is good just while the reference passed in keeps the object alive.
template <class T> T* as(const QxRefPtr<QxObject>& object)
{
    return static_cast<T*>(object.get());
}

// Adds the first count colours in the fixed order of the names table, so count must lie in 0..4.
// Red tells them apart: index 2, specular, gets 0.1 * 3 = 0.3. Lights use the same four names, so
// their case calls this too.
void addMaterialColors(QxArchiveObjectNode& node, int count)
{
    const char* names[] = {"ambient", "diffuse", "specular", "emission"};
    for (int i = 0; i < count; ++i)
        node.addValue(names[i], QxVec4f(0.1f * static_cast<float>(i + 1), 0, 0, 1));
}

} // namespace

// Materials travel in two versions: the first has no texEnvCombine and reads back with 0.0. A material
// read from an archive has its values marked for the program.
TEST(RenderStateArchive, MaterialsRoundTripInBothVersions)
{
    QxRefPtr<QxMaterialState> material = new QxMaterialState();
    // The fractions set here are sums of powers of two, so they have exact float values and the
    // comparisons below need no tolerance.
    material->setSpecular(QxVec4f(0.5f, 0.25f, 0.125f, 1));
    material->setShininess(40.0f);
    material->setTexEnvCombine(0.75f);
    material->setEnabled(true);
    struct Case
    {
        int level;
        uint32_t children;
        float texEnvCombine;
    };
    // Six children are the four colours, shininess and enabled, as in the version 1 node built by
    // hand further down; texEnvCombine makes the seventh. At level 0 the 0.75 set above is not
    // written, so 0.0 is expected back.
    for (const Case& c : {Case{0, 6, 0.0f}, Case{2, 7, 0.75f}}) {
        SCOPED_TRACE(c.level);
        EngineArchive archive(c.level);
        EXPECT_EQ(archive.toTree(material.get())->asObjectNode()->getChildCount(), c.children);
        for (bool xml : {false, true}) {
            QxRefPtr<QxObject> read = xml ? archive.readXml(archive.writeXml(material.get()))
                                          : archive.readBinary(archive.writeBinary(material.get()));
            // Leaves the test on a failed read, before the next line dereferences the object.
            ASSERT_TRUE(read);
            const QxMaterialState& back = *as<QxMaterialState>(read);
            EXPECT_EQ(back.getSpecular(), QxVec4f(0.5f, 0.25f, 0.125f, 1));
            EXPECT_EQ(back.getShininess(), 40.0f);
            EXPECT_EQ(back.getTexEnvCombine(), c.texEnvCombine);
            EXPECT_TRUE(back.isEnabled());
            EXPECT_TRUE(back.areValuesChanged());
        }
    }
}

// Archives are outside input: a property of the wrong type, a missing child or an object of another class
// fails the object, without a crash.
TEST(RenderStateArchive, MalformedStatesFailTheRead)
{
    EngineArchive archive;
    // Borrows the archive's class and tag tables, so the archive has to be declared first and
    // outlive it. The build functions below capture this context and the three states by
    // reference.
    QxArchiveWriteContext writing(&archive.mClasses, &archive.mTags);
    QxRefPtr<QxLightState> light = new QxLightState();
    QxRefPtr<QxBlendState> blend = new QxBlendState();
    QxRefPtr<QxMaterialState> material = new QxMaterialState();
    struct Case
    {
        const char* what;
        // Called inside the loop, so a node is built under its own case's trace message.
        std::function<QxRefPtr<QxArchiveObjectNode>()> build;
        // Null: the read must fail; otherwise checks the object read.
        std::function<void(const QxRefPtr<QxObject>&)> check;
    };
    const Case cases[] = {
        {"material: texEnvCombine as an Int",
         [&] {
             auto node = archive.node("QxMaterialState", 2);
             addMaterialColors(*node, 4);
             node->addValue("shininess", 1.0f);
             // The cast fixes the stored type as Int. The number 1 would be a fine texEnvCombine,
             // so the type alone has to fail the read.
             node->addValue("texEnvCombine", int32_t(1));
             node->addValue("enabled", true);
             return node;
         },
         nullptr},
        {"material: a colour missing",
         [&] {
             auto node = archive.node("QxMaterialState", 1);
             // Stops after specular, so shininess follows where emission is due. Version 1 is used
             // so that a missing texEnvCombine cannot be the reason for the failure.
             addMaterialColors(*node, 3);
             node->addValue("shininess", 1.0f);
             node->addValue("enabled", true);
             return node;
         },
         nullptr},
        {"lighting: the count as a Float",
         [&] {
             auto node = archive.node("QxLightingState");
             node->addValue("enabled", true);
             // The value agrees with the one light that follows, which leaves the type as the sole
             // fault.
             node->addValue("numLights", 1.0f);
             node->addChild(writing.createObjectNode("light", light.get()));
             return node;
         },
         nullptr},
        {"lighting: a blend state in a light's place",
         [&] {
             auto node = archive.node("QxLightingState");
             node->addValue("enabled", true);
             node->addValue("numLights", int32_t(2));
             node->addChild(writing.createObjectNode("light", light.get()));
             // The count of 2 is right and the first light is good, so the failure has to come
             // from the class of the second child, after a light has already been read.
             node->addChild(writing.createObjectNode("light", blend.get()));
             return node;
         },
         nullptr},
        {"lighting: fewer lights than counted",
         [&] {
             auto node = archive.node("QxLightingState");
             node->addValue("enabled", true);
             node->addValue("numLights", int32_t(2));
             node->addChild(writing.createObjectNode("light", light.get()));
             return node;
         },
         nullptr},
        {"lighting: a negative count reads no light",
         [&] {
             auto node = archive.node("QxLightingState");
             node->addValue("enabled", true);
             // A count below zero is accepted and acts as zero: no light child is looked for, and
             // the enabled flag read before it is kept.
             node->addValue("numLights", int32_t(-3));
             return node;
         },
         [](const QxRefPtr<QxObject>& read) {
             // ASSERT_TRUE returns from this lambda alone, so the loop below still goes on to the
             // binary pass after a failure here.
             ASSERT_TRUE(read);
             EXPECT_EQ(as<QxLightingState>(read)->getNumLights(), 0);
             EXPECT_TRUE(as<QxLightingState>(read)->isEnabled());
         }},
        {"light: a direction where the position's colour goes",
         [&] {
             auto node = archive.node("QxLightState");
             node->addValue("enabled", true);
             addMaterialColors(*node, 4);
             node->addValue("position", QxVec3f(0, 0, 1));
             return node;
         },
         nullptr},
        {"state set: the blend flag as an Int",
         [&] {
             // In the three state set cases the version equals the number of flags: 1 has the
             // material flag, 2 adds blend and 3 adds alpha. The false flags need no child node.
             auto node = archive.node("QxStateSet", 3);
             node->addValue("hasMaterialState", false);
             node->addValue("hasBlendState", int32_t(1));
             node->addValue("hasAlphaState", false);
             return node;
         },
         nullptr},
        {"state set: a material announced but missing",
         [&] {
             auto node = archive.node("QxStateSet", 1);
             node->addValue("hasMaterialState", true);
             return node;
         },
         nullptr},
        {"state set: a material where the blend state goes",
         [&] {
             auto node = archive.node("QxStateSet", 2);
             node->addValue("hasMaterialState", false);
             node->addValue("hasBlendState", true);
             // The child carries the expected name, blendState, so only its class is wrong.
             node->addChild(writing.createObjectNode("blendState", material.get()));
             return node;
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QxRefPtr<QxArchiveObjectNode> node = c.build();
        ASSERT_TRUE(node);
        QxRefPtr<QxObject> read = archive.fromTree(node.get());
        // A case given nullptr holds an empty function, which tests as false and selects the
        // expectation that the read fails.
        if (c.check)
            c.check(read);
        else
            EXPECT_FALSE(read);
        // The same tree through the binary format.
        const std::string bytes = archive.writeTree(node.get());
        // Without this, a failed write would hand empty bytes to the reader, and the resulting
        // null could pass for the refusal the case expects.
        ASSERT_FALSE(bytes.empty());
        QxRefPtr<QxObject> streamed = archive.readBinary(bytes);
        if (c.check)
            c.check(streamed);
        else
            EXPECT_FALSE(streamed);
    }
}

// Six light slots: an archive may fill every one of them, the last included, and one that counts more
// lights than that fails as a whole rather than dropping the extra ones or storing past the slots.
TEST(RenderStateArchive, LightingKeepsEverySlotAndRefusesMoreLightsThanSlots)
{
    EngineArchive archive;
    const int slots = QxLightingState::mscMaxLights;
    ASSERT_EQ(slots, 6);
    // Makes a light that can be recognised by its index: even ones are enabled, and red is 0.125 *
    // (i + 1). Light 2 is enabled with red 0.375 and light 3 disabled with red 0.5, so a light in
    // the wrong slot shows up.
    auto lightOf = [](int i) {
        QxRefPtr<QxLightState> light = new QxLightState();
        light->setEnabled(i % 2 == 0);
        light->setDiffuse(QxVec4f(0.125f * static_cast<float>(i + 1), 0, 0, 1));
        return light;
    };
    auto expectSlots = [&](const QxRefPtr<QxObject>& read, int count) {
        ASSERT_TRUE(read);
        const QxLightingState& back = *as<QxLightingState>(read);
        ASSERT_EQ(back.getNumLights(), count);
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE(i);
            ASSERT_TRUE(back.getLight(i));
            EXPECT_EQ(back.getLight(i)->getDiffuse(), lightOf(i)->getDiffuse());
            EXPECT_EQ(back.getLight(i)->isEnabled(), i % 2 == 0);
        }
        // The index one past the last slot, 6, must give null whatever the number of lights read.
        EXPECT_EQ(back.getLight(slots), nullptr);
    };

    // Written from a full state: one light node per slot, each read back into its own slot.
    QxRefPtr<QxLightingState> full = new QxLightingState();
    full->setEnabled(true);
    // The temporary reference from lightOf ends with this statement, so the lighting state has to
    // hold its own to keep the light.
    for (int i = 0; i < slots; ++i)
        ASSERT_TRUE(full->setLight(i, lightOf(i).get()));
    // The enabled flag and the count make two children, and six lights bring the total to 8.
    EXPECT_EQ(archive.toTree(full.get())->asObjectNode()->getChildCount(), 2u + unsigned(slots));
    expectSlots(archive.readBinary(archive.writeBinary(full.get())), slots);
    expectSlots(archive.readXml(archive.writeXml(full.get())), slots);

    // Archives made by hand with as many light nodes as they count.
    struct Case
    {
        int count;
        bool reads;
    };
    // The counts are 5, 6, 7 and 12: just below the limit, on it, one past it and far past it.
    for (const Case& c :
         {Case{slots - 1, true}, Case{slots, true}, Case{slots + 1, false}, Case{2 * slots, false}}) {
        SCOPED_TRACE(c.count);
        QxArchiveWriteContext writing(&archive.mClasses, &archive.mTags);
        QxRefPtr<QxArchiveObjectNode> node = archive.node("QxLightingState");
        node->addValue("enabled", true);
        node->addValue("numLights", int32_t(c.count));
        // Keeps the lights alive while the node is written and read, so the test does not depend
        // on what the node holds on to.
        std::vector<QxRefPtr<QxLightState>> lights;
        for (int i = 0; i < c.count; ++i) {
            lights.push_back(lightOf(i));
            node->addChild(writing.createObjectNode("light", lights.back().get()));
        }
        for (bool binary : {false, true}) {
            QxRefPtr<QxObject> read =
                binary ? archive.readBinary(archive.writeTree(node.get())) : archive.fromTree(node.get());
            if (c.reads)
                expectSlots(read, c.count);
            else
                EXPECT_FALSE(read) << (binary ? "binary" : "tree");
        }
    }
}
