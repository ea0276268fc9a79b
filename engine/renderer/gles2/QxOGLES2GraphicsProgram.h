#pragma once

#include "foundation/QxRefPtr.h"
#include "renderer/QxGraphicsObject.h"

#include <cstddef>
#include <memory>
#include <vector>

class QxOGLES2Shader;
class QxShaderValue;

// A linked OpenGL ES 2 program with the locations of its attributes (by semantic) and of its parameters'
// values and samplers (by index), and what it last uploaded for each value. GL keeps uniforms per program,
// so the upload cache lives as long as the program.
class QxOGLES2GraphicsProgram : public QxGraphicsObject
{
public:
    // Longest shader text compiled, in bytes; longer texts are refused.
    static constexpr size_t mscMaxSourceSize = 256 * 1024;

    // Parts of a program its texts may compile out (under #ifdef QX_ALPHA_TEST, QX_FOG, QX_COLOR_MATRIX,
    // QX_EYE_SPACE) when the pass's states make them do nothing: a fragment program with a discard loses the
    // early depth test. Without eye space the vertex program takes the one product uPVWMatrix, which enable
    // makes from the parameters' uPMatrix, uVMatrix and uWMatrix. Lighting is compiled in by the texts
    // themselves (#define QX_LIGHTING, from the technique's preamble): a variant without it drops that define.
    enum Feature : unsigned
    {
        eAlphaTest = 1,
        eFog = 2,
        eColorMatrix = 4,
        eEyeSpace = 8,
        eLighting = 16,
        eAllFeatures = 31
    };

    // Compiles and links the program's two texts, each after the defines of the features asked for that the
    // texts mention, and looks up the locations of the parameters' names. A text that is empty, too long or
    // does not compile, or a link failure, gives no GL program (the driver's message is logged): its enable
    // then does nothing.
    QxOGLES2GraphicsProgram(QxRenderer* renderer, const QxGraphicsProgram* program,
                            const QxShaderParameters* parameters, unsigned features = eAllFeatures);
    // Deletes the GL program and its shaders unless the context is gone.
    ~QxOGLES2GraphicsProgram() override;

    void setContextLost(bool contextLost) override;

    // Uses the program (glUseProgram only when another was in use, then sampler i reads unit i) and uploads
    // each value of the parameters whose object or version differs from what this program last uploaded at
    // that index. The parameters must have the names the program was made with.
    void enable(QxRenderer* renderer, const QxGraphicsProgram* program,
                const QxShaderParameters* parameters) override;

    bool isLinked() const { return mName != 0; }
    unsigned getName() const { return mName; }
    // The attribute location of a semantic code (1 to 9); -1 when the program does not use it.
    int getAttributeLocation(int semantic) const;

    // The features compiled in (of those asked for, the ones the texts mention).
    unsigned getFeatures() const { return mFeatures; }
    // Whether the fragment text says (by defining QX_ALPHA_FROM_VERTEX) that its alpha is the vertex colour's
    // times uLayerAlpha and uAlpha, and then through the colour matrix where that is compiled in.
    bool takesAlphaFromVertex() const { return mAlphaFromVertex; }

    // The program compiled with only the features given (of those its texts mention): this one when that is
    // all of them, otherwise a variant made on first use and kept with this program.
    QxOGLES2GraphicsProgram* variant(unsigned features, const QxGraphicsProgram* program,
                                     const QxShaderParameters* parameters);

private:
    void upload(const QxShaderValue& value, int location) const;
    // Uploads P * V * W when one of the three matrices changed since the last upload.
    void uploadProduct(const QxShaderParameters& parameters);

    std::unique_ptr<QxOGLES2Shader> mVertexShader;
    std::unique_ptr<QxOGLES2Shader> mFragmentShader;
    unsigned mName = 0;
    // Per value index: the object last uploaded (held, so that a new object at a freed address is never
    // taken for it) and its version then.
    std::vector<QxRefPtr<QxShaderValue>> mUploaded;
    std::vector<int> mUploadedVersions;
    std::vector<int> mValueLocations;
    std::vector<int> mSamplerLocations;
    int mAttributeLocations[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    // The features the texts mention, and those compiled in.
    unsigned mSupported = 0;
    unsigned mFeatures = 0;
    // Without eye space: the location of uPVWMatrix, the parameter indices of P, V and W, the matrices the
    // product was last made from (held) with their versions, and P * V then.
    int mProductLocation = -1;
    int mMatrixIndices[3] = {-1, -1, -1};
    QxRefPtr<QxShaderValue> mProductFrom[3];
    int mProductVersions[3] = {};
    double mProjectionView[16] = {};
    bool mAlphaFromVertex = false;
    std::unique_ptr<QxOGLES2GraphicsProgram> mVariants[eAllFeatures];
};
