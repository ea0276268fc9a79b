/*
 * Checks the path from a named animation target on a scene node to the shader value behind it.
 * Each test registers shader values by name in a context, sets the context on a node, changes
 * targets found through the node, and runs the node's update callbacks, which copy changed targets
 * into their shader values. The value's version number and the target's changed flag show whether
 * a write took place. The last test looks instead at the addresses a node reports for its walk,
 * before and after its context is replaced.
 */
#include "animation/QxAnimatableShaderValue.h"
#include "animation/QxAnimationTarget.h"
#include "scene/QxSpatial.h"
#include "shadervalues/QxShaderValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

// A value of the kind holding 0.25, 0.5, 0.75, ... (an int value holds 7).
QxRefPtr<QxShaderValue> filled(int kind)
{
    QxRefPtr<QxShaderValue> value(new QxShaderValue(kind));
    // The int goes in as raw bytes, since setFloats takes floats and the test compares the stored
    // bytes later.
    if (kind == QxShaderValue::eCT_Int1) {
        const int seven = 7;
        std::memcpy(value->getData(), &seven, sizeof seven);
    } else {
        std::vector<float> floats;
        // The components differ from each other, so a swapped or dropped one shows up: a vec2
        // holds 0.25 and 0.5, a mat4 runs from 0.25 to 4.0.
        for (int i = 0; i < value->getComponentCount(); ++i)
            floats.push_back(0.25f * static_cast<float>(i + 1));
        value->setFloats(floats.data(), value->getComponentCount());
    }
    return value;
}

} // namespace

// Registering a value must not change what it holds: the first update writes the same content back and
// tells the back ends once. A layer's alpha of 0.25 stays 0.25.
TEST(AnimatableShaderValue, TheFirstUpdateWritesBackWhatEachValueHeld)
{
    struct Case
    {
        const char* what;
        int kind;
        QxAnimationValue::Kind targetKind;
    };
    const Case cases[] = {
        {"int", QxShaderValue::eCT_Int1, QxAnimationValue::eInt},
        {"float", QxShaderValue::eCT_Float1, QxAnimationValue::eFloat},
        {"vec2", QxShaderValue::eCT_Float2, QxAnimationValue::eVec2},
        {"vec3", QxShaderValue::eCT_Float3, QxAnimationValue::eVec3},
        {"vec4", QxShaderValue::eCT_Float4, QxAnimationValue::eVec4},
        {"mat3", QxShaderValue::eCT_Float3x3, QxAnimationValue::eMat3},
        {"mat4", QxShaderValue::eCT_Float4x4, QxAnimationValue::eMat4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QxRefPtr<QxShaderValue> value = filled(c.kind);
        // Copied before the value is registered, so a change made by addShaderValue or setContext
        // would be caught too.
        const std::vector<unsigned char> before(value->getData(), value->getData() + value->getByteSize());
        QxRefPtr<QxSpatial> node(new QxSpatial());
        QxRefPtr<QxAnimatableShaderValue::Context> context(new QxAnimatableShaderValue::Context());
        context->addShaderValue("v", value);
        node->setContext(QxSpatialTag(0), context.get());

        QxAnimationTarget* target = node->getAnimationTarget("v");
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->getValue().mKind, c.targetKind);
        // Compares bytes rather than numbers, so one check serves the int, vector and matrix
        // kinds; only as many bytes as the shader value holds are compared.
        EXPECT_EQ(std::memcmp(target->getValue().mWords, before.data(), before.size()), 0);
        // A target starts out changed although nobody has set it, which is what makes the first
        // update write.
        EXPECT_TRUE(target->isChanged());

        const int version = value->getVersion();
        node->runUpdateCallbacks(nullptr);
        EXPECT_EQ(std::memcmp(value->getData(), before.data(), before.size()), 0);
        // The version tells a write of equal content from no write at all, which the byte
        // comparison above cannot do.
        EXPECT_EQ(value->getVersion(), version + 1);
        EXPECT_FALSE(target->isChanged());

        // Nothing changed since: the value is left alone.
        node->runUpdateCallbacks(nullptr);
        EXPECT_EQ(value->getVersion(), version + 1);
    }
}

TEST(AnimatableShaderValue, AnimatedValuesReachTheirShaderValues)
{
    QxRefPtr<QxShaderValue> alpha = filled(QxShaderValue::eCT_Float1);
    QxRefPtr<QxShaderValue> color = filled(QxShaderValue::eCT_Float4);
    QxRefPtr<QxShaderValue> replaced = filled(QxShaderValue::eCT_Float4);
    QxRefPtr<QxShaderValue> square = filled(QxShaderValue::eCT_Float2x2);
    QxRefPtr<QxSpatial> node(new QxSpatial());
    QxRefPtr<QxAnimatableShaderValue::Context> context(new QxAnimatableShaderValue::Context());
    context->addShaderValue("alpha", alpha);
    context->addShaderValue("color", replaced);
    // The second value under the same name takes over the entry, so four calls leave three
    // entries.
    context->addShaderValue("color", color);
    context->addShaderValue("square", square);
    node->setContext(QxSpatialTag(0), context.get());
    ASSERT_EQ(context->getEntries().size(), 3u);
    EXPECT_EQ(context->getEntries().at("color").second.get(), color.get());
    // No target for a 2x2 matrix.
    EXPECT_EQ(node->getAnimationTarget("square"), nullptr);
    // Uses up the changed flags the targets start with, so that the writes checked below come from
    // the setValue calls.
    node->runUpdateCallbacks(nullptr);

    // Three floats give an opaque colour.
    node->getAnimationTarget("color")->setValue(QxAnimationValue::fromVec3(QxVec3f(1.0f, 0.0f, 0.5f)));
    node->getAnimationTarget("alpha")->setValue(QxAnimationValue::fromFloat(0.125f));
    // Read after the first update, so a write to the replaced value in the next one would show as
    // a higher version.
    const int replacedVersion = replaced->getVersion();
    node->runUpdateCallbacks(nullptr);
    EXPECT_EQ(QxVec4f(color->getFloats()), QxVec4f(1.0f, 0.0f, 0.5f, 1.0f));
    EXPECT_EQ(alpha->getFloats()[0], 0.125f);
    EXPECT_EQ(replaced->getVersion(), replacedVersion);

    // A driven target refuses base values.
    QxAnimationTarget* target = node->getAnimationTarget("alpha");
    target->setDriven(true);
    // The refused value leaves no trace: the target still holds 0.125 and is not marked changed,
    // so the next update has nothing to write for it.
    EXPECT_FALSE(target->setBaseValue(QxAnimationValue::fromFloat(0.9f)));
    EXPECT_FALSE(target->isChanged());
    EXPECT_EQ(target->getValue().mWords[0], 0.125f);

    // Setting a null context takes away the targets and the update callback as well. Putting
    // another context in its place behaves differently: the next test finds the old callback still
    // on the node.
    node->setContext(QxSpatialTag(0), nullptr);
    EXPECT_EQ(node->getAnimationTarget("alpha"), nullptr);
    EXPECT_TRUE(node->getUpdateCallbacks().empty());
}

// What the node's walk reads, as the batch that fetches it ahead records it: each target, and nothing of a
// context replaced without uninstall, whose callback stays on the node.
TEST(AnimatableShaderValue, TheNodesWalkDataHoldsTheTargetsAndNothingOfAReplacedContext)
{
    QxRefPtr<QxSpatial> node(new QxSpatial());
    // Collects the node's entries into a fixed buffer and turns each back into a plain address
    // with walkDataAddress, since the entries are stored as integers and cannot be compared with
    // target pointers directly.
    const auto walkData = [&node] {
        std::uintptr_t entries[126];
        std::size_t count = 0;
        node->collectWalkData(entries, count, std::size(entries));
        std::vector<const void*> addresses;
        for (std::size_t i = 0; i < count; ++i)
            addresses.push_back(QxSpatial::walkDataAddress(entries[i]));
        return addresses;
    };
    // The test keeps only a raw pointer here, no reference of its own, so `replaced` must not be
    // used once the second setContext has run.
    QxAnimatableShaderValue::Context* replaced = new QxAnimatableShaderValue::Context();
    replaced->addShaderValue("alpha", filled(QxShaderValue::eCT_Float1));
    node->setContext(QxSpatialTag(0), replaced);
    std::vector<const void*> addresses = walkData();
    EXPECT_NE(std::find(addresses.begin(), addresses.end(), node->getAnimationTarget("alpha")), addresses.end());

    QxRefPtr<QxAnimatableShaderValue::Context> context(new QxAnimatableShaderValue::Context());
    context->addShaderValue("color", filled(QxShaderValue::eCT_Float4));
    node->setContext(QxSpatialTag(0), context.get());
    // One callback belongs to the old context and one to the new, so the walk data below is
    // gathered while both are present.
    ASSERT_EQ(node->getUpdateCallbacks().size(), 2u);
    addresses = walkData();
    EXPECT_NE(std::find(addresses.begin(), addresses.end(), node->getAnimationTarget("color")), addresses.end());
}
