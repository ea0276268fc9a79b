/*
 * Loads model prototypes from the bundle and makes configured instances of them. load reads each
 * model listed in the XML, has readModel turn the bytes into a spatial and stores it under its id
 * together with a group name, by which unload can later drop it. instantiate clones a stored
 * prototype and applies a node description to the clone in a fixed order: placement, render
 * states, transformers, then sorting, textures and texture matrix on the visuals, and finally
 * animations and query data. The prototypes stay in the map as the source for further clones.
 */
#include "geometry/QxModelManager.h"

#include "animation/QxAnimationContext.h"
#include "animation/QxEngineAnimation.h"
#include "animation/QxOscillationTransformer.h"
#include "application/loading/QxConfig.h"
#include "application/loading/QxFileAccess.h"
#include "application/loading/QxModelNodeDescription.h"
#include "archive/QxArchiveInputStream.h"
#include "archivemanager/QxArchiveManager.h"
#include "archivemanager/QxArchiveManagerHost.h"
#include "buffers/QxBufferInputStream.h"
#include "buffers/QxDataBuffer.h"
#include "camera/QxLoopModes.h"
#include "classes/QxClassType.h"
#include "foundation/QxLogger.h"
#include "foundation/QxStringToolbox.h"
#include "geometry/QxStateSetOverrideVisitor.h"
#include "objects/QxOrientationConstraintTransformer.h"
#include "objects/QxPointSettings.h"
#include "objects/QxQueryContext.h"
#include "objects/QxTextureMatrixAnimation.h"
#include "objects/QxTransformerStack.h"
#include "objects/QxVisual.h"
#include "picking/QxPickableContext.h"
#include "renderbins/QxRenderBinRegistry.h"
#include "renderbins/QxRenderContext.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxIndexBuffer.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderer/QxRenderingTechniqueLibrary.h"
#include "renderer/QxVertexBuffer.h"
#include "renderer/QxVertexFormat.h"
#include "renderstates/QxCullState.h"
#include "renderstates/QxDepthState.h"
#include "renderstates/QxLightingState.h"
#include "renderstates/QxStateSet.h"
#include "scene/QxCollectVisitor.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialContext.h"
#include "scene/QxSpatialTagMap.h"
#include "shadervalues/QxShaderParameters.h"
#include "shadervalues/QxShaderValue.h"
#include "textures/QxTextureLibrary.h"
#include "textures/QxTextureSampler.h"
#include "transforms/QxTransform.h"
#include "xml/QxXmlNode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using Attributes = QxModelNodeDescription;

void warn(const std::string& message)
{
    QxLogger logger(2);
    QxLogStream stream = logger.log(2);
    stream << message;
    stream.flush();
}

// The attribute is a bit position, not a mask: attribute 3 tests the value 8.
bool has(const QxModelNodeDescription& description, int attribute)
{
    return (description.mAttributes & (1 << attribute)) != 0;
}

// Model files are read from the bundle only: a name that climbs with "..", starts at the root or names
// another scheme could reach any file the process may read.
bool isBundleName(const std::string& resource)
{
    // Separators are unified first, so that a path written with backslashes is split into the same
    // pieces as one written with slashes.
    const std::string forward = QxEngine::toForwardSlashes(resource);
    if (QxEngine::isAbsolutePath(forward) || forward.find("://") != std::string::npos)
        return false;
    // Only a piece that is exactly ".." is refused: "a/../b" fails, while "a..b/c" passes.
    for (const std::string& piece : QxStringToolbox::split(forward, "/"))
        if (piece == "..")
            return false;
    return true;
}

// Positions (three or four floats) and normals (three floats) of a copy of the geometry carried through the
// matrix; a geometry without readable positions is shared unchanged. The copy never shares its vertex bytes:
// the source's belong to the prototype and to every other instance.
QxRefPtr<QxGeometry> transformedCopy(QxGeometry* geometry, const QxMatrix4f& matrix)
{
    QxVertexBuffer* source = geometry ? geometry->getVertexBuffer() : nullptr;
    const QxVertexFormat* format = source ? source->getFormat() : nullptr;
    const QxVertexFormat::Attribute* position =
        format ? format->findAttribute(QxVertexFormat::ePosition, 0) : nullptr;
    const int count = source ? source->getNbVertices() : 0;
    const int stride = format ? format->getStride() : 0;
    const QxDataBuffer* bytes = source ? source->getData() : nullptr;
    // Types 11 and 12 are the three- and four-float layouts the loop below can read. The size is
    // compared in 64 bits, so that count times stride cannot overflow: 12 vertices of stride 32
    // need 384 bytes. A larger buffer is accepted, and only the needed bytes are copied.
    if (!position || (position->mType != 11 && position->mType != 12) || count <= 0 || stride <= 0 || !bytes ||
        !bytes->getData() || (long long)bytes->getSize() < (long long)count * stride)
        return QxRefPtr<QxGeometry>(geometry);

    // The copy has the source's format, so the attribute offsets found above hold for it too, and
    // attributes other than position and normal come across unchanged with the memcpy.
    QxRefPtr<QxVertexBuffer> copy(new QxVertexBuffer(format, count, source->getUsage()));
    unsigned char* out = copy->getData()->getData();
    std::memcpy(out, bytes->getData(), size_t(count) * size_t(stride));

    const QxVertexFormat::Attribute* normal = format->findAttribute(QxVertexFormat::eNormal, 0);
    // Normals in any other layout are left as copied, since the loop reads and writes exactly
    // three floats.
    if (normal && normal->mType != 11)
        normal = nullptr;
    // Normals go through the inverse transpose of the linear part, so that non-uniform scales keep them
    // perpendicular to the surface.
    const QxMatrix4f normalMatrix = matrix.inverse().transposed();
    for (int i = 0; i < count; ++i) {
        unsigned char* vertex = out + size_t(i) * size_t(stride);
        float p[3];
        // Copied through a local array because an attribute's byte offset need not suit a float
        // access. It also keeps the input intact while the result is worked out, as each output
        // component needs all three inputs.
        std::memcpy(p, vertex + position->mOffset, sizeof p);
        float q[3];
        // The point is a column vector with an implied w of 1, so the fourth column adds the
        // translation: a pure shift of (10, 0, 0) takes (1, 2, 3) to (11, 2, 3).
        for (int r = 0; r < 3; ++r)
            q[r] = matrix(r, 0) * p[0] + matrix(r, 1) * p[1] + matrix(r, 2) * p[2] + matrix(r, 3);
        // Writes three floats only; the fourth component of a four-float position keeps its copied
        // value.
        std::memcpy(vertex + position->mOffset, q, sizeof q);
        if (!normal)
            continue;
        float n[3];
        std::memcpy(n, vertex + normal->mOffset, sizeof n);
        float m[3];
        // The fourth column is left out, since a direction must not be shifted. A scale of 2 along
        // x takes the normal (1, 1, 0) to (0.5, 1, 0), which is then brought back to unit length.
        for (int r = 0; r < 3; ++r)
            m[r] = normalMatrix(r, 0) * n[0] + normalMatrix(r, 1) * n[1] + normalMatrix(r, 2) * n[2];
        const float length = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
        // A zero normal or a matrix without a usable inverse can give a length of zero, infinity
        // or NaN. The source normal is kept then, as dividing would spread the bad value into the
        // vertex data.
        if (length > 0.0f && std::isfinite(length))
            for (float& component : m)
                component /= length;
        else
            std::memcpy(m, n, sizeof m);
        std::memcpy(vertex + normal->mOffset, m, sizeof m);
    }
    // The index buffer is shared with the source: the vertices keep their number and order, so the
    // indices still fit.
    return QxRefPtr<QxGeometry>(
        new QxGeometry(geometry->getPrimitiveType(), copy.get(), geometry->getIndexBuffer()));
}

// Bakes the placement into the instance: every batch of every visual below root draws a transformed copy
// of its geometry, and the visuals' bounds follow.
void flatten(QxSpatial& root, const QxMatrix4f& matrix)
{
    QxCollectVisitor collect;
    root.accept(collect);
    for (const QxRefPtr<QxVisual>& visual : collect.getVisuals()) {
        QxModel* model = visual->getModel();
        if (!model)
            continue;
        for (const QxRefPtr<QxRenderBatch>& batch : model->getRenderBatches())
            if (batch && batch->getGeometry())
                batch->setGeometry(transformedCopy(batch->getGeometry(), matrix).get());
        visual->setLocalBoundDirty(true, true);
    }
}

void overrideStates(QxSpatial& root, QxStateSet& states)
{
    QxRefPtr<QxStateSetOverrideVisitor> visitor(new QxStateSetOverrideVisitor(&states));
    root.accept(*visitor);
}

// Returns null as soon as one link is missing (technique, first pass or its parameters), so
// callers need to test only the result. The pointer belongs to the batch's current technique and
// must be fetched again after setTechnique.
QxShaderParameters* firstPassParameters(const QxRenderBatch& batch)
{
    QxRenderingTechniqueInstance* technique = batch.getTechnique();
    QxStateSet* pass = technique ? technique->getPassStateSet(0) : nullptr;
    return pass ? pass->getShaderParameters() : nullptr;
}

} // namespace

QxModelManager::QxModelManager(QxArchiveManager& archiveManager) : mArchiveManager(archiveManager)
{
    mModels.max_load_factor(1.0f);
    if (QxSpatialTagMap* tags = archiveManager.getOwner()) {
        mModelTag = tags->getOrCreateTag("qxmodel");
        mQueryTag = tags->getOrCreateTag("query");
        mNotifyTag = tags->getOrCreateTag("notifypoiselectedonclick");
        mAnimationTag = tags->getOrCreateTag("animation");
        mAnimationStackTag = tags->getOrCreateTag("animationStack");
        mAnimatableTag = tags->getOrCreateTag("animatable");
        mPickableTag = tags->getOrCreateTag("pickable");
    }
}

QxModelManager::~QxModelManager()
{
    unload("*");
}

// Works through the entries one by one; an entry that is refused or fails is skipped and the rest
// still load. Entries are stored under their id, not their resource name, and that id is what
// instantiate and getPrototype look up.
void QxModelManager::load(const QxXmlNode& models, const std::string& group)
{
    QxArchiveManagerHost* host = mArchiveManager.getHost();
    const QxConfig* config = host ? host->getConfig() : nullptr;
    QxXmlNode children = models.select("./model");
    while (children.hasNext()) {
        children.next();
        std::string id;
        std::string resource;
        children.getString("@id", id, "");
        children.getString("@resource", resource, "");
        if (!isBundleName(resource)) {
            // A refused name is only warned about, whereas a file that cannot be read or decoded
            // below is reported as a load failure.
            warn("Model resource outside the bundle refused: '" + resource + "' in QxModelManager::load\n");
            continue;
        }
        // Names with a folder are taken from the configuration's folder, plain names from its data folder.
        std::string path = resource;
        // Without a configuration the resource name itself serves as the path. With one, a name
        // that does not resolve skips the entry.
        if (config && !config->resolveResource(resource.find('/') != std::string::npos ? 5 : 1, resource, path))
            continue;

        // A model the configuration names but that does not load leaves a hole in the map: a load failure of
        // the bundle, not a warning.
        QxRefPtr<QxDataBuffer> buffer(new QxDataBuffer());
        if (!QxEngine::loadResource(path, buffer.get(), mArchiveManager.getResourceAccess(), true)) {
            mArchiveManager.reportLoadFailure("the model '" + id + "' does not load from " + path + ": " +
                                              QxArchiveManager::describeUnreadable(path));
            continue;
        }
        std::string failure;
        QxRefPtr<QxSpatial> prototype = readModel(buffer, &failure);
        if (!prototype) {
            mArchiveManager.reportLoadFailure("the model '" + id + "' does not load from " + path + ": " +
                                              failure);
            continue;
        }
        prototype->setName(id);
        if (QxSpatialTagMap* tags = mArchiveManager.getOwner())
            prototype->setTag(tags->getOrCreateTag("debuglocalbounds"), true);
        mModels.emplace(id, Entry{prototype, group});
    }
}

// The group "*" empties the whole map; another name removes just the entries loaded under it.
// Instances are clones, so they are not entries here and are not looked for.
void QxModelManager::unload(const std::string& group)
{
    if (group == "*") {
        mModels.clear();
        return;
    }
    // The ids are gathered first because erasing an entry inside the loop would invalidate the
    // iterator the loop stands on.
    std::vector<std::string> ids;
    for (const auto& [id, entry] : mModels)
        if (entry.mGroup == group)
            ids.push_back(id);
    for (const std::string& id : ids) {
        auto found = mModels.find(id);
        // Holds its own reference across the erase, which drops the map's; without it the
        // prototype could be destroyed before it is detached.
        QxRefPtr<QxSpatial> prototype = found->second.mModel;
        mModels.erase(found);
        if (prototype)
            prototype->detachFromParent();
    }
}

// The pointer is borrowed from the map's entry: a caller that needs the prototype beyond an unload
// must take its own reference. Null for an unknown id.
QxSpatial* QxModelManager::getPrototype(const std::string& id) const
{
    auto found = mModels.find(id);
    return found != mModels.end() ? found->second.mModel.get() : nullptr;
}

// Returns null when no prototype is loaded under the description's mResource, which is matched
// against the ids given to load. The order of the steps matters: a lone visual is wrapped before
// anything is attached to the root, flattening comes before the placement is assigned, and
// textures come before the texture matrix.
QxRefPtr<QxSpatial> QxModelManager::instantiate(const QxModelNodeDescription& description)
{
    auto found = mModels.find(description.mResource);
    if (found == mModels.end() || !found->second.mModel)
        return nullptr;
    QxRefPtr<QxSpatial> root(found->second.mModel->clone());
    if (!root)
        return nullptr;
    // A prototype can be a bare visual, for instance one that readModel built around a model.
    if (QxVisual* visual = root->asVisual()) {
        // The visual keeps its geometry's frame; the node that holds it takes the placement and the
        // animations.
        QxRefPtr<QxNode> node(new QxNode());
        node->addChild(visual);
        node->editLocalTransform() = visual->getLocalTransform();
        node->setWorldTransformDirty(true, true);
        visual->editLocalTransform() = QxTransform();
        visual->setWorldTransformDirty(true, true);
        for (const QxSpatialTag& tag : {mAnimationTag, mAnimationStackTag}) {
            // Held by a reference while it moves: taking the context off the visual may drop the
            // last other one. The move is needed because startAnimations looks for the animation
            // context on the root, which from here on is the node.
            QxRefPtr<QxSpatialContext> context = visual->getContext(tag);
            if (!context)
                continue;
            visual->setContext(tag, nullptr);
            node->setContext(tag, context.get());
        }
        root = node;
    }
    root->setTag(mAnimatableTag, true);

    QxArchiveManagerHost* host = mArchiveManager.getHost();
    QxTransform placement;
    // The host supplies the projection handed to the expression parser; without a host it is null.
    // An empty expression leaves the placement as constructed.
    if (!description.mTransform.empty())
        QxTransform::fromExpression(description.mTransform, placement, host ? host->getProjection() : nullptr);
    // Once the vertices carry the placement it must be reset, or it would apply twice: a scale of
    // 2 would show as 4.
    if (has(description, Attributes::eFlatten)) {
        flatten(*root, placement.getMatrix());
        placement.makeIdentity();
    }
    // Assigned, not multiplied: the placement takes the place of whatever local transform the root
    // brought from its prototype.
    root->editLocalTransform() = placement;
    root->setWorldTransformDirty(true, true);

    applyStates(*root, description);
    applyTransformers(*root, description);

    // Collected after the wrapping above and used for all the per-visual steps below, so a lone
    // visual under its new node is handled like the visuals of a larger model.
    QxCollectVisitor collect;
    root->accept(collect);
    const std::vector<QxRefPtr<QxVisual>>& visuals = collect.getVisuals();
    applySortedList(visuals, description);
    // Must run before applyTextureMatrix. It gives the batches new technique instances, and a
    // matrix written earlier would stay behind in the parameters of the replaced ones.
    applyTextures(visuals, description);
    applyTextureMatrix(visuals, description);
    startAnimations(*root, description);

    // These entries have names with empty values; only "ID" carries a value, and it is added only
    // for a description with an ID. Readers should therefore test whether a name is present, not
    // whether its value is filled.
    QxQueryContext::Attributes query{{"Qx3DModule::QxIGeometry", ""}, {"QxEngine::QxSpatial", ""}};
    if (!description.mId.empty()) {
        for (const QxRefPtr<QxVisual>& visual : visuals)
            if (!visual->getContext(mPickableTag))
                visual->setContext(mPickableTag, new QxPickableContext());
        query["ID"] = description.mId;
        root->setTag(mNotifyTag, true);
    }
    root->setContext(mQueryTag, new QxQueryContext(query));
    root->setTag(mModelTag, true);
    return root;
}

// Each flag builds a state set in which only the state concerned is edited and sends it through
// the whole subtree, so the separate passes add up. Light and no-light exclude each other: when
// both flags are set, light wins.
void QxModelManager::applyStates(QxSpatial& root, const QxModelNodeDescription& description)
{
    QxArchiveManagerHost* host = mArchiveManager.getHost();
    if (has(description, Attributes::eLight)) {
        QxRefPtr<QxStateSet> states(new QxStateSet());
        // The host's lighting is copied by value into the new set, so the model gets its settings
        // as they are now and does not follow later changes to the host's state.
        if (const QxLightingState* lighting = host ? host->getLightingState() : nullptr)
            *states->editLightingState() = *lighting;
        else
            states->editLightingState();
        overrideStates(root, *states);
    } else if (has(description, Attributes::eNoLight)) {
        QxRefPtr<QxStateSet> states(new QxStateSet());
        states->editLightingState()->setEnabled(false);
        overrideStates(root, *states);
    }
    if (has(description, Attributes::eNoCullFace)) {
        QxRefPtr<QxStateSet> states(new QxStateSet());
        states->editCullState()->setEnabled(false);
        overrideStates(root, *states);
    }
    // Each pass assigns the whole depth state: with both flags the second wins, testing stays on.
    if (has(description, Attributes::eNoDepthTest)) {
        QxRefPtr<QxStateSet> states(new QxStateSet());
        states->editDepthState()->setEnabled(false);
        overrideStates(root, *states);
    }
    if (has(description, Attributes::eNoDepthMask)) {
        QxRefPtr<QxStateSet> states(new QxStateSet());
        states->editDepthState()->setWritable(false);
        overrideStates(root, *states);
    }
}

// Both effects go into one stack, the oscillation ahead of the orientation constraint. With
// neither flag set no callback is registered, so a still model adds no work to the updates.
void QxModelManager::applyTransformers(QxSpatial& root, const QxModelNodeDescription& description)
{
    const bool animated = has(description, Attributes::eAnimation);
    const bool billboard = has(description, Attributes::eBillboard);
    if (!animated && !billboard)
        return;
    QxRefPtr<QxTransformerStack> stack(new QxTransformerStack());
    if (animated) {
        const QxVec4f& bobbing = description.mAnimation;
        stack->addTransformer(
            new QxOscillationTransformer(QxVec3f(bobbing[0], bobbing[1], bobbing[2]), bobbing[3]));
    }
    if (billboard) {
        QxRefPtr<QxOrientationConstraintTransformer> constraints(new QxOrientationConstraintTransformer());
        constraints->setConstraints(QxEngine::QxOrientationConstraints{2, 2, 2});
        stack->addTransformer(constraints.get());
    }
    // The same stack serves the update and the bound update, so the bounds are worked out with the
    // transformers that move the node. Registering it for the first alone would leave the bounds
    // without them.
    root.addUpdateCallback(stack.get());
    root.addUpdateBoundCallback(stack.get());
}

void QxModelManager::applySortedList(const std::vector<QxRefPtr<QxVisual>>& visuals,
                                     const QxModelNodeDescription& description)
{
    if (!has(description, Attributes::eUsesSortedList))
        return;
    QxArchiveManagerHost* host = mArchiveManager.getHost();
    QxRenderBinRegistry* bins = host ? host->getRenderBinRegistry() : nullptr;
    QxRenderBin* transparent = bins ? bins->getBin("transparent") : nullptr;
    // The z index is set even when there is no transparent bin to move the visual to; the visual
    // then stays in the bin it had.
    for (const QxRefPtr<QxVisual>& visual : visuals) {
        if (transparent)
            visual->editRenderContext()->setRenderBin(transparent);
        visual->setZIndex(description.mZIndex);
    }
}

void QxModelManager::applyTextures(const std::vector<QxRefPtr<QxVisual>>& visuals,
                                   const QxModelNodeDescription& description)
{
    QxArchiveManagerHost* host = mArchiveManager.getHost();
    QxRenderingTechniqueLibrary* techniques = host ? host->getTechniqueLibrary() : nullptr;
    QxTextureLibrary* textures = host ? host->getTextureLibrary() : nullptr;
    if (!techniques)
        return;
    for (const auto& [textureId, channel] : description.mTextures) {
        if (textureId.empty() || channel < 0)
            continue;
        // Without a texture library the texture is null, yet the batches still change technique
        // and their sampler is given that null.
        QxGraphicsTexture* texture = textures ? textures->getTexture(textureId) : nullptr;
        for (const QxRefPtr<QxVisual>& visual : visuals) {
            QxModel* model = visual->getModel();
            if (!model)
                continue;
            for (const QxRefPtr<QxRenderBatch>& batch : model->getRenderBatches()) {
                // Each batch gets an instance of its own, so that setting a sampler on one does
                // not alter another. A null batch or a technique that cannot be created leaves the
                // batch as it was.
                QxRefPtr<QxRenderingTechniqueInstance> technique(
                    batch ? techniques->createInstance("sceneTexturedWithTransform") : nullptr);
                if (!technique)
                    continue;
                batch->setTechnique(technique.get());
                // Read after setTechnique, so that the sampler edited is the new technique's and
                // not that of the one just replaced.
                QxShaderParameters* parameters = firstPassParameters(*batch);
                const int unit = parameters ? parameters->getSamplerIndex("sDiffuse") : -1;
                if (unit >= 0)
                    parameters->editSampler(unit)->setTexture(texture);
            }
        }
    }
}

// An animation text takes precedence: the fixed matrix then serves only as the animation's base
// and is not written to the shader. Only when there is no animation text is the matrix stored
// directly in each batch's "uDiffuseMatrix" value.
void QxModelManager::applyTextureMatrix(const std::vector<QxRefPtr<QxVisual>>& visuals,
                                        const QxModelNodeDescription& description)
{
    if (!description.mTextureAnimation.empty()) {
        TextureAnimation animation = parseTextureAnimation(description.mTextureAnimation);
        // An animation the engine does not know leaves the texture matrix alone too.
        if (animation.mMode == 0)
            return;
        const bool based = !description.mTextureMatrix.empty();
        const QxMatrix4f base = based ? QxStringToolbox::toTransform(description.mTextureMatrix) : QxMatrix4f();
        for (const QxRefPtr<QxVisual>& visual : visuals) {
            // Every visual gets its own animation object, built from the same mode, period and
            // vector. The constructor with a base is used only when the description gives a
            // matrix.
            visual->addUpdateCallback(
                based ? new QxTextureMatrixAnimation(animation.mMode, animation.mPeriod, animation.mVector, base)
                      : new QxTextureMatrixAnimation(animation.mMode, animation.mPeriod, animation.mVector));
        }
        return;
    }
    if (description.mTextureMatrix.empty())
        return;
    const QxMatrix4f matrix = QxStringToolbox::toTransform(description.mTextureMatrix);
    for (const QxRefPtr<QxVisual>& visual : visuals) {
        QxModel* model = visual->getModel();
        if (!model)
            continue;
        for (const QxRefPtr<QxRenderBatch>& batch : model->getRenderBatches()) {
            QxShaderParameters* parameters = batch ? firstPassParameters(*batch) : nullptr;
            // A batch whose first pass has no "uDiffuseMatrix" yields -1 and is passed over.
            const int index = parameters ? parameters->getValueIndex("uDiffuseMatrix") : -1;
            if (QxShaderValue* value = index >= 0 ? parameters->editValue(index) : nullptr)
                value->setFloats(&matrix[0], 16);
        }
    }
}

// Reads texts such as "sinscale(2,1,0,0)", which gives the sine-scale mode, period 2 and vector
// (1, 0, 0). Mode 0 in the result tells the caller that no known animation was named.
QxModelManager::TextureAnimation QxModelManager::parseTextureAnimation(const std::string& text)
{
    TextureAnimation animation;
    static const struct
    {
        const char* mName;
        int mMode;
    } modes[] = {{"timetranslate(", QxTextureMatrixAnimation::eTimeTranslate},
                 {"sinscale(", QxTextureMatrixAnimation::eSinScale},
                 {"sintranslate(", QxTextureMatrixAnimation::eSinTranslate}};
    // Each name includes its opening bracket, so a bare "sinscale" does not match. The search is
    // case-sensitive and accepts the name anywhere in the text; if several occur, the first in the
    // table wins.
    for (const auto& mode : modes) {
        if (text.find(mode.mName) != std::string::npos) {
            animation.mMode = mode.mMode;
            break;
        }
    }
    if (animation.mMode == 0)
        return animation;
    // A mode was found, so the text is known to contain an opening bracket and open is a valid
    // index.
    const size_t open = text.find('(');
    const size_t close = text.find(')');
    // Without a closing bracket the rest of the text is taken, so "timetranslate(4,1,0,0" still
    // gives four parts. A closing bracket ahead of the opening one gives an empty argument list,
    // where the plain subtraction would wrap around to a huge length.
    const std::string arguments = text.substr(open + 1, close == std::string::npos ? std::string::npos
                                                        : close > open             ? close - open - 1
                                                                                   : 0);
    const std::vector<std::string> parts = QxStringToolbox::split(arguments, ",");
    // With any other number of parts the mode is still returned, and the period and vector keep
    // their defaults.
    if (parts.size() == 4) {
        animation.mPeriod = float(QxStringToolbox::toFloat(parts[0]));
        animation.mVector =
            QxVec3f(float(QxStringToolbox::toFloat(parts[1])), float(QxStringToolbox::toFloat(parts[2])),
                    float(QxStringToolbox::toFloat(parts[3])));
    }
    return animation;
}

void QxModelManager::startAnimations(QxSpatial& root, const QxModelNodeDescription& description)
{
    QxSpatialContext* found = root.getContext(mAnimationTag);
    // The type is tested first because the cast below is unchecked.
    if (!found || !found->getType()->isKindOf("QxAnimationContext"))
        return;
    auto* context = static_cast<QxAnimationContext*>(found);
    // A copy, since a wildcard replaces the list with the names the model has, and the description
    // is const.
    std::list<std::string> names = description.mStartupAnimations;
    auto lists = [&names](const char* name) { return std::find(names.begin(), names.end(), name) != names.end(); };
    int loop = -1;
    // "*" starts all animations with their own loop modes, "**" all in ping-pong and "***" all
    // looping. If "**" and "***" are both listed, ping-pong wins. Explicit names next to a
    // wildcard need no handling, as the full list takes their place.
    if (lists("*") || lists("**") || lists("***")) {
        loop = lists("**")    ? QxEngine::QxLoopModes::mscPingPong
               : lists("***") ? QxEngine::QxLoopModes::mscLoop
                              : -1;
        // Emptied first, so that the wildcard is not itself looked up as an animation name.
        names.clear();
        context->getAnimationNames(names);
    }
    for (const std::string& name : names) {
        QxEngineAnimation* animation = context->editAnimation(name);
        // A startup name the model does not have is skipped, and the others still start.
        if (!animation)
            continue;
        if (loop >= 0)
            animation->setLoopMode(loop);
        animation->start(0.0f, -1.0f, -1.0f, -1.0f);
    }
}

// Accepts an archive holding either a spatial, used as it is, or a bare model, which is wrapped in
// a visual, so callers deal with spatials only. Otherwise it returns null, and the reason goes
// into failure when the caller passed one.
QxRefPtr<QxSpatial> QxModelManager::readModel(const QxRefPtr<QxDataBuffer>& buffer, std::string* failure)
{
    std::string why;
    QxRefPtr<QxSpatial> model;
    if (!buffer || buffer->getSize() == 0) {
        why = "it is empty";
    } else {
        QxBufferInputStream stream(buffer);
        QxArchiveError error = QxArchiveError::eNone;
        // The error code serves only to tell a truncated archive from other unreadable ones when
        // no object comes back.
        QxRefPtr<QxObject> object = mArchiveManager.deserialize(stream, "bin", &error);
        if (!object)
            why = error == QxArchiveError::eTruncated ? "it is cut short" : "it holds no readable archive";
        else if (object->getType()->isKindOf("QxSpatial"))
            model = static_cast<QxSpatial*>(object.get());
        else if (object->getType()->isKindOf("QxModel"))
            model = new QxVisual(static_cast<QxModel*>(object.get()));
        else
            why = "it holds no model";
    }
    // Written on success too, as an empty text, so a string reused by the caller does not keep an
    // old reason.
    if (failure)
        *failure = why;
    return model;
}
