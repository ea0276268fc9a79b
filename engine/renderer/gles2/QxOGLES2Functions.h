/*
 * Holds one pointer per GL entry point, each set by its default member initialiser, so a plain
 * QxOGLES2Functions is ready to use and a caller can replace single entries without touching the
 * rest. decltype takes each type from the GL header's own declaration, so a replacement with
 * another signature does not compile. Calls read like ordinary GL, as in gl.glClear(mask), but go
 * through the pointer with no null test, so an entry must not be left null.
 */
#pragma once

#include <GLES2/gl2.h>

// The OpenGL ES 2 entry points the back end calls, as one table, so that the whole back end issues its GL
// calls through the table it was given. A default-constructed table calls the system's library; a test puts
// its own functions in to watch the calls. Members carry the GL names: each is that function.
//
// Only back-end sources and their tests include this header (it brings in the GL header).
struct QxOGLES2Functions
{
    // The leading :: matters in these lines: inside the struct the bare name means the member, so
    // without it the initialiser would refer to the pointer itself.
    decltype(&::glActiveTexture) glActiveTexture = &::glActiveTexture;
    decltype(&::glAttachShader) glAttachShader = &::glAttachShader;
    decltype(&::glBindBuffer) glBindBuffer = &::glBindBuffer;
    decltype(&::glBindTexture) glBindTexture = &::glBindTexture;
    decltype(&::glBlendFunc) glBlendFunc = &::glBlendFunc;
    decltype(&::glBufferData) glBufferData = &::glBufferData;
    decltype(&::glBufferSubData) glBufferSubData = &::glBufferSubData;
    decltype(&::glClear) glClear = &::glClear;
    decltype(&::glClearColor) glClearColor = &::glClearColor;
    decltype(&::glClearDepthf) glClearDepthf = &::glClearDepthf;
    decltype(&::glClearStencil) glClearStencil = &::glClearStencil;
    decltype(&::glColorMask) glColorMask = &::glColorMask;
    decltype(&::glCompileShader) glCompileShader = &::glCompileShader;
    // Returns 0 on failure, which is why the program's constructor tests the name before it
    // attaches shaders.
    decltype(&::glCreateProgram) glCreateProgram = &::glCreateProgram;
    decltype(&::glCreateShader) glCreateShader = &::glCreateShader;
    decltype(&::glCullFace) glCullFace = &::glCullFace;
    // GL unbinds a buffer that is deleted while bound in the current context, so a record of that
    // binding has to go with it.
    decltype(&::glDeleteBuffers) glDeleteBuffers = &::glDeleteBuffers;
    // A program deleted while in use is only marked, and goes once it is no longer in use.
    decltype(&::glDeleteProgram) glDeleteProgram = &::glDeleteProgram;
    decltype(&::glDeleteShader) glDeleteShader = &::glDeleteShader;
    decltype(&::glDeleteTextures) glDeleteTextures = &::glDeleteTextures;
    decltype(&::glDepthFunc) glDepthFunc = &::glDepthFunc;
    decltype(&::glDepthMask) glDepthMask = &::glDepthMask;
    decltype(&::glDisable) glDisable = &::glDisable;
    decltype(&::glDisableVertexAttribArray) glDisableVertexAttribArray = &::glDisableVertexAttribArray;
    decltype(&::glDrawArrays) glDrawArrays = &::glDrawArrays;
    // The last argument is a byte offset while an element buffer is bound and a memory address
    // otherwise; QxOGLES2IndexBuffer::getIndices supplies whichever applies.
    decltype(&::glDrawElements) glDrawElements = &::glDrawElements;
    decltype(&::glEnable) glEnable = &::glEnable;
    decltype(&::glEnableVertexAttribArray) glEnableVertexAttribArray = &::glEnableVertexAttribArray;
    decltype(&::glFrontFace) glFrontFace = &::glFrontFace;
    decltype(&::glGenBuffers) glGenBuffers = &::glGenBuffers;
    decltype(&::glGenerateMipmap) glGenerateMipmap = &::glGenerateMipmap;
    decltype(&::glGenTextures) glGenTextures = &::glGenTextures;
    decltype(&::glGetAttribLocation) glGetAttribLocation = &::glGetAttribLocation;
    decltype(&::glGetProgramInfoLog) glGetProgramInfoLog = &::glGetProgramInfoLog;
    decltype(&::glGetProgramiv) glGetProgramiv = &::glGetProgramiv;
    decltype(&::glGetShaderInfoLog) glGetShaderInfoLog = &::glGetShaderInfoLog;
    decltype(&::glGetShaderiv) glGetShaderiv = &::glGetShaderiv;
    // Gives -1 for a name that is not an active uniform; the program code keeps that value to mean
    // nothing to upload.
    decltype(&::glGetUniformLocation) glGetUniformLocation = &::glGetUniformLocation;
    decltype(&::glHint) glHint = &::glHint;
    decltype(&::glLineWidth) glLineWidth = &::glLineWidth;
    decltype(&::glLinkProgram) glLinkProgram = &::glLinkProgram;
    decltype(&::glPixelStorei) glPixelStorei = &::glPixelStorei;
    decltype(&::glShaderSource) glShaderSource = &::glShaderSource;
    decltype(&::glStencilFunc) glStencilFunc = &::glStencilFunc;
    decltype(&::glStencilMask) glStencilMask = &::glStencilMask;
    decltype(&::glStencilOp) glStencilOp = &::glStencilOp;
    decltype(&::glTexImage2D) glTexImage2D = &::glTexImage2D;
    decltype(&::glTexParameteri) glTexParameteri = &::glTexParameteri;
    decltype(&::glUniform1f) glUniform1f = &::glUniform1f;
    decltype(&::glUniform1i) glUniform1i = &::glUniform1i;
    decltype(&::glUniform2fv) glUniform2fv = &::glUniform2fv;
    decltype(&::glUniform3fv) glUniform3fv = &::glUniform3fv;
    decltype(&::glUniform4fv) glUniform4fv = &::glUniform4fv;
    // ES 2 accepts only GL_FALSE for the transpose argument of the matrix calls, so matrices are
    // handed over column by column.
    decltype(&::glUniformMatrix2fv) glUniformMatrix2fv = &::glUniformMatrix2fv;
    decltype(&::glUniformMatrix3fv) glUniformMatrix3fv = &::glUniformMatrix3fv;
    decltype(&::glUniformMatrix4fv) glUniformMatrix4fv = &::glUniformMatrix4fv;
    decltype(&::glUseProgram) glUseProgram = &::glUseProgram;
    decltype(&::glVertexAttribPointer) glVertexAttribPointer = &::glVertexAttribPointer;
    decltype(&::glViewport) glViewport = &::glViewport;
};
