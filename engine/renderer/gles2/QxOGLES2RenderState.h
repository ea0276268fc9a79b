#pragma once

#include "renderer/QxRenderState.h"

#include <GLES2/gl2.h>

#include <cstdint>

class QxOGLES2GraphicsProgram;
class QxOGLES2IndexBuffer;
class QxOGLES2Texture;
class QxOGLES2VertexBuffer;

// What the OpenGL ES 2 back end last told GL, so that a state operation issues calls only for values that
// differ. The renderer and its back-end objects read and write the fields directly. It describes GL truthfully
// only while nothing else calls GL in the context between frames: startFrame applies it whole again.
class QxOGLES2RenderState : public QxRenderState
{
public:
    // Texture units the back end binds: the fragment units every OpenGL ES 2 implementation has.
    static constexpr int mscUnits = 8;

    // False outside 0 to mscUnits - 1.
    bool isTextureUnitBound(int unit) const override;
    static bool isValidUnit(int unit) { return unit >= 0 && unit < mscUnits; }

    // A unit whose 2D texture is gone or was replaced behind the record: no flag, no record.
    void forgetUnit(int unit);
    // Drops every record of the texture's back-end object (it is being deleted).
    void forgetTexture(const QxOGLES2Texture* texture);

    // GL's blend switch, and what the pass being drawn asked for: a draw whose every fragment has alpha 1
    // draws with blending off, as blending it over the target by its alpha would keep it unchanged.
    bool mBlendEnabled = false;
    bool mBlendWanted = false;
    GLenum mBlendSrc = GL_SRC_ALPHA;
    GLenum mBlendDst = GL_ONE_MINUS_SRC_ALPHA;
    bool mCullEnabled = true;
    bool mCullBack = true;
    bool mDepthEnabled = true;
    GLenum mDepthFunction = GL_LESS;
    bool mDepthWritable = true;
    bool mStencilEnabled = false;
    GLenum mStencilFunction = GL_NEVER;
    int mStencilReference = 0;
    GLuint mStencilMask = 0xffffffffu;
    GLuint mStencilWriteMask = 0xffffffffu;
    // On stencil fail, on depth fail, on depth pass.
    GLenum mStencilOps[3] = {GL_KEEP, GL_KEEP, GL_KEEP};
    bool mWire = false;

    // The buffers of the geometry being set up, and the program made current for the pass being drawn. The
    // objects clear these pointers when they die.
    const QxOGLES2VertexBuffer* mCurrentVertexBuffer = nullptr;
    const QxOGLES2IndexBuffer* mCurrentIndexBuffer = nullptr;
    const QxOGLES2GraphicsProgram* mCurrentProgram = nullptr;
    // The GL name last passed to glUseProgram; 0 after startFrame, so that the next program is used again.
    GLuint mCurrentProgramName = 0;
    // Whether the pass being drawn has a linked program in use; a pass without one draws nothing.
    bool mPassProgramReady = false;
    // Whether the pass's fragments take the vertex colour's alpha unchanged, with a blend function that then
    // leaves the source as it is where that alpha is 1.
    bool mPassAlphaFromVertex = false;
    // The unit last passed to glActiveTexture; -1 until one was.
    int mActiveTextureUnit = -1;
    // A texture (or no texture, deliberately) is bound on the unit.
    bool mUnitBound[mscUnits] = {};
    // The back-end object of the 2D texture bound on the unit, so that a sampler binding the same texture
    // again binds nothing. The object, not its resource: a resource may die long before its object is
    // deleted in the renderer's context, and a new one may take its address meanwhile.
    const QxOGLES2Texture* mUnitTexture2D[mscUnits] = {};
    // The vertex attribute arrays enabled, one bit a location: kept without the heap, as every draw updates it.
    // GL ES 2 implementations have far fewer than 64 locations.
    std::uint64_t mEnabledAttributes = 0;
    bool mIndexBufferBound = false;
};
