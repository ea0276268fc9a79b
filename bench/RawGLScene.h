/*
 * Draws one static set of coloured triangles into an offscreen surface. The constructor makes the
 * context, surface, program and vertex buffer, and files view 0, which covers the whole set.
 * addView uploads an index buffer for a subset and returns the number that frame later takes to
 * draw it. The methods share the GL context made current in the constructor and do not make it
 * current again, so it must still be current when they run.
 */
#pragma once

// The raw OpenGL ES 2 reference of the frame benchmarks: the fewest GL calls that draw given triangles.

#include "FrameBenchScenes.h"

#include "platform/drawing/GLESContext.h"
#include "platform/drawing/OffscreenFramebuffer.h"

#include <GLES2/gl2.h>

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace framebench {

// The raw program: one buffer of the scene's triangles, one program, one draw per frame. Each frame draws
// one view: its matrix and a range of an index buffer over the triangles (all of them, in order, when there
// is no index buffer).
struct RawScene
{
    struct View
    {
        // Handed to GL untransposed, so its data must be column-major.
        QxMatrix4f mProjectionView;
        // 0 means no index buffer: frame then draws the vertices in order.
        GLuint mIndices = 0;
        // Counts vertices or indices, not triangles: two triangles give 6.
        GLsizei mCount = 0;
    };

    // Declared before the surface, so it is destroyed after it.
    std::unique_ptr<platform::GLESContext> mContext;
    platform::OffscreenFramebuffer mSurface;
    GLuint mProgram = 0;
    GLint mMatrixLocation = -1;
    GLuint mBuffer = 0;
    std::vector<View> mViews;
    // Empty after a successful construction. Otherwise mViews is empty too, so check this before
    // calling frame, which does not check its index.
    std::string mError;

    explicit RawScene(const std::vector<Vertex>& triangles) : mContext(platform::GLESContext::create())
    {
        if (!mContext || !mContext->makeCurrent() ||
            !mSurface.create(scWidth, scHeight, false, platform::OffscreenFramebuffer::eDepth24)) {
            mError = "no OpenGL ES surface";
            return;
        }
        const char* vertexShader = "attribute vec3 aPosition; attribute vec4 aColor; uniform mat4 uPV;\n"
                                   "varying vec4 vColor;\n"
                                   "void main() { vColor = aColor; gl_Position = uPV * vec4(aPosition, 1.0); }\n";
        const char* fragmentShader = "precision mediump float; varying vec4 vColor;\n"
                                     "void main() { gl_FragColor = vColor; }\n";
        mProgram = glCreateProgram();
        for (auto [type, source] :
             {std::pair{GL_VERTEX_SHADER, vertexShader}, {GL_FRAGMENT_SHADER, fragmentShader}}) {
            GLuint shader = glCreateShader(type);
            glShaderSource(shader, 1, &source, nullptr);
            glCompileShader(shader);
            glAttachShader(mProgram, shader);
            // Only marks the shader for deletion: GL keeps it while it is attached to the program.
            glDeleteShader(shader);
        }
        // Attribute locations take effect at the next link, so both are bound before it; frame
        // relies on 0 and 1.
        glBindAttribLocation(mProgram, 0, "aPosition");
        glBindAttribLocation(mProgram, 1, "aColor");
        glLinkProgram(mProgram);
        GLint linked = 0;
        glGetProgramiv(mProgram, GL_LINK_STATUS, &linked);
        // A shader that failed to compile also ends up here, as the program cannot link with it.
        if (!linked) {
            mError = "the raw program does not link";
            return;
        }
        mMatrixLocation = glGetUniformLocation(mProgram, "uPV");
        glGenBuffers(1, &mBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, mBuffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(triangles.size() * sizeof(Vertex)), triangles.data(),
                     GL_STATIC_DRAW);
        mViews.push_back({QxMatrix4f(), 0, GLsizei(triangles.size())});
    }

    // A view over some of the triangles, by their vertices' numbers. Returns its number.
    size_t addView(const QxMatrix4f& projectionView, const std::vector<uint32_t>& indices)
    {
        View view{projectionView, 0, GLsizei(indices.size())};
        glGenBuffers(1, &view.mIndices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, view.mIndices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(),
                     GL_STATIC_DRAW);
        mViews.push_back(view);
        // View 0 is the constructor's, so the first call returns 1.
        return mViews.size() - 1;
    }

    void frame(size_t viewIndex)
    {
        const View& view = mViews[viewIndex];
        mSurface.bind();
        glEnable(GL_DEPTH_TEST);
        glClearColor(0.53f, 0.53f, 0.53f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUseProgram(mProgram);
        glUniformMatrix4fv(mMatrixLocation, 1, GL_FALSE, view.mProjectionView.data());
        glBindBuffer(GL_ARRAY_BUFFER, mBuffer);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        // The pointer calls capture the buffer bound to GL_ARRAY_BUFFER, so it is bound first; the
        // null offset puts the position at the start of Vertex.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offsetof(Vertex, mColor)));
        if (view.mIndices) {
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, view.mIndices);
            // Core ES 2 indices are bytes or shorts; 32-bit ones need the OES_element_index_uint
            // extension.
            glDrawElements(GL_TRIANGLES, view.mCount, GL_UNSIGNED_INT, nullptr);
        } else {
            glDrawArrays(GL_TRIANGLES, 0, view.mCount);
        }
        mSurface.present();
    }
};

} // namespace framebench
