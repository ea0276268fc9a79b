/*
 * Each entry of the function table is a small lambda that turns its arguments into text with the
 * helpers e, mode, hex, n, i, b, uniform and pointer, and passes the finished line to log, which
 * appends it to the current recorder's mLog. A test creates the recorder, hands functions() to the
 * code under test and then reads mLog or lines(). Lookups of attributes, uniforms, status values
 * and info logs answer from the recorder's public settings and leave no line. glGetUniformLocation
 * fills mUniforms, which uniform() later searches to turn a location back into its name.
 */
#pragma once

#include "renderer/gles2/QxOGLES2Functions.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

// A table of GL entry points that writes each call as one line instead of calling GL, for checks of what
// the OpenGL ES 2 back end tells GL:
//   "glEnable GL_BLEND", "glBlendFunc GL_ONE GL_ZERO", "glStencilMask 0xff", "glClear 0x4100",
//   "glUniform1f uAlphaRef 0.5" (uniforms by name), "glTexImage2D GL_TEXTURE_2D 0 GL_RGB 5 3 GL_RGB
//   GL_UNSIGNED_BYTE", "glVertexAttribPointer 0 3 GL_FLOAT 0 12 +0" (the pointer as an offset, or "mem+n"
//   from the vertices' address when one is given with setMemory), ...
// Names it hands out (buffers, textures, shaders, programs) count up from 1. Shaders compile and programs
// link unless told otherwise; every uniform name has a location (in the order first asked) unless it is
// listed as undeclared; attribute locations are those of mAttributes, -1 for the others.
//
// One recorder at a time: the entries are plain functions and find it through a static pointer.
class GLCallRecorder
{
public:
    using Log = std::vector<std::string>;

    // The members are initialized before this body runs, so mFunctions is already filled when the
    // pointer is set. That order works because make() stores the lambdas without calling them.
    GLCallRecorder() { instance() = this; }
    // After this the entries have no recorder to find, and calling one dereferences null. An
    // object that deletes its GL names in its destructor must therefore be destroyed first, so
    // declare the recorder before it.
    ~GLCallRecorder() { instance() = nullptr; }
    // The static pointer would go on naming the source object, so a copy would hand out a table
    // whose calls are logged elsewhere.
    GLCallRecorder(const GLCallRecorder&) = delete;
    GLCallRecorder& operator=(const GLCallRecorder&) = delete;

    // The table is a member, so the pointer is valid for as long as the recorder lives.
    const QxOGLES2Functions* functions() const { return &mFunctions; }

    // Holds the lines in call order. Public, so a test can compare the whole sequence and not just
    // a selection.
    Log mLog;
    // Read at the moment glGetShaderiv asks for GL_COMPILE_STATUS, so a test may change it after
    // handing out the table. It holds for whatever shader name is asked about; one shader cannot
    // fail while another compiles.
    bool mCompiles = true;
    // The same for glGetProgramiv and GL_LINK_STATUS.
    bool mLinks = true;
    // One text serves shaders and programs alike, and it is returned even when compiling or
    // linking succeeds.
    std::string mInfoLog = "0:3(1): error: syntax error";
    std::map<std::string, int> mAttributes = {{"aPosition", 0}, {"aTexCoord0", 1}, {"aColor", 2}};
    // Looked up before mUniforms, so a name added here gets -1 from the next query even if it had
    // a location before. Calls that still use the old location keep being logged by name.
    std::set<std::string> mUndeclared;

    // Drops the lines alone: the name counter, the uniform locations and the memory range stay. A
    // test can thus forget the set-up calls and look at the next draw by itself.
    void clear() { mLog.clear(); }
    // The lines whose first word is one of `words`, in order.
    Log lines(std::initializer_list<std::string> words) const
    {
        // The first word must match as a whole: "glEnable" keeps "glEnable GL_BLEND" but not
        // "glEnableVertexAttribArray 0". In a line without a space, find gives npos and the whole
        // line counts as its first word.
        Log kept;
        for (const std::string& line : mLog)
            if (std::find(words.begin(), words.end(), line.substr(0, line.find(' '))) != words.end())
                kept.push_back(line);
        return kept;
    }
    // Pointers inside [base, base + size) are written "mem+n".
    void setMemory(const void* base, size_t size)
    {
        // The address is kept for comparison and its bytes are never read, so nothing is owned or
        // copied here. A null base or a size of 0 switches the "mem+n" form off.
        mMemory = static_cast<const unsigned char*>(base);
        mMemorySize = size;
    }
    int uniformLocation(const std::string& name) const
    {
        // Looks without assigning, unlike the glGetUniformLocation entry: a name that has not been
        // asked for through the table gives -1 and takes no location.
        auto found = mUniforms.find(name);
        return found == mUniforms.end() ? -1 : found->second;
    }

private:
    static GLCallRecorder*& instance()
    {
        // A static inside a function needs no definition in a source file, so the header can be
        // included on its own. Returning a reference to the pointer lets the constructor and
        // destructor assign it.
        static GLCallRecorder* current = nullptr;
        return current;
    }
    // There is no null check: a recorder must exist whenever an entry is called.
    static GLCallRecorder& r() { return *instance(); }

    static std::string e(GLenum value)
    {
        // Built once, on the first call. The key is the number, so two constants with equal values
        // cannot both be listed, and the first one in the list would win. A 0 passed as any kind
        // of constant therefore reads "GL_ZERO".
        static const std::map<GLenum, const char*> names = {
            {GL_BLEND, "GL_BLEND"},
            {GL_CULL_FACE, "GL_CULL_FACE"},
            {GL_DEPTH_TEST, "GL_DEPTH_TEST"},
            {GL_STENCIL_TEST, "GL_STENCIL_TEST"},
            {GL_ARRAY_BUFFER, "GL_ARRAY_BUFFER"},
            {GL_ELEMENT_ARRAY_BUFFER, "GL_ELEMENT_ARRAY_BUFFER"},
            {GL_STATIC_DRAW, "GL_STATIC_DRAW"},
            {GL_DYNAMIC_DRAW, "GL_DYNAMIC_DRAW"},
            {GL_CCW, "GL_CCW"},
            {GL_BACK, "GL_BACK"},
            {GL_FRONT, "GL_FRONT"},
            {GL_NEVER, "GL_NEVER"},
            {GL_LESS, "GL_LESS"},
            {GL_EQUAL, "GL_EQUAL"},
            {GL_LEQUAL, "GL_LEQUAL"},
            {GL_GREATER, "GL_GREATER"},
            {GL_NOTEQUAL, "GL_NOTEQUAL"},
            {GL_GEQUAL, "GL_GEQUAL"},
            {GL_ALWAYS, "GL_ALWAYS"},
            {GL_KEEP, "GL_KEEP"},
            {GL_REPLACE, "GL_REPLACE"},
            {GL_INCR, "GL_INCR"},
            {GL_DECR, "GL_DECR"},
            {GL_INVERT, "GL_INVERT"},
            {GL_ZERO, "GL_ZERO"},
            {GL_ONE, "GL_ONE"},
            {GL_SRC_COLOR, "GL_SRC_COLOR"},
            {GL_ONE_MINUS_SRC_COLOR, "GL_ONE_MINUS_SRC_COLOR"},
            {GL_SRC_ALPHA, "GL_SRC_ALPHA"},
            {GL_ONE_MINUS_SRC_ALPHA, "GL_ONE_MINUS_SRC_ALPHA"},
            {GL_DST_ALPHA, "GL_DST_ALPHA"},
            {GL_ONE_MINUS_DST_ALPHA, "GL_ONE_MINUS_DST_ALPHA"},
            {GL_DST_COLOR, "GL_DST_COLOR"},
            {GL_ONE_MINUS_DST_COLOR, "GL_ONE_MINUS_DST_COLOR"},
            {GL_SRC_ALPHA_SATURATE, "GL_SRC_ALPHA_SATURATE"},
            {GL_CONSTANT_COLOR, "GL_CONSTANT_COLOR"},
            {GL_ONE_MINUS_CONSTANT_COLOR, "GL_ONE_MINUS_CONSTANT_COLOR"},
            {GL_CONSTANT_ALPHA, "GL_CONSTANT_ALPHA"},
            {GL_ONE_MINUS_CONSTANT_ALPHA, "GL_ONE_MINUS_CONSTANT_ALPHA"},
            {GL_UNSIGNED_BYTE, "GL_UNSIGNED_BYTE"},
            {GL_UNSIGNED_SHORT, "GL_UNSIGNED_SHORT"},
            {GL_UNSIGNED_INT, "GL_UNSIGNED_INT"},
            {GL_SHORT, "GL_SHORT"},
            {GL_FLOAT, "GL_FLOAT"},
            {GL_UNSIGNED_SHORT_4_4_4_4, "GL_UNSIGNED_SHORT_4_4_4_4"},
            {GL_UNSIGNED_SHORT_5_5_5_1, "GL_UNSIGNED_SHORT_5_5_5_1"},
            {GL_UNSIGNED_SHORT_5_6_5, "GL_UNSIGNED_SHORT_5_6_5"},
            {GL_RGBA, "GL_RGBA"},
            {GL_RGB, "GL_RGB"},
            {GL_ALPHA, "GL_ALPHA"},
            {GL_LUMINANCE, "GL_LUMINANCE"},
            {GL_LUMINANCE_ALPHA, "GL_LUMINANCE_ALPHA"},
            {GL_TEXTURE_2D, "GL_TEXTURE_2D"},
            {GL_TEXTURE_CUBE_MAP, "GL_TEXTURE_CUBE_MAP"},
            {GL_TEXTURE_CUBE_MAP_POSITIVE_X, "GL_TEXTURE_CUBE_MAP_POSITIVE_X"},
            {GL_TEXTURE_CUBE_MAP_NEGATIVE_X, "GL_TEXTURE_CUBE_MAP_NEGATIVE_X"},
            {GL_TEXTURE_CUBE_MAP_POSITIVE_Y, "GL_TEXTURE_CUBE_MAP_POSITIVE_Y"},
            {GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, "GL_TEXTURE_CUBE_MAP_NEGATIVE_Y"},
            {GL_TEXTURE_CUBE_MAP_POSITIVE_Z, "GL_TEXTURE_CUBE_MAP_POSITIVE_Z"},
            {GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, "GL_TEXTURE_CUBE_MAP_NEGATIVE_Z"},
            {GL_TEXTURE_MIN_FILTER, "GL_TEXTURE_MIN_FILTER"},
            {GL_TEXTURE_MAG_FILTER, "GL_TEXTURE_MAG_FILTER"},
            {GL_TEXTURE_WRAP_S, "GL_TEXTURE_WRAP_S"},
            {GL_TEXTURE_WRAP_T, "GL_TEXTURE_WRAP_T"},
            {GL_NEAREST, "GL_NEAREST"},
            {GL_LINEAR, "GL_LINEAR"},
            {GL_NEAREST_MIPMAP_NEAREST, "GL_NEAREST_MIPMAP_NEAREST"},
            {GL_NEAREST_MIPMAP_LINEAR, "GL_NEAREST_MIPMAP_LINEAR"},
            {GL_LINEAR_MIPMAP_NEAREST, "GL_LINEAR_MIPMAP_NEAREST"},
            {GL_LINEAR_MIPMAP_LINEAR, "GL_LINEAR_MIPMAP_LINEAR"},
            {GL_CLAMP_TO_EDGE, "GL_CLAMP_TO_EDGE"},
            {GL_REPEAT, "GL_REPEAT"},
            {GL_UNPACK_ALIGNMENT, "GL_UNPACK_ALIGNMENT"},
            {GL_GENERATE_MIPMAP_HINT, "GL_GENERATE_MIPMAP_HINT"},
            {GL_NICEST, "GL_NICEST"},
            {GL_VERTEX_SHADER, "GL_VERTEX_SHADER"},
            {GL_FRAGMENT_SHADER, "GL_FRAGMENT_SHADER"},
        };
        auto found = names.find(value);
        if (found != names.end())
            return found->second;
        // Texture units are consecutive values, so they are computed rather than listed:
        // GL_TEXTURE0 + 3 gives "GL_TEXTURE3". The last one covered is GL_TEXTURE31.
        if (value >= GL_TEXTURE0 && value < GL_TEXTURE0 + 32)
            return "GL_TEXTURE" + std::to_string(value - GL_TEXTURE0);
        // A constant missing from the table still leaves a comparable line, with its number in
        // place of a name.
        return hex(value);
    }
    // Primitive modes share their values with other constants (GL_POINTS is GL_ZERO).
    static std::string mode(GLenum value)
    {
        // The position in the array is the value of the mode, from GL_POINTS = 0 to
        // GL_TRIANGLE_FAN = 6, so the order must not change.
        static const char* const names[] = {"GL_POINTS",    "GL_LINES",          "GL_LINE_LOOP",   "GL_LINE_STRIP",
                                            "GL_TRIANGLES", "GL_TRIANGLE_STRIP", "GL_TRIANGLE_FAN"};
        // GLenum is unsigned, so the upper bound is the one check the index needs.
        return value < 7 ? names[value] : hex(value);
    }
    static std::string hex(unsigned value)
    {
        // The longest text is "0xffffffff", 10 characters and the terminator.
        char text[16];
        std::snprintf(text, sizeof text, "0x%x", value);
        return text;
    }
    static std::string n(double value)
    {
        // %g keeps six significant digits and drops trailing zeros: 1.0f becomes "1", and 0.1f,
        // which is slightly more than 0.1 once widened to double, becomes "0.1". Values that
        // differ beyond the sixth digit look the same in the log.
        char text[32];
        std::snprintf(text, sizeof text, "%g", value);
        return text;
    }
    // long long holds both GLint and GLuint values unchanged, so -1 stays "-1" and 0xFFFFFFFF
    // becomes "4294967295".
    static std::string i(long long value) { return std::to_string(value); }
    // Any non-zero value counts as true, so 2 is also written "1".
    static std::string b(GLboolean value) { return value ? "1" : "0"; }
    static std::string floats(const GLfloat* values, int count)
    {
        // Joined by commas without spaces, so a vector stays one word of its line: "1,0,0.5".
        std::string text;
        for (int k = 0; k < count; ++k)
            text += (k ? "," : "") + n(values[k]);
        return text;
    }
    static std::string uniform(GLint location)
    {
        // A search by value through a map keyed by name. It has at most one match, since locations
        // are handed out as the growing size of the map and nothing is removed from it. An unknown
        // location is written with its number, -1 as "@-1".
        for (const auto& [name, at] : r().mUniforms)
            if (at == location)
                return name;
        return "@" + i(location);
    }
    static std::string pointer(const void* p)
    {
        // The range is tested first, with its end excluded: with 48 bytes at base, base + 12 gives
        // "mem+12" and base + 48 is outside.
        const auto* bytes = static_cast<const unsigned char*>(p);
        if (r().mMemory && bytes >= r().mMemory && bytes < r().mMemory + r().mMemorySize)
            return "mem+" + i(bytes - r().mMemory);
        // With a buffer bound, GL takes the pointer argument as a byte offset. Values below 65536
        // are read that way, so null becomes "+0".
        if (reinterpret_cast<uintptr_t>(p) < 0x10000)
            return "+" + i(static_cast<long long>(reinterpret_cast<uintptr_t>(p)));
        // Other addresses change from run to run, so writing them out would make the log
        // impossible to compare.
        return "ptr";
    }
    static void log(std::string line) { r().mLog.push_back(std::move(line)); }

    QxOGLES2Functions mFunctions = make();
    // Keyed by name alone, without the program: two programs that ask for the same uniform get the
    // same location, and the log names it correctly for both.
    std::map<std::string, int> mUniforms;
    // One counter for the four kinds of names, so a buffer and a texture never share a number: if
    // the first buffer is 1, a texture made next is 2. Tests that expect given numbers depend on
    // the order of creation.
    GLuint mNextName = 1;
    const unsigned char* mMemory = nullptr;
    size_t mMemorySize = 0;

    static QxOGLES2Functions make()
    {
        // The entries are plain function pointers, to which a lambda converts only if it captures
        // nothing. That is why each body reaches the recorder through log or r() instead of this.
        QxOGLES2Functions f;
        f.glActiveTexture = [](GLenum t) { log("glActiveTexture " + e(t)); };
        f.glAttachShader = [](GLuint p, GLuint s) { log("glAttachShader " + i(p) + " " + i(s)); };
        f.glBindBuffer = [](GLenum t, GLuint b) { log("glBindBuffer " + e(t) + " " + i(b)); };
        f.glBindTexture = [](GLenum t, GLuint x) { log("glBindTexture " + e(t) + " " + i(x)); };
        f.glBlendFunc = [](GLenum s, GLenum d) { log("glBlendFunc " + e(s) + " " + e(d)); };
        // The contents are not recorded: two uploads of equal size and usage give the same line.
        f.glBufferData = [](GLenum t, GLsizeiptr size, const void*, GLenum u) {
            log("glBufferData " + e(t) + " " + i(size) + " " + e(u));
        };
        f.glBufferSubData = [](GLenum t, GLintptr o, GLsizeiptr size, const void*) {
            log("glBufferSubData " + e(t) + " " + i(o) + " " + i(size));
        };
        // Written as the combined bits: 0x4100 is GL_COLOR_BUFFER_BIT (0x4000) with
        // GL_DEPTH_BUFFER_BIT (0x100).
        f.glClear = [](GLbitfield m) { log("glClear " + hex(m)); };
        f.glClearColor = [](GLfloat a, GLfloat b2, GLfloat c, GLfloat d) {
            log("glClearColor " + n(a) + " " + n(b2) + " " + n(c) + " " + n(d));
        };
        f.glClearDepthf = [](GLfloat d) { log("glClearDepthf " + n(d)); };
        f.glClearStencil = [](GLint s) { log("glClearStencil " + i(s)); };
        // The parameters are called r1 and b1 because one called b would hide the helper b(),
        // which this body calls.
        f.glColorMask = [](GLboolean r1, GLboolean g, GLboolean b1, GLboolean a) {
            log("glColorMask " + b(r1) + " " + b(g) + " " + b(b1) + " " + b(a));
        };
        f.glCompileShader = [](GLuint s) { log("glCompileShader " + i(s)); };
        // The new name ends the line, so later lines that mention it can be traced back to this
        // call.
        f.glCreateProgram = []() -> GLuint {
            const GLuint name = r().mNextName++;
            log("glCreateProgram " + i(name));
            return name;
        };
        f.glCreateShader = [](GLenum t) -> GLuint {
            const GLuint name = r().mNextName++;
            log("glCreateShader " + e(t) + " " + i(name));
            return name;
        };
        f.glCullFace = [](GLenum m) { log("glCullFace " + e(m)); };
        // Logs the count and the first name. x[0] is read whatever the count is, so the caller
        // must pass at least one name.
        f.glDeleteBuffers = [](GLsizei c, const GLuint* x) { log("glDeleteBuffers " + i(c) + " " + i(x[0])); };
        f.glDeleteProgram = [](GLuint p) { log("glDeleteProgram " + i(p)); };
        f.glDeleteShader = [](GLuint s) { log("glDeleteShader " + i(s)); };
        f.glDeleteTextures = [](GLsizei c, const GLuint* x) { log("glDeleteTextures " + i(c) + " " + i(x[0])); };
        f.glDepthFunc = [](GLenum fn) { log("glDepthFunc " + e(fn)); };
        f.glDepthMask = [](GLboolean m) { log("glDepthMask " + b(m)); };
        f.glDisable = [](GLenum c) { log("glDisable " + e(c)); };
        f.glDisableVertexAttribArray = [](GLuint a) { log("glDisableVertexAttribArray " + i(a)); };
        // The mode goes through mode(), not e(): e() would write GL_LINES, whose value is 1, as
        // "GL_ONE".
        f.glDrawArrays = [](GLenum m, GLint first, GLsizei c) {
            log("glDrawArrays " + mode(m) + " " + i(first) + " " + i(c));
        };
        f.glDrawElements = [](GLenum m, GLsizei c, GLenum t, const void* p) {
            log("glDrawElements " + mode(m) + " " + i(c) + " " + e(t) + " " + pointer(p));
        };
        f.glEnable = [](GLenum c) { log("glEnable " + e(c)); };
        f.glEnableVertexAttribArray = [](GLuint a) { log("glEnableVertexAttribArray " + i(a)); };
        f.glFrontFace = [](GLenum m) { log("glFrontFace " + e(m)); };
        // The names are consecutive, so the count and the first one describe them completely:
        // three buffers starting at 5 get 5, 6 and 7 and are logged as "glGenBuffers 3 5". As x[0]
        // is read for the line, the count must be at least 1.
        f.glGenBuffers = [](GLsizei c, GLuint* x) {
            for (GLsizei k = 0; k < c; ++k)
                x[k] = r().mNextName++;
            log("glGenBuffers " + i(c) + " " + i(x[0]));
        };
        f.glGenerateMipmap = [](GLenum t) { log("glGenerateMipmap " + e(t)); };
        f.glGenTextures = [](GLsizei c, GLuint* x) {
            for (GLsizei k = 0; k < c; ++k)
                x[k] = r().mNextName++;
            log("glGenTextures " + i(c) + " " + i(x[0]));
        };
        // The program is ignored: mAttributes answers for each of them, and a name not in it gives
        // -1, GL's answer for an inactive attribute.
        f.glGetAttribLocation = [](GLuint, const GLchar* name) -> GLint {
            auto found = r().mAttributes.find(name);
            return found == r().mAttributes.end() ? -1 : found->second;
        };
        // Follows GL's rules for a short buffer: at most size - 1 characters and a terminator,
        // with the length reported without the terminator. The default message has 27 characters,
        // so a size of 28 receives it whole and a size of 10 receives "0:3(1): e".
        f.glGetProgramInfoLog = [](GLuint, GLsizei size, GLsizei* length, GLchar* text) {
            const std::string& message = r().mInfoLog;
            // A size of 0 or less gives a count of 0, and then nothing is written to text.
            const size_t count = std::min(message.size(), static_cast<size_t>(size > 0 ? size - 1 : 0));
            std::copy(message.begin(), message.begin() + static_cast<long>(count), text);
            if (size > 0)
                text[count] = '\0';
            if (length)
                *length = static_cast<GLsizei>(count);
        };
        // A query for anything but the link status is answered as if it were for the info log
        // length, which in GL includes the terminator: 28 for the default message.
        f.glGetProgramiv = [](GLuint, GLenum what, GLint* value) {
            *value = what == GL_LINK_STATUS ? (r().mLinks ? GL_TRUE : GL_FALSE)
                                            : static_cast<GLint>(r().mInfoLog.size() + 1);
        };
        // Gives the same text as glGetProgramInfoLog and cuts it in the same way.
        f.glGetShaderInfoLog = [](GLuint, GLsizei size, GLsizei* length, GLchar* text) {
            const std::string& message = r().mInfoLog;
            const size_t count = std::min(message.size(), static_cast<size_t>(size > 0 ? size - 1 : 0));
            std::copy(message.begin(), message.begin() + static_cast<long>(count), text);
            if (size > 0)
                text[count] = '\0';
            if (length)
                *length = static_cast<GLsizei>(count);
        };
        f.glGetShaderiv = [](GLuint, GLenum what, GLint* value) {
            *value = what == GL_COMPILE_STATUS ? (r().mCompiles ? GL_TRUE : GL_FALSE)
                                               : static_cast<GLint>(r().mInfoLog.size() + 1);
        };
        // Names are remembered at the first request, which is what lets the glUniform entries log
        // a name although GL passes them just a number.
        f.glGetUniformLocation = [](GLuint, const GLchar* name) -> GLint {
            if (r().mUndeclared.count(name))
                return -1;
            auto found = r().mUniforms.find(name);
            // The size is taken before the insertion, so the first name gets 0, the second 1, and
            // a repeated request finds its earlier number.
            if (found == r().mUniforms.end())
                found = r().mUniforms.emplace(name, static_cast<int>(r().mUniforms.size())).first;
            return found->second;
        };
        f.glHint = [](GLenum t, GLenum m) { log("glHint " + e(t) + " " + e(m)); };
        f.glLineWidth = [](GLfloat w) { log("glLineWidth " + n(w)); };
        f.glLinkProgram = [](GLuint p) { log("glLinkProgram " + i(p)); };
        f.glPixelStorei = [](GLenum p, GLint v) { log("glPixelStorei " + e(p) + " " + i(v)); };
        // Records how many strings were passed, not their text.
        f.glShaderSource = [](GLuint s, GLsizei c, const GLchar* const*, const GLint*) {
            log("glShaderSource " + i(s) + " " + i(c));
        };
        f.glStencilFunc = [](GLenum fn, GLint ref, GLuint m) {
            log("glStencilFunc " + e(fn) + " " + i(ref) + " " + hex(m));
        };
        f.glStencilMask = [](GLuint m) { log("glStencilMask " + hex(m)); };
        f.glStencilOp = [](GLenum a, GLenum b1, GLenum c) {
            log("glStencilOp " + e(a) + " " + e(b1) + " " + e(c));
        };
        // GL passes the internal format as a GLint, hence the cast before its name is looked up.
        // The border and the pixel pointer are left out of the line.
        f.glTexImage2D = [](GLenum t, GLint level, GLint internal, GLsizei w, GLsizei h, GLint, GLenum fmt,
                            GLenum type, const void*) {
            log("glTexImage2D " + e(t) + " " + i(level) + " " + e(static_cast<GLenum>(internal)) + " " + i(w) +
                " " + i(h) + " " + e(fmt) + " " + e(type));
        };
        // The value is looked up as a constant, which suits filters and wrap modes such as
        // GL_LINEAR and GL_REPEAT.
        f.glTexParameteri = [](GLenum t, GLenum p, GLint v) {
            log("glTexParameteri " + e(t) + " " + e(p) + " " + e(static_cast<GLenum>(v)));
        };
        f.glUniform1f = [](GLint l, GLfloat v) { log("glUniform1f " + uniform(l) + " " + n(v)); };
        f.glUniform1i = [](GLint l, GLint v) { log("glUniform1i " + uniform(l) + " " + i(v)); };
        // Reads and logs one vector whatever the count, so of an array the first element alone
        // appears. The 3 and 4 component versions do the same.
        f.glUniform2fv = [](GLint l, GLsizei, const GLfloat* v) {
            log("glUniform2fv " + uniform(l) + " " + floats(v, 2));
        };
        f.glUniform3fv = [](GLint l, GLsizei, const GLfloat* v) {
            log("glUniform3fv " + uniform(l) + " " + floats(v, 3));
        };
        f.glUniform4fv = [](GLint l, GLsizei, const GLfloat* v) {
            log("glUniform4fv " + uniform(l) + " " + floats(v, 4));
        };
        // For matrices the line shows that the uniform was set, not to what; a test of the values
        // needs another way to see them.
        f.glUniformMatrix2fv = [](GLint l, GLsizei, GLboolean, const GLfloat*) {
            log("glUniformMatrix2fv " + uniform(l));
        };
        f.glUniformMatrix3fv = [](GLint l, GLsizei, GLboolean, const GLfloat*) {
            log("glUniformMatrix3fv " + uniform(l));
        };
        f.glUniformMatrix4fv = [](GLint l, GLsizei, GLboolean, const GLfloat*) {
            log("glUniformMatrix4fv " + uniform(l));
        };
        f.glUseProgram = [](GLuint p) { log("glUseProgram " + i(p)); };
        // The last word depends on setMemory: for vertices in client memory it is "mem+n" once
        // their range is given, and for a bound buffer the plain offset.
        f.glVertexAttribPointer = [](GLuint a, GLint size, GLenum type, GLboolean norm, GLsizei stride,
                                     const void* p) {
            log("glVertexAttribPointer " + i(a) + " " + i(size) + " " + e(type) + " " + b(norm) + " " + i(stride) +
                " " + pointer(p));
        };
        f.glViewport = [](GLint x, GLint y, GLsizei w, GLsizei h) {
            log("glViewport " + i(x) + " " + i(y) + " " + i(w) + " " + i(h));
        };
        return f;
    }
};
