/*
 * Turns the engine's render states, geometry and resource requests into OpenGL ES 2 calls. The
 * blend, cull, depth and stencil setters compare with the cached copy of GL's state in mState and
 * send only what differs. A frame runs from startFrame, which sends the whole cache, through the
 * setters and drawGeometry, to endFrame, which drops attribute arrays and buffer bindings. Passes
 * record in mState which program and buffers are ready, and drawGeometry relies on those records.
 * The create methods make the back-end objects, whose GL names are counted and deleted through
 * countCreated and deleteObject.
 */
#include "renderer/gles2/QxOGLES2Renderer.h"

#include "foundation/QxLogger.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxIndexBuffer.h"
#include "renderer/QxVertexBuffer.h"
#include "renderer/gles2/QxOGLES2Functions.h"
#include "renderer/gles2/QxOGLES2GraphicsProgram.h"
#include "renderer/gles2/QxOGLES2IndexBuffer.h"
#include "renderer/gles2/QxOGLES2RenderBatch.h"
#include "renderer/gles2/QxOGLES2RenderState.h"
#include "renderer/gles2/QxOGLES2StateSet.h"
#include "renderer/gles2/QxOGLES2Texture2D.h"
#include "renderer/gles2/QxOGLES2TextureCube.h"
#include "renderer/gles2/QxOGLES2VertexBuffer.h"
#include "renderer/gles2/QxOGLES2VertexFormat.h"
#include "renderstates/QxBlendState.h"
#include "renderstates/QxClearState.h"
#include "renderstates/QxColorMaskState.h"
#include "renderstates/QxCullState.h"
#include "renderstates/QxDepthState.h"
#include "renderstates/QxStencilState.h"
#include "renderstates/QxWireState.h"
#include "threads/QxScopedLock.h"

#include <EGL/egl.h>

#include <cassert>
#include <iterator>

namespace {

// The table of the system's library, shared by every renderer made without one.
const QxOGLES2Functions scSystemFunctions;

// The engine's source factor is the index, so the order of the entries is the mapping: 4 gives
// GL_SRC_ALPHA. The order is not that of the destination table: 2 is GL_DST_COLOR here and
// GL_SRC_COLOR there, and the saturate entry at 8 moves GL_CONSTANT_COLOR to 9, where the
// destination table has it at 8.
const GLenum scBlendSrc[] = {GL_ZERO,
                             GL_ONE,
                             GL_DST_COLOR,
                             GL_ONE_MINUS_DST_COLOR,
                             GL_SRC_ALPHA,
                             GL_ONE_MINUS_SRC_ALPHA,
                             GL_DST_ALPHA,
                             GL_ONE_MINUS_DST_ALPHA,
                             GL_SRC_ALPHA_SATURATE,
                             GL_CONSTANT_COLOR,
                             GL_ONE_MINUS_CONSTANT_COLOR,
                             GL_CONSTANT_ALPHA,
                             GL_ONE_MINUS_CONSTANT_ALPHA};

// Read row by row: 5 gives GL_ONE_MINUS_SRC_ALPHA. With twelve entries against thirteen above, 12
// is a valid source factor but falls back to GL_ZERO here.
const GLenum scBlendDst[] = {GL_ZERO,           GL_ONE,
                             GL_SRC_COLOR,      GL_ONE_MINUS_SRC_COLOR,
                             GL_SRC_ALPHA,      GL_ONE_MINUS_SRC_ALPHA,
                             GL_DST_ALPHA,      GL_ONE_MINUS_DST_ALPHA,
                             GL_CONSTANT_COLOR, GL_ONE_MINUS_CONSTANT_COLOR,
                             GL_CONSTANT_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA};

// Serves both the depth and the stencil test: 3 gives GL_LEQUAL. An unknown function falls back to
// GL_NEVER, which lets no fragment pass.
const GLenum scCompare[] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};

// GL_KEEP stands first, so an unknown operation leaves the stencil value alone.
const GLenum scStencilOps[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT};

// Geometry primitive types 0 to 6.
const GLenum scModes[] = {GL_POINTS,    GL_POINTS,         GL_LINES,       GL_LINE_STRIP,
                          GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN};

// N comes from the array itself, so a table can grow without a change here. The sign is tested
// before the cast, which would turn -1 into a huge index. With eight entries, 7 gives the last
// one, while 8 and -1 both give entry 0.
template <size_t N> GLenum lookUp(const GLenum (&table)[N], int value)
{
    return value >= 0 && static_cast<size_t>(value) < N ? table[value] : table[0];
}

} // namespace

// Shared by all renderers of the process, which may run on different threads, hence the atomics.
// Static storage starts them at zero.
std::atomic<long long> QxOGLES2Renderer::msCreated[eGLObjectKindCount];
std::atomic<long long> QxOGLES2Renderer::msDeleted[eGLObjectKindCount];
std::atomic<long long> QxOGLES2Renderer::msAbandoned[eGLObjectKindCount];

bool QxOGLES2Renderer::isContextCurrent()
{
    return eglGetCurrentContext() != EGL_NO_CONTEXT;
}

bool QxOGLES2Renderer::isOwnContextCurrent() const
{
    // A renderer made without a context holds EGL_NO_CONTEXT, which equals what a thread without a
    // context gets here. Such a renderer therefore counts as having its own context current there,
    // and its deletions go to its GL table.
    return eglGetCurrentContext() == mContext;
}

QxOGLES2Renderer::GLObjectCounts QxOGLES2Renderer::getObjectCounts(GLObjectKind kind)
{
    assert(kind >= 0 && kind < eGLObjectKindCount);
    GLObjectCounts counts;
    counts.mCreated = msCreated[kind].load();
    counts.mDeleted = msDeleted[kind].load();
    counts.mAbandoned = msAbandoned[kind].load();
    return counts;
}

void QxOGLES2Renderer::countCreated(GLObjectKind kind, unsigned name)
{
    // GL hands out 0 when it makes nothing. deleteObject skips 0 too, so counting it here would
    // leave getLive too high for good.
    if (name != 0)
        ++msCreated[kind];
}

// The caller's copy of the name stays as it was, so a caller that lives on must reset it, as
// QxOGLES2Shader does after a failed compile. Otherwise the same name would be deleted and counted
// twice.
void QxOGLES2Renderer::deleteObject(GLObjectKind kind, unsigned name, bool contextLost)
{
    if (name == 0)
        return;
    if (contextLost || !isOwnContextCurrent()) {
        ++msAbandoned[kind];
        return;
    }
    // Buffers and textures are deleted as arrays of names, shaders and programs by a single name.
    const GLuint names[1] = {name};
    switch (kind) {
    case eGLBuffer:
        mGL->glDeleteBuffers(1, names);
        break;
    case eGLTexture:
        mGL->glDeleteTextures(1, names);
        break;
    case eGLShader:
        mGL->glDeleteShader(name);
        break;
    case eGLProgram:
        mGL->glDeleteProgram(name);
        break;
    default:
        assert(false);
        return;
    }
    // Counted after the switch, so an unknown kind, which returns above, is not taken for a
    // deletion.
    ++msDeleted[kind];
}

QxOGLES2Renderer::QxOGLES2Renderer(QxStatisticsManager* statistics, const QxOGLES2Functions* gl)
    : QxRenderer(statistics), mGL(gl ? gl : &scSystemFunctions), mContext(eglGetCurrentContext()),
      mState(new QxOGLES2RenderState())
{
    // The base's pointer and mState name the same object. mState owns it, and the destructor
    // clears the base's pointer before the object goes.
    mRenderState = mState;
    // These are the values clearBuffers clears to. A clear state brings its own and does not
    // change them.
    mClearColor[0] = 0.0f;
    mClearColor[1] = 0.7f;
    mClearColor[2] = 1.0f;
    mClearColor[3] = 1.0f;
    mClearDepth = 1.0f;
    mClearStencil = 0;
    // Sends the cache's starting values to GL. The setters skip a value that equals the cached
    // one, so without this first full write GL could keep a different value that no setter would
    // ever correct.
    applyRenderState();
    // Set once here; the cache does not hold it and applyRenderState does not repeat it.
    mGL->glHint(GL_GENERATE_MIPMAP_HINT, GL_NICEST);
}

QxOGLES2Renderer::~QxOGLES2Renderer()
{
    // What the owner did not release is deleted while the context is current here, and forgotten otherwise:
    // the context may be gone by now.
    releaseRenderObjects(!isOwnContextCurrent());
    // The registry is emptied under the lock and walked outside it, so the unbinding runs without
    // mMutex held. The base's unbind is called by its qualified name because the override would
    // take the lock again to erase entries that are already gone.
    std::set<const QxStateSet*> stateSets;
    {
        QxScopedLock lock(&mMutex);
        stateSets.swap(mStateSets);
    }
    for (const QxStateSet* stateSet : stateSets)
        QxRenderer::unbind(stateSet);
    // Dropping the state sets' objects may have let the last users of other resources go.
    deleteReleasedObjects(!isOwnContextCurrent());
    // The base must not be left with a pointer to the deleted cache. The cache goes last because
    // the back-end objects released above can still reach it through state().
    mRenderState = nullptr;
    delete mState;
}

int QxOGLES2Renderer::getTextureUnitCount() const
{
    // The same limit bounds enableNullTexture, unbindSamplerUnits and the state sets' sampler
    // loop.
    return QxOGLES2RenderState::mscUnits;
}

unsigned QxOGLES2Renderer::toGLBlendSrc(int factor)
{
    return lookUp(scBlendSrc, factor);
}

unsigned QxOGLES2Renderer::toGLBlendDst(int factor)
{
    return lookUp(scBlendDst, factor);
}

unsigned QxOGLES2Renderer::toGLCompare(int function)
{
    return lookUp(scCompare, function);
}

unsigned QxOGLES2Renderer::toGLStencilOp(int op)
{
    return lookUp(scStencilOps, op);
}

// ---- Frame -----------------------------------------------------------------------------------------------

void QxOGLES2Renderer::applyRenderState()
{
    // Every value is sent without a comparison. GL state that other code changed since the last
    // frame is thereby put right, which the setters cannot do, as they compare with the cache and
    // not with GL.
    QxOGLES2RenderState& s = *mState;
    // The program and buffers are forgotten, not bound again. drawGeometry draws nothing until a
    // pass has enabled a program and set mPassProgramReady.
    s.mCurrentProgramName = 0;
    s.mCurrentProgram = nullptr;
    s.mPassProgramReady = false;
    s.mIndexBufferBound = false;
    s.mCurrentVertexBuffer = nullptr;
    s.mCurrentIndexBuffer = nullptr;
    // Makes GL agree with mIndexBufferBound, which was just cleared.
    mGL->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // -1 means that no unit has been chosen yet; the first activateUnit then differs from it and
    // makes the call.
    if (s.mActiveTextureUnit != -1)
        mGL->glActiveTexture(GL_TEXTURE0 + s.mActiveTextureUnit);

    if (s.mBlendEnabled)
        mGL->glEnable(GL_BLEND);
    else
        mGL->glDisable(GL_BLEND);
    // Sent even with blending off: setBlendState later compares its factors with the cached pair
    // and skips the call when they match, so GL has to hold that pair already.
    mGL->glBlendFunc(s.mBlendSrc, s.mBlendDst);

    if (s.mCullEnabled) {
        mGL->glEnable(GL_CULL_FACE);
        // The winding is fixed. Which side is dropped is chosen through glCullFace alone.
        mGL->glFrontFace(GL_CCW);
    } else {
        mGL->glDisable(GL_CULL_FACE);
    }
    mGL->glCullFace(s.mCullBack ? GL_BACK : GL_FRONT);

    if (s.mDepthEnabled)
        mGL->glEnable(GL_DEPTH_TEST);
    else
        mGL->glDisable(GL_DEPTH_TEST);
    mGL->glDepthFunc(s.mDepthFunction);
    mGL->glDepthMask(s.mDepthWritable ? GL_TRUE : GL_FALSE);

    if (s.mStencilEnabled)
        mGL->glEnable(GL_STENCIL_TEST);
    else
        mGL->glDisable(GL_STENCIL_TEST);
    // The stencil values are sent with the test off as well, since setStencilState will compare
    // with them once it is switched on. The write mask matters even without the test, because
    // glClear obeys it.
    mGL->glStencilFunc(s.mStencilFunction, s.mStencilReference, s.mStencilMask);
    mGL->glStencilMask(s.mStencilWriteMask);
    mGL->glStencilOp(s.mStencilOps[0], s.mStencilOps[1], s.mStencilOps[2]);
}

void QxOGLES2Renderer::startFrame(QxRenderCamera*)
{
    mInFrame = true;
    // Deletion comes before the state is applied. GL resets the binding of a buffer deleted while
    // bound, and the full write below then brings GL and the cache together again.
    if (isOwnContextCurrent())
        deleteReleasedObjects(false);
    applyRenderState();
}

void QxOGLES2Renderer::endFrame()
{
    // Each set bit is an enabled attribute location. The shift in the condition ends the loop once
    // no bit is left at or above the location: with bits 0 and 3 set, locations 0 and 3 are
    // disabled and the loop stops at 4.
    for (GLuint location = 0; location < 64 && mState->mEnabledAttributes >> location; ++location)
        if (mState->mEnabledAttributes >> location & 1u)
            mGL->glDisableVertexAttribArray(location);
    mState->mEnabledAttributes = 0;
    mGL->glBindBuffer(GL_ARRAY_BUFFER, 0);
    mGL->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    mState->mIndexBufferBound = false;
    mInFrame = false;
    // Objects let go during the frame need not wait for the next startFrame.
    if (isOwnContextCurrent())
        deleteReleasedObjects(false);
}

void QxOGLES2Renderer::setViewport(int x, int y, int width, int height)
{
    mGL->glViewport(x, y, width, height);
}

void QxOGLES2Renderer::clearBuffers(unsigned int mask)
{
    // Collects the buffers for a single glClear. A mask that names none of the three leaves 0,
    // which clears nothing.
    GLbitfield bits = 0;
    if (mask & eClearColor) {
        mGL->glClearColor(mClearColor[0], mClearColor[1], mClearColor[2], mClearColor[3]);
        // glClear obeys the write masks, so each buffer's mask is opened first. The colour mask is
        // not cached and stays open until an enabled colour mask state sets it again.
        mGL->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (mask & eClearDepth) {
        mGL->glClearDepthf(mClearDepth);
        mGL->glDepthMask(GL_TRUE);
        // The cache has to follow the opened mask. If it still said false after a pass without
        // depth writes, the next such state would look unchanged and depth would stay writable.
        mState->mDepthWritable = true;
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (mask & eClearStencil) {
        mGL->glClearStencil(mClearStencil);
        mGL->glStencilMask(0xffffffffu);
        // Kept in step for the same reason: the next stencil state with a narrower mask must be
        // seen as a change.
        mState->mStencilWriteMask = 0xffffffffu;
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    mGL->glClear(bits);
}

// ---- States ----------------------------------------------------------------------------------------------

void QxOGLES2Renderer::setBlendState(const QxBlendState* state)
{
    QxOGLES2RenderState& s = *mState;
    // A draw whose fragments are opaque may switch GL's blending off again (switchBlending).
    s.mBlendWanted = state->isEnabled();
    // A disabled state does not touch the cached factors, which still describe what GL holds for
    // the next enabled one.
    if (!state->isEnabled()) {
        if (s.mBlendEnabled) {
            mGL->glDisable(GL_BLEND);
            s.mBlendEnabled = false;
        }
        return;
    }
    // Tested against what GL has, not against the last request: switchBlending may have switched
    // blending off for a draw, and the same state set again must then switch it back on.
    if (!s.mBlendEnabled) {
        mGL->glEnable(GL_BLEND);
        s.mBlendEnabled = true;
    }
    const GLenum src = toGLBlendSrc(state->getSrcBlend());
    const GLenum dst = toGLBlendDst(state->getDstBlend());
    if (src != s.mBlendSrc || dst != s.mBlendDst) {
        s.mBlendSrc = src;
        s.mBlendDst = dst;
        mGL->glBlendFunc(src, dst);
    }
}

void QxOGLES2Renderer::setCullState(const QxCullState* state)
{
    QxOGLES2RenderState& s = *mState;
    if (!state->isEnabled()) {
        if (s.mCullEnabled) {
            mGL->glDisable(GL_CULL_FACE);
            s.mCullEnabled = false;
        }
        return;
    }
    if (!s.mCullEnabled) {
        mGL->glEnable(GL_CULL_FACE);
        mGL->glFrontFace(GL_CCW);
        s.mCullEnabled = true;
    }
    // With counter-clockwise fronts, true culls the clockwise triangles (GL_BACK) and false the
    // counter-clockwise ones (GL_FRONT).
    if (state->isCounterClockwise() != s.mCullBack) {
        s.mCullBack = state->isCounterClockwise();
        mGL->glCullFace(s.mCullBack ? GL_BACK : GL_FRONT);
    }
}

void QxOGLES2Renderer::setClearState(const QxClearState* state)
{
    if (!state->isEnabled())
        return;
    // The clear values go straight to GL and are not cached. That does no harm to clearBuffers,
    // which sends its own values again before it clears.
    GLbitfield bits = 0;
    if (state->getBits() & QxClearState::eColorBuffer) {
        const QxVec4f& color = state->getColor();
        mGL->glClearColor(color[0], color[1], color[2], color[3]);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (state->getBits() & QxClearState::eDepthBuffer) {
        mGL->glClearDepthf(state->getDepth());
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (state->getBits() & QxClearState::eStencilBuffer) {
        mGL->glClearStencil(state->getStencil());
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    mGL->glClear(bits);
}

void QxOGLES2Renderer::setColorMaskState(const QxColorMaskState* state)
{
    if (state->isEnabled())
        mGL->glColorMask(state->getRedMask(), state->getGreenMask(), state->getBlueMask(), state->getAlphaMask());
}

void QxOGLES2Renderer::setDepthState(const QxDepthState* state)
{
    QxOGLES2RenderState& s = *mState;
    if (state->isEnabled()) {
        if (!s.mDepthEnabled) {
            mGL->glEnable(GL_DEPTH_TEST);
            s.mDepthEnabled = true;
        }
        const GLenum function = toGLCompare(state->getFunction());
        if (function != s.mDepthFunction) {
            s.mDepthFunction = function;
            mGL->glDepthFunc(function);
        }
    } else if (s.mDepthEnabled) {
        mGL->glDisable(GL_DEPTH_TEST);
        s.mDepthEnabled = false;
    }
    // Handled whether or not the test is enabled. Without the test GL writes no depth in draws,
    // but glClear still obeys this mask.
    if (state->isWritable() != s.mDepthWritable) {
        s.mDepthWritable = state->isWritable();
        mGL->glDepthMask(s.mDepthWritable ? GL_TRUE : GL_FALSE);
    }
}

void QxOGLES2Renderer::setStencilState(const QxStencilState* state)
{
    QxOGLES2RenderState& s = *mState;
    // The function, masks and operations of a disabled state are ignored; the cache keeps the
    // earlier ones, which GL still holds.
    if (!state->isEnabled()) {
        if (s.mStencilEnabled) {
            mGL->glDisable(GL_STENCIL_TEST);
            s.mStencilEnabled = false;
        }
        return;
    }
    if (!s.mStencilEnabled) {
        mGL->glEnable(GL_STENCIL_TEST);
        s.mStencilEnabled = true;
    }
    const GLenum function = toGLCompare(state->getFunction());
    // glStencilFunc takes all three values at once, so a change in one of them sends the three
    // together.
    if (function != s.mStencilFunction || state->getReference() != s.mStencilReference ||
        state->getMask() != s.mStencilMask) {
        s.mStencilFunction = function;
        s.mStencilReference = state->getReference();
        s.mStencilMask = state->getMask();
        mGL->glStencilFunc(function, s.mStencilReference, s.mStencilMask);
    }
    if (state->getWriteMask() != s.mStencilWriteMask) {
        s.mStencilWriteMask = state->getWriteMask();
        mGL->glStencilMask(s.mStencilWriteMask);
    }
    // In the argument order of glStencilOp: stencil test failed, depth test failed, both passed.
    const GLenum ops[3] = {toGLStencilOp(state->getOnFail()), toGLStencilOp(state->getOnZFail()),
                           toGLStencilOp(state->getOnZPass())};
    if (ops[0] != s.mStencilOps[0] || ops[1] != s.mStencilOps[1] || ops[2] != s.mStencilOps[2]) {
        for (int i = 0; i < 3; ++i)
            s.mStencilOps[i] = ops[i];
        mGL->glStencilOp(ops[0], ops[1], ops[2]);
    }
}

void QxOGLES2Renderer::setWireState(const QxWireState* state)
{
    // OpenGL ES 2 has no polygon line mode, so nothing can be sent here; drawGeometry changes the
    // primitive mode instead.
    mState->mWire = state->isEnabled();
}

// ---- Drawing ---------------------------------------------------------------------------------------------

void QxOGLES2Renderer::switchBlending(const QxVertexBuffer* vertices)
{
    QxOGLES2RenderState& s = *mState;
    // The opacity flag counts only if the enabled buffer is the one of these vertices; otherwise
    // it would describe another geometry's colours.
    const QxOGLES2VertexBuffer* object = s.mCurrentVertexBuffer;
    // With a source alpha of 1, GL_SRC_ALPHA equals GL_ONE and GL_ONE_MINUS_SRC_ALPHA equals
    // GL_ZERO, so all four accepted pairs give source * 1 + target * 0, the same pixel as without
    // blending. Additive blending (GL_ONE as the destination factor) is not accepted, because the
    // target still counts there at full alpha.
    const bool opaque = s.mPassAlphaFromVertex && object && object->getBuffer() == vertices &&
                        object->hasOpaqueColors() && (s.mBlendSrc == GL_SRC_ALPHA || s.mBlendSrc == GL_ONE) &&
                        (s.mBlendDst == GL_ONE_MINUS_SRC_ALPHA || s.mBlendDst == GL_ZERO);
    // mBlendWanted keeps the pass's request while mBlendEnabled follows GL, so a later draw of the
    // pass with translucent vertices switches blending on again.
    const bool blend = s.mBlendWanted && !opaque;
    if (blend != s.mBlendEnabled) {
        s.mBlendEnabled = blend;
        if (blend)
            mGL->glEnable(GL_BLEND);
        else
            mGL->glDisable(GL_BLEND);
    }
}

void QxOGLES2Renderer::drawGeometry(const QxGeometry* geometry)
{
    const QxVertexBuffer* vertices = geometry ? geometry->getVertexBuffer() : nullptr;
    if (!vertices)
        return;
    // No program (the pass has none, or its program did not build, which was reported then): GL would draw
    // with whatever program was used before.
    if (!mState->mPassProgramReady)
        return;
    int type = geometry->getPrimitiveType();
    if (type < 0 || type >= static_cast<int>(std::size(scModes))) {
        // The type is part of the key, so each unknown type is reported once.
        warnOnce("primitive " + std::to_string(type),
                 "Geometry of unknown primitive type " + std::to_string(type) + " is not drawn");
        return;
    }
    if (mState->mWire)
        type = type == QxGeometry::eTriangleStrip ? QxGeometry::eLineStrip : QxGeometry::eLines;
    const GLenum mode = scModes[type];
    switchBlending(vertices);

    const QxOGLES2VertexBuffer* vertexObject = mState->mCurrentVertexBuffer;
    // The enabled back-end object's count is preferred if it belongs to these vertices. The count
    // is also the limit for the index check below.
    const int vertexCount = vertexObject && vertexObject->getBuffer() == vertices ? vertexObject->getVertexCount()
                                                                                  : vertices->getNbVertices();
    const QxIndexBuffer* indices = geometry->getIndexBuffer();
    if (!indices) {
        if (mState->mIndexBufferBound) {
            mState->mIndexBufferBound = false;
            mGL->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        }
        mGL->glDrawArrays(mode, 0, vertexCount);
        return;
    }

    const QxOGLES2IndexBuffer* indexObject = mState->mCurrentIndexBuffer;
    // The record belongs to other indices, or no indices were enabled: drawing would join these
    // vertices with another geometry's indices.
    if (!indexObject || indexObject->getBuffer() != indices)
        return;
    if (indexObject->getType() == 0) {
        // The flag sits on the index object, so geometry drawn every frame warns once. The vertex
        // range check below shares it.
        if (!indexObject->mWarned)
            warn("Indices of " + std::to_string(indices->getElementSize()) +
                 " bytes are not drawn: OpenGL ES draws indices of 1, 2 or 4 bytes");
        indexObject->mWarned = true;
        return;
    }
    // Four vertices allow indices up to 3, so a highest index of 4 rejects the whole draw. GL does
    // not define what it would fetch beyond the vertices.
    if (indexObject->getMaxIndex() >= vertexCount) {
        if (!indexObject->mWarned)
            warn("Indices up to " + std::to_string(indexObject->getMaxIndex()) + " are not drawn over " +
                 std::to_string(vertexCount) + " vertices");
        indexObject->mWarned = true;
        return;
    }
    mGL->glDrawElements(mode, indexObject->getIndexCount(), indexObject->getType(), indexObject->getIndices());
}

// ---- Textures --------------------------------------------------------------------------------------------

void QxOGLES2Renderer::activateUnit(int unit)
{
    // The unit is not checked here, so callers must pass a valid one.
    if (mState->mActiveTextureUnit != unit) {
        mState->mActiveTextureUnit = unit;
        mGL->glActiveTexture(GL_TEXTURE0 + unit);
    }
}

void QxOGLES2Renderer::enableNullTexture(int unit)
{
    if (!QxOGLES2RenderState::isValidUnit(unit))
        return;
    activateUnit(unit);
    mState->mUnitBound[unit] = true;
    // A null record differs from every texture object, so the next sampler on this unit binds its
    // texture.
    mState->mUnitTexture2D[unit] = nullptr;
    mGL->glBindTexture(GL_TEXTURE_2D, 0);
}

void QxOGLES2Renderer::unbindSamplerUnits(int count)
{
    // A count above the number of units is cut off, and a count of 0 does nothing. The last unit
    // visited stays the active one.
    for (int unit = 0; unit < count && unit < QxOGLES2RenderState::mscUnits; ++unit) {
        activateUnit(unit);
        mGL->glBindTexture(GL_TEXTURE_2D, 0);
        mState->forgetUnit(unit);
    }
}

// ---- Back-end objects ------------------------------------------------------------------------------------

QxGraphicsObject* QxOGLES2Renderer::createRenderBatch(const QxRenderBatch* batch)
{
    return new QxOGLES2RenderBatch(this, batch);
}

QxGraphicsObject* QxOGLES2Renderer::createVertexFormat(const QxVertexFormat* format)
{
    return new QxOGLES2VertexFormat(this, format);
}

QxGraphicsObject* QxOGLES2Renderer::createVertexBuffer(const QxVertexBuffer* buffer)
{
    return new QxOGLES2VertexBuffer(this, buffer);
}

QxGraphicsObject* QxOGLES2Renderer::createIndexBuffer(const QxIndexBuffer* buffer)
{
    return new QxOGLES2IndexBuffer(this, buffer);
}

QxGraphicsObject* QxOGLES2Renderer::createTexture2D(const QxTexture2D* texture)
{
    return new QxOGLES2Texture2D(this, texture);
}

QxGraphicsObject* QxOGLES2Renderer::createTextureCube(const QxTextureCube* texture)
{
    return new QxOGLES2TextureCube(this, texture);
}

QxGraphicsObject* QxOGLES2Renderer::createGraphicsProgram(const QxGraphicsProgram* program,
                                                          const QxShaderParameters* parameters)
{
    return new QxOGLES2GraphicsProgram(this, program, parameters);
}

QxGraphicsObject* QxOGLES2Renderer::createStateSet(const QxStateSet* stateSet)
{
    {
        // The lock guards the registry only and is released before the back-end object is made,
        // because its constructor already runs the whole build. Inserting a set that is already
        // registered changes nothing.
        QxScopedLock lock(&mMutex);
        mStateSets.insert(stateSet);
    }
    return new QxOGLES2StateSet(this, stateSet);
}

void QxOGLES2Renderer::unbind(const QxStateSet* stateSet)
{
    {
        // Taken off the registry first, so that the destructor does not unbind this state set
        // again through a pointer that may no longer be valid.
        QxScopedLock lock(&mMutex);
        mStateSets.erase(stateSet);
    }
    QxRenderer::unbind(stateSet);
}

// ---- Messages --------------------------------------------------------------------------------------------

void QxOGLES2Renderer::warn(const std::string& message)
{
    QxLogger logger(2);
    QxLogStream stream = logger.log(2);
    stream << message;
    stream.flush();
}

void QxOGLES2Renderer::warnOnce(const std::string& key, const std::string& message)
{
    // insert reports true only for a key that is new. Keys are not removed, so a message stays
    // silent for the rest of the renderer's life.
    if (mWarned.insert(key).second)
        warn(message);
}
