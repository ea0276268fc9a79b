/*
 * Archives state sets and several of their state classes, each through a write function and a read
 * function that a Layout pairs with a class name and a version. Values are read back by position,
 * not by name, so a reader must ask for the same types in the same order as its writer added them.
 * Versioned classes use a template argument to decide which fields take part, and writer and
 * reader must test it at the same places. State sets and lighting states also contain nested
 * objects, read through readObjectOf(). A reader returns false at the first value or object it
 * can't get.
 */
#include "renderer/QxRendererSerializers.h"
#include "renderstates/QxAlphaState.h"
#include "renderstates/QxBlendState.h"
#include "renderstates/QxLightState.h"
#include "renderstates/QxLightingState.h"
#include "renderstates/QxMaterialState.h"
#include "renderstates/QxStateSet.h"
#include "serializers/QxArchiveReadContext.h"

using QxPropertyReading::readObjectOf;

namespace {

// State sets archive their effective states (own, else inherited through the parent chain); a set read
// back owns them all and has no parent.
template <int Version>
void writeStateSet(QxObject& object, QxPropertySerializer& node, QxArchiveWriteContext& context)
{
    // The cast is unchecked. It holds because the layouts at the end pair this function with the
    // class name QxStateSet; the other functions here rely on the same pairing.
    auto& set = static_cast<QxStateSet&>(object);
    node.addOptionalObject("hasMaterialState", "materialState", set.getMaterialState(), context);
    // Version 1 holds the material alone, version 2 adds blending and version 3 adds the alpha
    // state. Kinds without a line here, such as fog and lighting, are not archived with the set.
    if (Version >= 2)
        node.addOptionalObject("hasBlendState", "blendState", set.getBlendState(), context);
    if (Version >= 3)
        node.addOptionalObject("hasAlphaState", "alphaState", set.getAlphaState(), context);
}

// One "has..." Bool and, when true, a state of class `className`: a mistyped flag or a missing or mistyped
// state fails the read. A false flag leaves the set's own state of that kind as it was.
template <class State>
bool readState(QxArchiveReadContext& context, const char* className, QxStateSet& set,
               void (QxStateSet::*setter)(State*))
{
    bool present = false;
    if (!context.readValue(present))
        return false;
    if (!present)
        return true;
    // The counted pointer keeps the state alive until the setter has stored it. The class name
    // check is what makes the cast to State below valid.
    QxRefPtr<QxObject> state = readObjectOf(context, "state", className);
    if (!state)
        return false;
    (set.*setter)(static_cast<State*>(state.get()));
    return true;
}

template <int Version> bool readStateSet(QxObject& object, QxArchiveReadContext& context)
{
    auto& set = static_cast<QxStateSet&>(object);
    // The && chain stops at the first failure, and states already set by then stay in the set. In
    // version 2 the last term is true without reading anything, so no alpha flag is expected.
    return readState(context, "QxMaterialState", set, &QxStateSet::setMaterialState) &&
           (Version < 2 || readState(context, "QxBlendState", set, &QxStateSet::setBlendState)) &&
           (Version < 3 || readState(context, "QxAlphaState", set, &QxStateSet::setAlphaState));
}

template <int Version>
void writeMaterialState(QxObject& object, QxPropertySerializer& node, QxArchiveWriteContext&)
{
    auto& material = static_cast<QxMaterialState&>(object);
    node.addValue("ambient", material.getAmbient());
    node.addValue("diffuse", material.getDiffuse());
    node.addValue("specular", material.getSpecular());
    node.addValue("emission", material.getEmission());
    node.addValue("shininess", material.getShininess());
    // Lies between shininess and enabled, so version 1 goes straight from one to the other.
    // readMaterialState() has its version test at the same place.
    if (Version >= 2)
        node.addValue("texEnvCombine", material.getTexEnvCombine());
    node.addValue("enabled", material.isEnabled());
}

template <int Version> bool readMaterialState(QxObject& object, QxArchiveReadContext& context)
{
    auto& material = static_cast<QxMaterialState&>(object);
    // One colour and one float serve as buffers for all the fields. Each value is stored as soon
    // as it is read, so a failure part-way leaves the earlier fields changed.
    QxVec4f color;
    float value = 0.0f;
    bool enabled = false;
    if (!context.readValue(color))
        return false;
    material.setAmbient(color);
    if (!context.readValue(color))
        return false;
    material.setDiffuse(color);
    if (!context.readValue(color))
        return false;
    material.setSpecular(color);
    if (!context.readValue(color))
        return false;
    material.setEmission(color);
    if (!context.readValue(value))
        return false;
    material.setShininess(value);
    // With version 1 the material keeps the texEnvCombine it had, which is 0 for a new one.
    if (Version >= 2) {
        if (!context.readValue(value))
            return false;
        material.setTexEnvCombine(value);
    }
    if (!context.readValue(enabled))
        return false;
    material.setEnabled(enabled);
    // Has to follow the last setter, since it copies the fields as they are now into the bound
    // values. A failed read never gets here.
    material.updateShaderValues();
    return true;
}

// Archived in place of an empty slot below the light count, so that every slot has a light node and the
// slots keep their indices. Never changed; its address stays unique for the write context's object ids.
QxLightState* unlitSlot()
{
    // Created on the first call, once even if threads race for it. The static reference keeps the
    // light alive after each write has finished.
    static const QxRefPtr<QxLightState> msUnlit(new QxLightState());
    return msUnlit.get();
}

// The ambient intensity is not archived.
void writeLightingState(QxObject& object, QxPropertySerializer& node, QxArchiveWriteContext& context)
{
    auto& lighting = static_cast<QxLightingState&>(object);
    node.addValue("enabled", lighting.isEnabled());
    // Comes before the lights because the reader needs it to know how many to expect.
    node.addValue("numLights", static_cast<int32_t>(lighting.getNumLights()));
    for (int i = 0; i < lighting.getNumLights(); ++i) {
        // With a count of 3 and only slot 2 filled, the unlit light is added twice and then the
        // real one. After reading, slots 0 and 1 hold disabled lights instead of null.
        QxLightState* light = lighting.getLight(i);
        node.addObject("light", light ? light : unlitSlot(), context);
    }
}

// More lights than the six slots fail the read, as does a missing or mistyped light.
bool readLightingState(QxObject& object, QxArchiveReadContext& context)
{
    auto& lighting = static_cast<QxLightingState&>(object);
    bool enabled = false;
    int32_t count = 0;
    if (!context.readValue(enabled))
        return false;
    lighting.setEnabled(enabled);
    // Tested before any light is read: 6 passes and 7 fails. The enabled flag has already been
    // changed by then.
    if (!context.readValue(count) || count > QxLightingState::mscMaxLights)
        return false;
    for (int32_t i = 0; i < count; ++i) {
        QxRefPtr<QxObject> light = readObjectOf(context, "light", "QxLightState");
        if (!light)
            return false;
        // The result can be ignored because i stays below the checked count. Each call raises the
        // light count as needed, so three lights take a new state to 1, 2 and 3. A state that
        // already had more lights keeps its higher count and its later slots.
        lighting.setLight(i, static_cast<QxLightState*>(light.get()));
    }
    return true;
}

void writeLightState(QxObject& object, QxPropertySerializer& node, QxArchiveWriteContext&)
{
    auto& light = static_cast<QxLightState&>(object);
    // The reader takes these in blocks: the flag, five four-float vectors from ambient to
    // position, the direction, then five floats from exponent to quadAtt. Moving a line changes
    // which array entry a value lands in. The light's index and spot sampler are not archived.
    node.addValue("enabled", light.isEnabled());
    node.addValue("ambient", light.getAmbient());
    node.addValue("diffuse", light.getDiffuse());
    node.addValue("specular", light.getSpecular());
    node.addValue("emission", light.getEmission());
    node.addValue("position", light.getPosition());
    node.addValue("direction", light.getDirection());
    node.addValue("exponent", light.getExponent());
    node.addValue("cutoff", light.getCutoff());
    node.addValue("constAtt", light.getConstAtt());
    node.addValue("linAtt", light.getLinAtt());
    node.addValue("quadAtt", light.getQuadAtt());
}

bool readLightState(QxObject& object, QxArchiveReadContext& context)
{
    auto& light = static_cast<QxLightState&>(object);
    bool enabled = false;
    // Everything goes into locals first, so a failed read leaves the light as it was, unlike
    // readMaterialState().
    QxVec4f colors[5];
    QxVec3f direction;
    float values[5] = {};
    if (!context.readValue(enabled))
        return false;
    for (QxVec4f& color : colors)
        if (!context.readValue(color))
            return false;
    if (!context.readValue(direction))
        return false;
    for (float& value : values)
        if (!context.readValue(value))
            return false;
    light.setEnabled(enabled);
    light.setAmbient(colors[0]);
    light.setDiffuse(colors[1]);
    light.setSpecular(colors[2]);
    light.setEmission(colors[3]);
    // The position shares the colour array because it also has four floats and directly follows
    // the emission.
    light.setPosition(colors[4]);
    light.setDirection(direction);
    light.setExponent(values[0]);
    light.setCutoff(values[1]);
    light.setConstAtt(values[2]);
    light.setLinAtt(values[3]);
    light.setQuadAtt(values[4]);
    // Bound values are not written here, but a newly made light already starts with its
    // values-changed flag true.
    return true;
}

void writeBlendState(QxObject& object, QxPropertySerializer& node, QxArchiveWriteContext&)
{
    auto& blend = static_cast<QxBlendState&>(object);
    node.addValue("enabled", blend.isEnabled());
    // Both factors are stored as 32-bit integers, the type readBlendState() asks for.
    node.addValue("srcBlend", static_cast<int32_t>(blend.getSrcBlend()));
    node.addValue("dstBlend", static_cast<int32_t>(blend.getDstBlend()));
}

bool readBlendState(QxObject& object, QxArchiveReadContext& context)
{
    auto& blend = static_cast<QxBlendState&>(object);
    bool enabled = false;
    int32_t source = 0;
    int32_t destination = 0;
    // Evaluation from left to right gives the stream order, and the first failure returns before
    // the blend state is touched.
    if (!context.readValue(enabled) || !context.readValue(source) || !context.readValue(destination))
        return false;
    blend.setEnabled(enabled);
    blend.setSrcBlend(source);
    blend.setDstBlend(destination);
    return true;
}

void writeAlphaState(QxObject& object, QxPropertySerializer& node, QxArchiveWriteContext&)
{
    auto& alpha = static_cast<QxAlphaState&>(object);
    node.addValue("enabled", alpha.isEnabled());
    node.addValue("reference", alpha.getReference());
    node.addValue("compareFunc", static_cast<int32_t>(alpha.getCompareFunc()));
}

bool readAlphaState(QxObject& object, QxArchiveReadContext& context)
{
    auto& alpha = static_cast<QxAlphaState&>(object);
    bool enabled = false;
    float reference = 0.0f;
    int32_t function = 0;
    // The reference value sits between the flag and the compare function, as in writeAlphaState().
    // The state changes only when all three reads succeed.
    if (!context.readValue(enabled) || !context.readValue(reference) || !context.readValue(function))
        return false;
    alpha.setEnabled(enabled);
    alpha.setReference(reference);
    alpha.setCompareFunc(function);
    return true;
}

} // namespace

namespace QxRendererSerializers {
// The number in a layout and its template arguments must agree. Pairing version 2 with
// readStateSet<3> would make the reader look for an alpha flag that writeStateSet<2> never wrote.
const QxPropertySerializer::Layout mscStateSetV1{"QxStateSet", 1, &writeStateSet<1>, &readStateSet<1>};
const QxPropertySerializer::Layout mscStateSetV2{"QxStateSet", 2, &writeStateSet<2>, &readStateSet<2>};
const QxPropertySerializer::Layout mscStateSetV3{"QxStateSet", 3, &writeStateSet<3>, &readStateSet<3>};
const QxPropertySerializer::Layout mscMaterialStateV1{"QxMaterialState", 1, &writeMaterialState<1>,
                                                      &readMaterialState<1>};
// Differs from version 1 by the one float for texEnvCombine.
const QxPropertySerializer::Layout mscMaterialStateV2{"QxMaterialState", 2, &writeMaterialState<2>,
                                                      &readMaterialState<2>};
// This class and the three below have a single version, so their functions are not templates.
const QxPropertySerializer::Layout mscLightingState{"QxLightingState", 1, &writeLightingState, &readLightingState};
const QxPropertySerializer::Layout mscLightState{"QxLightState", 1, &writeLightState, &readLightState};
const QxPropertySerializer::Layout mscBlendState{"QxBlendState", 1, &writeBlendState, &readBlendState};
const QxPropertySerializer::Layout mscAlphaState{"QxAlphaState", 1, &writeAlphaState, &readAlphaState};
} // namespace QxRendererSerializers
