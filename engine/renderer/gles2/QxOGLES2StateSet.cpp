/*
 * Applies a state set for a pass: it sends the render states to the renderer, writes alpha, fog,
 * material and light values into the shader parameters, enables the program and binds the
 * samplers. build looks uniforms and samplers up by name and keeps their indices; enable repeats
 * it after invalidate or when the set has other parameters. Values are written before the program
 * is enabled, because features picks the program variant from them. The outcome goes into the
 * shared render state as mPassProgramReady and mPassAlphaFromVertex, which the renderer reads when
 * it draws.
 */
#include "renderer/gles2/QxOGLES2StateSet.h"

#include "renderer/QxGraphicsProgram.h"
#include "renderer/gles2/QxOGLES2Functions.h"
#include "renderer/gles2/QxOGLES2GraphicsProgram.h"
#include "renderer/gles2/QxOGLES2RenderState.h"
#include "renderer/gles2/QxOGLES2Renderer.h"
#include "renderer/gles2/QxOGLES2Texture.h"
#include "renderstates/QxAlphaState.h"
#include "renderstates/QxBlendState.h"
#include "renderstates/QxClearState.h"
#include "renderstates/QxColorMaskState.h"
#include "renderstates/QxCullState.h"
#include "renderstates/QxDepthState.h"
#include "renderstates/QxFogState.h"
#include "renderstates/QxStateSet.h"
#include "renderstates/QxStencilState.h"
#include "renderstates/QxWireState.h"
#include "shadervalues/QxShaderParameters.h"
#include "shadervalues/QxShaderValue.h"
#include "textures/QxTexture2D.h"
#include "textures/QxTextureCube.h"
#include "textures/QxTextureSampler.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// build reads this table by Named value, so the entries must stay in the order of that
// enumeration.
const char* const scNamedUniforms[] = {"uAlphaRef",   "uAlphaTest", "uFogStart", "uFogEnd",
                                       "uFogDensity", "uFogColor",  "uNumLights"};

// In the order of QxMaterialState::BoundValue.
const char* const scMaterialUniforms[] = {"uMaterialAmbient",  "uMaterialDiffuse",   "uMaterialSpecular",
                                          "uMaterialEmission", "uMaterialShininess", "uMaterialTexEnvCombine"};

// In the order of QxLightState::BoundValue, after "uLight[i].".
const char* const scLightUniforms[] = {"position",
                                       "direction",
                                       "cutoff",
                                       "exponent",
                                       "constantAttenuation",
                                       "linearAttenuation",
                                       "quadraticAttenuation",
                                       "ambient",
                                       "diffuse",
                                       "specular",
                                       "emission"};

// Builds the name GLSL gives a member of an array of structures: light 2 and "diffuse" give
// "uLight[2].diffuse".
std::string lightName(int light, const char* member)
{
    return "uLight[" + std::to_string(light) + "]." + member;
}

QxOGLES2Renderer& backEnd(QxRenderer* renderer)
{
    // The cast is not checked; it holds because QxOGLES2Renderer makes these objects and passes
    // itself.
    return *static_cast<QxOGLES2Renderer*>(renderer);
}

// A new value holding the light's current value of one uniform.
QxShaderValue* lightValue(const QxLightState& light, int which)
{
    float data[4] = {};
    // A single float unless a case says otherwise, so the scalar cases only fill data[0].
    int kind = QxShaderValue::eCT_Float1;
    auto four = [&](const QxVec4f& v) {
        kind = QxShaderValue::eCT_Float4;
        std::copy(v.data(), v.data() + 4, data);
    };
    switch (which) {
    case QxLightState::ePositionValue:
        four(light.getPosition());
        break;
    case QxLightState::eDirectionValue:
        kind = QxShaderValue::eCT_Float3;
        std::copy(light.getDirection().data(), light.getDirection().data() + 3, data);
        break;
    case QxLightState::eCutoffValue:
        data[0] = light.getCutoff();
        break;
    case QxLightState::eExponentValue:
        data[0] = light.getExponent();
        break;
    case QxLightState::eConstAttValue:
        data[0] = light.getConstAtt();
        break;
    case QxLightState::eLinAttValue:
        data[0] = light.getLinAtt();
        break;
    case QxLightState::eQuadAttValue:
        data[0] = light.getQuadAtt();
        break;
    case QxLightState::eAmbientValue:
        four(light.getAmbient());
        break;
    case QxLightState::eDiffuseValue:
        four(light.getDiffuse());
        break;
    case QxLightState::eSpecularValue:
        four(light.getSpecular());
        break;
    // Emission, and also any value the cases above do not name.
    default:
        four(light.getEmission());
        break;
    }
    // The caller takes the new value over; build puts it into a QxRefPtr at once.
    QxShaderValue* value = new QxShaderValue(kind);
    value->setFloats(data, QxShaderValue::getComponentCount(kind));
    return value;
}

// Gives the material shader values for the attributes that have none yet, holding their current values:
// the values the pass programs' material uniforms take, which updateShaderValues keeps current when the
// material changes.
void bindMaterialValues(QxMaterialState& material)
{
    const float* fields[QxMaterialState::eBoundValueCount] = {material.getAmbient().data(),
                                                              material.getDiffuse().data(),
                                                              material.getSpecular().data(),
                                                              material.getEmission().data(),
                                                              nullptr,
                                                              nullptr};
    const float shininess = material.getShininess();
    const float texEnvCombine = material.getTexEnvCombine();
    // The two scalars have no array to point to, so their slots take the addresses of the locals
    // above, which live until the loop is done.
    fields[QxMaterialState::eShininessValue] = &shininess;
    fields[QxMaterialState::eTexEnvCombineValue] = &texEnvCombine;
    for (int which = 0; which < QxMaterialState::eBoundValueCount; ++which) {
        // A value that exists is kept, so state sets sharing a material use the same value
        // objects, and the pointer comparison in applyMaterial stays meaningful.
        if (material.getBoundValue(which))
            continue;
        // Relies on the enumeration placing the four colours before shininess: those take four
        // floats, the rest one.
        const bool colour = which < QxMaterialState::eShininessValue;
        QxRefPtr<QxShaderValue> value(
            new QxShaderValue(colour ? QxShaderValue::eCT_Float4 : QxShaderValue::eCT_Float1));
        value->setFloats(fields[which], colour ? 4 : 1);
        material.setBoundValue(which, value.get());
    }
}

} // namespace

QxOGLES2StateSet::QxOGLES2StateSet(QxRenderer* renderer, const QxStateSet* stateSet) : QxGraphicsObject(renderer)
{
    build(*stateSet);
}

void QxOGLES2StateSet::invalidate()
{
    // Only marks the indices as stale. The next enable builds again, so this makes no GL call and
    // can be repeated at no cost.
    mBuilt = false;
}

void QxOGLES2StateSet::build(const QxStateSet& stateSet)
{
    mBuilt = true;
    mParameters = stateSet.getShaderParameters();
    QxShaderParameters* parameters = mParameters.get();
    // Without parameters every lookup gives -1, the index that the later steps skip. An index of 0
    // or more therefore also proves that the parameters exist.
    auto indexOf = [parameters](const std::string& name) {
        return parameters ? parameters->getValueIndex(name) : -1;
    };

    mColorMatrixIndex = indexOf("uCMatrix");
    mLayerAlphaIndex = indexOf("uLayerAlpha");
    mAlphaIndex = indexOf("uAlpha");
    // The values may be other objects now, so the remembered features no longer count. This is
    // also the one place where the colour matrix is forgotten as seen.
    mFeaturesKnown = false;
    mColorMatrixSeen = false;
    const int lineWidth = indexOf("uLineWidth");
    mLineWidth = lineWidth >= 0 ? parameters->getValue(lineWidth) : nullptr;
    for (int named = 0; named < eNamedCount; ++named) {
        mIndices[named] = indexOf(scNamedUniforms[named]);
        // The set's own copy, so that writing it changes this pass only.
        mValues[named] = mIndices[named] >= 0 ? parameters->editValue(mIndices[named]) : nullptr;
    }
    for (int which = 0; which < QxMaterialState::eBoundValueCount; ++which) {
        mMaterialIndices[which] = indexOf(scMaterialUniforms[which]);
        // Forgetting what was handed over makes applyMaterial set each value again, which new
        // parameters need.
        mMaterialSet[which] = nullptr;
    }
    const QxLightingState* lighting = stateSet.getLightingState();
    // A set without lighting has 0 lights, and the count is clamped because it bounds the
    // fixed-size arrays below.
    const int lights = lighting ? std::clamp(lighting->getNumLights(), 0, QxLightingState::mscMaxLights) : 0;
    // Visits all slots, not just the used ones, so no index of an earlier build survives. Slots
    // from the light count upwards keep -1, which applyLighting skips.
    for (int i = QxLightingState::mscMaxLights - 1; i >= 0; --i) {
        mSpotSet[i] = nullptr;
        mSpotIndices[i] = -1;
        for (int which = 0; which < QxLightState::eBoundValueCount; ++which) {
            mLightIndices[i][which] = -1;
            mLightSet[i][which] = nullptr;
        }
        if (i >= lights)
            continue;
        if (QxLightState* light = lighting->getLight(i)) {
            for (int which = 0; which < QxLightState::eBoundValueCount; ++which) {
                // Unlike the material's values, a light's values are replaced on each build.
                // Another state set with the same light then finds a pointer it has not handed
                // over yet, and applyLighting passes the new value on.
                QxRefPtr<QxShaderValue> value(lightValue(*light, which));
                light->setBoundValue(which, value.get());
            }
        }
        for (int which = 0; which < QxLightState::eBoundValueCount; ++which)
            mLightIndices[i][which] = indexOf(lightName(i, scLightUniforms[which]));
        // The spot texture is a sampler and not a value, so it is looked up among the samplers.
        mSpotIndices[i] = parameters ? parameters->getSamplerIndex(lightName(i, "spotTex")) : -1;
    }
}

void QxOGLES2StateSet::write(Named named, const float* values, int count)
{
    QxShaderValue* value = mValues[named].get();
    if (!value)
        return;
    // Never more than the value holds: four colour floats offered to a three-component value write
    // three.
    count = std::min(count, value->getComponentCount());
    // An equal value is not written again, so features does not see a change where there is none.
    // The comparison is by bytes.
    if (std::memcmp(value->getFloats(), values, sizeof(float) * static_cast<size_t>(count)) != 0)
        value->setFloats(values, count);
}

void QxOGLES2StateSet::write(Named named, int integer)
{
    QxShaderValue* value = mValues[named].get();
    // The integer is stored as raw bytes in the value, which must be large enough for them.
    if (!value || value->getByteSize() < static_cast<int>(sizeof integer))
        return;
    if (std::memcmp(value->getData(), &integer, sizeof integer) != 0) {
        std::memcpy(value->getData(), &integer, sizeof integer);
        // The bytes were copied past the value's own setters, so the version is raised by hand.
        // Without it features would keep its old answer, for example after the alpha test was
        // switched on.
        value->incrementVersion();
    }
}

void QxOGLES2StateSet::enable(QxRenderer* renderer, const QxStateSet* stateSet)
{
    QxOGLES2Renderer& backend = backEnd(renderer);
    QxOGLES2RenderState& state = backend.state();
    // Parameters are compared by identity: the kept indices are valid only for the object they
    // were looked up in.
    if (!mBuilt || stateSet->getShaderParameters() != mParameters.get())
        build(*stateSet);

    // glLineWidth rejects widths of 0 or less. The value is read on each enable, so a new width
    // needs no rebuild.
    if (mLineWidth && mLineWidth->getKind() == QxShaderValue::eCT_Float1 && mLineWidth->getFloats()[0] > 0.0f)
        backend.gl().glLineWidth(mLineWidth->getFloats()[0]);

    // A state the set does not have is left alone, so what an earlier state set put in place stays
    // in force.
    if (const QxBlendState* blend = stateSet->getBlendState())
        backend.setBlendState(blend);
    if (const QxCullState* cull = stateSet->getCullState())
        backend.setCullState(cull);
    if (const QxColorMaskState* mask = stateSet->getColorMaskState())
        backend.setColorMaskState(mask);
    if (const QxDepthState* depth = stateSet->getDepthState())
        backend.setDepthState(depth);
    if (const QxStencilState* stencil = stateSet->getStencilState())
        backend.setStencilState(stencil);
    if (const QxWireState* wire = stateSet->getWireState())
        backend.setWireState(wire);
    // Clears at once, and comes after the colour mask, depth and stencil states because glClear
    // obeys the write masks these have just set.
    if (const QxClearState* clear = stateSet->getClearState())
        backend.setClearState(clear);

    // Reset before the early return, so that a set without a program cannot draw with the
    // readiness of the previous pass.
    state.mPassProgramReady = false;
    state.mPassAlphaFromVertex = false;
    const QxGraphicsProgram* program = stateSet->getProgram();
    if (!program)
        return;

    if (const QxAlphaState* alpha = stateSet->getAlphaState()) {
        const float reference = alpha->getReference();
        write(eAlphaRef, &reference, 1);
        // A disabled test is written as 0 and not skipped, since the parameters would otherwise
        // keep the 1 of an earlier enable.
        write(eAlphaTest, alpha->isEnabled() ? 1 : 0);
    }
    if (const QxFogState* fog = stateSet->getFogState()) {
        if (fog->isEnabled()) {
            const float start = fog->getStart();
            const float end = fog->getEnd();
            const float density = fog->getDensity();
            write(eFogStart, &start, 1);
            write(eFogEnd, &end, 1);
            write(eFogDensity, &density, 1);
            write(eFogColor, fog->getColor().data(), 4);
        } else {
            // Zero density is how disabled fog reaches the program: features then leaves the fog
            // bit out, so start, end and colour need no update.
            const float none = 0.0f;
            write(eFogDensity, &none, 1);
        }
    }
    if (QxMaterialState* material = stateSet->getMaterialState())
        applyMaterial(*material);
    if (const QxLightingState* lighting = stateSet->getLightingState())
        applyLighting(*lighting);

    const QxShaderParameters* parameters = mParameters.get();
    // On first use the renderer realises the program. Its realisation can still be missing
    // afterwards, hence the null checks that follow.
    if (!program->getRealised())
        renderer->enable(program, parameters);
    auto* used = static_cast<QxOGLES2GraphicsProgram*>(program->getRealised());
    // features reads the values written above, so the variant fits this pass's alpha test, fog,
    // lights and colour matrix. With variants switched off the full program is used.
    if (used && backend.getProgramVariants())
        used = used->variant(features(), program, parameters);
    if (used)
        used->enable(renderer, program, parameters);
    // Being enabled is not enough: the program must have linked and be the current one in the
    // cache. Otherwise drawGeometry would draw with whatever program GL still has.
    state.mPassProgramReady = used && used->isLinked() && state.mCurrentProgram == used;
    // Asked of the variant in use and not of the full program, because the answer depends on the
    // variant's features.
    state.mPassAlphaFromVertex = state.mPassProgramReady && alphaFromVertex(*used);

    applySamplers(backend);
}

unsigned QxOGLES2StateSet::features()
{
    // The positions matter below: 0 is the alpha test, 1 the fog density, 2 the colour matrix and
    // 3 the light count. The remembered values and versions use the same positions.
    QxShaderValue* const values[scFeatureValueCount] = {
        mValues[eAlphaTest].get(), mValues[eFogDensity].get(),
        mColorMatrixIndex >= 0 ? mParameters->getValue(mColorMatrixIndex) : nullptr, mValues[eNumLights].get()};
    // The last answer stands while all four values are the same objects at the same versions. A
    // replaced object counts as a change even if its version happens to match.
    bool changed = !mFeaturesKnown;
    for (int i = 0; i < scFeatureValueCount; ++i)
        changed = changed || values[i] != mFeatureValues[i].get() ||
                  (values[i] && values[i]->getVersion() != mFeatureVersions[i]);
    if (!changed)
        return mFeatures;
    for (int i = 0; i < scFeatureValueCount; ++i) {
        mFeatureValues[i] = values[i];
        mFeatureVersions[i] = values[i] ? values[i]->getVersion() : 0;
    }
    mFeaturesKnown = true;

    // Without a value a uniform keeps GL's zero: no alpha test, no fog, no lights, but a zero colour matrix,
    // which the full program applies.
    const auto positive = [](const QxShaderValue* value) {
        // Copied out bytewise, since the value keeps the integer as raw bytes. A missing value, or
        // one too small for an integer, counts as not positive.
        int integer = 0;
        if (!value || value->getByteSize() < static_cast<int>(sizeof integer))
            return false;
        std::memcpy(&integer, value->getData(), sizeof integer);
        return integer > 0;
    };
    unsigned features = 0;
    // The alpha test's flag is tested against 0 by the program.
    if (const QxShaderValue* test = values[0]; test && test->getByteSize() >= static_cast<int>(sizeof(int))) {
        int on = 0;
        std::memcpy(&on, test->getData(), sizeof on);
        if (on != 0)
            features |= QxOGLES2GraphicsProgram::eAlphaTest;
    }
    if (positive(values[3]))
        features |= QxOGLES2GraphicsProgram::eLighting;
    if (const QxShaderValue* density = values[1];
        density && density->getKind() == QxShaderValue::eCT_Float1 && density->getFloats()[0] > 0.0f)
        features |= QxOGLES2GraphicsProgram::eFog;
    const QxShaderValue* matrix = values[2];
    // In a 4x4 matrix the indices divisible by 5 (0, 5, 10, 15) are the diagonal, which must hold
    // 1, and the other entries must hold 0. A missing matrix, or one of another kind, is not an
    // identity.
    bool identity = matrix && matrix->getKind() == QxShaderValue::eCT_Float4x4;
    for (int i = 0; identity && i < 16; ++i)
        identity = matrix->getFloats()[i] == (i % 5 == 0 ? 1.0f : 0.0f);
    // Stays set until the next build. A matrix that passes through identity while it is animated
    // thus keeps its variant instead of switching programs back and forth.
    mColorMatrixSeen = mColorMatrixSeen || !identity;
    if (mColorMatrixSeen)
        features |= QxOGLES2GraphicsProgram::eColorMatrix;
    // Fog and lighting both bring the eye-space feature with them: fog alone sets two bits, the
    // alpha test alone only its own.
    if (features & (QxOGLES2GraphicsProgram::eFog | QxOGLES2GraphicsProgram::eLighting))
        features |= QxOGLES2GraphicsProgram::eEyeSpace;
    mFeatures = features;
    return features;
}

bool QxOGLES2StateSet::alphaFromVertex(const QxOGLES2GraphicsProgram& program) const
{
    // The answer lets switchBlending treat opaque vertex colours as opaque fragments, so each
    // doubt below must end in false: a wrong true would draw translucent fragments without
    // blending.
    if (!program.takesAlphaFromVertex())
        return false;
    // A value the parameters lack leaves GL's zero in the uniform: a transparent fragment.
    const auto one = [this](int index) {
        // Exactly 1 is required, since a factor of 0.99 already makes opaque vertices translucent.
        const QxShaderValue* value = index >= 0 ? mParameters->getValue(index) : nullptr;
        return value && value->getKind() == QxShaderValue::eCT_Float1 && value->getFloats()[0] == 1.0f;
    };
    if (!one(mLayerAlphaIndex) || !one(mAlphaIndex))
        return false;
    // A variant without the colour matrix does not apply it, so the matrix cannot change alpha.
    if (!(program.getFeatures() & QxOGLES2GraphicsProgram::eColorMatrix))
        return true;
    // The matrix's last row (column-major) gives alpha: it must keep alpha and take nothing from the colour.
    const QxShaderValue* matrix = mColorMatrixIndex >= 0 ? mParameters->getValue(mColorMatrixIndex) : nullptr;
    if (!matrix || matrix->getKind() != QxShaderValue::eCT_Float4x4)
        return false;
    const float* m = matrix->getFloats();
    // The resulting alpha is m[3] * r + m[7] * g + m[11] * b + m[15] * a. With 0, 0, 0, 1 that is
    // a itself, while an m[3] of -0.5 would take 0.5 off the alpha of a fully red fragment.
    return m[3] == 0.0f && m[7] == 0.0f && m[11] == 0.0f && m[15] == 1.0f;
}

void QxOGLES2StateSet::applyMaterial(QxMaterialState& material)
{
    QxShaderParameters* parameters = mParameters.get();
    // Done on each enable, because the material may have been given to the set after the last
    // build.
    bindMaterialValues(material);
    for (int which = 0; which < QxMaterialState::eBoundValueCount; ++which) {
        QxShaderValue* value = material.getBoundValue(which);
        // Compares the value objects and not their contents, so each object is set once. The index
        // test also covers missing parameters, where build left every index at -1.
        if (!value || value == mMaterialSet[which].get() || mMaterialIndices[which] < 0)
            continue;
        parameters->setValue(mMaterialIndices[which], value);
        mMaterialSet[which] = value;
    }
    material.clearValuesChanged();
}

void QxOGLES2StateSet::applyLighting(const QxLightingState& lighting)
{
    QxShaderParameters* parameters = mParameters.get();
    // The same clamp as in build, as i indexes the same fixed-size arrays.
    const int lights = std::clamp(lighting.getNumLights(), 0, QxLightingState::mscMaxLights);
    // Written for 0 lights too, so that the program stops lighting once the last light is gone.
    // write does nothing where the parameters have no such uniform.
    write(eNumLights, lights);
    for (int i = 0; i < lights; ++i) {
        QxLightState* light = lighting.getLight(i);
        if (!light)
            continue;
        light->clearValuesChanged();
        for (int which = 0; which < QxLightState::eBoundValueCount; ++which) {
            QxShaderValue* value = light->getBoundValue(which);
            // A slot that had no light at the last build has no bound value from there, and one
            // beyond the count has no index; both are skipped.
            if (!value || value == mLightSet[i][which].get() || mLightIndices[i][which] < 0)
                continue;
            parameters->setValue(mLightIndices[i][which], value);
            mLightSet[i][which] = value;
        }
        QxTextureSampler* spot = light->getSpotSampler();
        const int unit = mSpotIndices[i];
        // Handed over only when the light has another spot sampler than last time. The sampler
        // keeps the name the parameters already have at that index.
        if (spot && spot != mSpotSet[i].get() && unit >= 0) {
            mSpotSet[i] = spot;
            parameters->setSampler(unit, parameters->getSamplerName(unit), spot);
        }
    }
}

void QxOGLES2StateSet::applySamplers(QxOGLES2Renderer& renderer)
{
    const QxShaderParameters* parameters = mParameters.get();
    if (!parameters)
        return;
    QxOGLES2RenderState& state = renderer.state();
    // A sampler's index is also its texture unit, so samplers beyond the renderer's units are not
    // bound.
    const int count = std::min(parameters->getSamplerCount(), QxOGLES2RenderState::mscUnits);
    for (int unit = count - 1; unit >= 0; --unit) {
        const QxTextureSampler* sampler = parameters->getSampler(unit);
        const QxGraphicsTexture* texture = sampler ? sampler->getTexture() : nullptr;
        // Without a texture the unit is left exactly as it is.
        if (!texture)
            continue;
        const QxTexture2D* plain = texture->asTexture2D();
        const QxTextureCube* cube = texture->asTextureCube();
        const int type = sampler->getType();
        // The sampler's declared type and the texture's actual kind must agree. A sampler of type
        // eST_None is skipped silently, any other mismatch with one warning per sampler name.
        if (!(type == QxTextureSampler::eST_2D && plain) && !(type == QxTextureSampler::eST_Cube && cube)) {
            if (type != QxTextureSampler::eST_None)
                renderer.warnOnce("sampler " + parameters->getSamplerName(unit),
                                  "Sampler '" + parameters->getSamplerName(unit) +
                                      "' is not bound: its texture is not of its type");
            continue;
        }
        auto* object = static_cast<QxOGLES2Texture*>(texture->getRealisation());
        if (!object) {
            // Realised (or, without pixels yet, the unit left with no texture) through the renderer.
            if (plain)
                renderer.enable(plain, unit);
            else
                renderer.enable(cube, unit);
            object = static_cast<QxOGLES2Texture*>(texture->getRealisation());
            if (!object) {
                renderer.unbindSamplerUnits(parameters->getSamplerCount());
                continue;
            }
        } else if (cube || state.mUnitTexture2D[unit] != object || !state.mUnitBound[unit]) {
            // The per-unit record covers 2D textures only, so a cube map is enabled each time. A
            // 2D texture is bound again only if the record names another object or the unit is not
            // marked as bound.
            object->enable(&renderer, unit);
        } else {
            // The texture is already in place, but GL's texture parameter calls act on the active
            // unit, so the unit must be active before the sampler is applied.
            renderer.activateUnit(unit);
        }
        // Applied even when the texture was already bound: in OpenGL ES 2 filtering and wrapping
        // belong to the texture object, and another sampler may have changed them since.
        object->applySampler(renderer, *sampler);
    }
}
