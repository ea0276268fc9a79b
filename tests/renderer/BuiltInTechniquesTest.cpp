#include "support/RequiredDevices.h"
#include "support/TempDir.h"

#include "application/loading/QxFileAccess.h"
#include "application/loading/QxResourceAccessHolder.h"
#include "application/loading/QxResourceAccessRegistry.h"
#include "buffers/QxDataBuffer.h"
#include "renderer/QxGraphicsProgram.h"
#include "renderer/QxRenderingTechnique.h"
#include "renderer/QxRenderingTechniqueLibrary.h"
#include "renderstates/QxBlendState.h"
#include "renderstates/QxCullState.h"
#include "renderstates/QxDepthState.h"
#include "renderstates/QxStateSet.h"
#include "shadervalues/QxShaderConstantTable.h"
#include "shadervalues/QxShaderParameters.h"
#include "textures/QxTextureSampler.h"
#include "xml/QxXmlDocument.h"
#include "xml/QxXmlNode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace {

// The engine's technique files, read as the viewer reads them: "internal://" resources, the engine's
// constants, no configuration.
struct BuiltIn
{
    QxResourceAccessRegistry mRegistry;
    QxResourceAccessHolder mAccess;
    QxShaderConstantTable mConstants;

    BuiltIn()
    {
        mAccess.setRegistry(&mRegistry);
        mConstants.registerEngineConstants();
    }

    std::string read(const std::string& name)
    {
        QxDataBuffer buffer;
        if (!QxEngine::loadResource("internal://" + name, &buffer, &mAccess, false))
            return {};
        return std::string(reinterpret_cast<const char*>(buffer.getData()), buffer.getSize());
    }

    // The value of `attribute` on each `technique` element (also program files: "pass/program/@vertex"), in
    // document order.
    std::vector<std::string> listed(const std::string& file, const std::string& attribute)
    {
        QxXmlDocument document(read(file));
        std::vector<std::string> values;
        QxXmlNode technique = document.select("technique");
        while (technique.hasNext()) {
            technique.next();
            std::string value;
            technique.getString(attribute, value, "");
            values.push_back(value);
        }
        return values;
    }
};

const std::vector<std::string> mscOgles2Names = {"null",
                                                 "guiTextured",
                                                 "guiColored",
                                                 "quadTextureMatrix",
                                                 "sceneTextured",
                                                 "sceneTexturedWithTransform",
                                                 "sceneTexturedRepeatWithTransform",
                                                 "sceneTexturedWithTransformWithLight",
                                                 "sceneColored",
                                                 "sceneColoredWithTransform",
                                                 "sceneColoredWithTransformWithLight",
                                                 "sceneUniformColor",
                                                 "track",
                                                 "sceneUniformColorWithTransform",
                                                 "sceneUniformColorWithTransformWithLight",
                                                 "sceneAutoTextured",
                                                 "sky"};
const std::vector<std::string> mscFixedNames = {"null",
                                                "guiTextured",
                                                "guiColored",
                                                "quadTextureMatrix",
                                                "roads",
                                                "sceneWater",
                                                "sceneGrass",
                                                "sceneTextured",
                                                "sceneTexturedWithTransform",
                                                "sceneTexturedWithTransformWithLight",
                                                "sceneColored",
                                                "coverage",
                                                "sceneColoredWithTransform",
                                                "sceneColoredWithTransformWithLight",
                                                "sceneUniformColor",
                                                "track",
                                                "sceneUniformColorWithTransform",
                                                "sceneAutoTextured",
                                                "sceneGrey",
                                                "sky"};
const std::vector<std::string> mscVkNames = {"guiTextured",
                                             "guiColored",
                                             "quadTextureMatrix",
                                             "sceneTextured",
                                             "sceneTexturedWithTransform",
                                             "sceneTexturedRepeatWithTransform",
                                             "sceneTexturedWithTransformWithLight",
                                             "sceneColored",
                                             "coverage",
                                             "sceneColoredWithTransform",
                                             "sceneColoredWithTransformWithLight",
                                             "sceneUniformColor",
                                             "track",
                                             "sceneUniformColorWithTransform",
                                             "sceneUniformColorWithTransformWithLight",
                                             "sceneAutoTextured",
                                             "sky"};

// The built-in shader pair of an OpenGL ES 2 technique: the scene families share one pair, "track" draws
// with the uniform-colour pair, every other technique has its own.
std::string ogles2Stem(const std::string& technique)
{
    for (const char* family : {"sceneTextured", "sceneColored", "sceneUniformColor"})
        if (technique.starts_with(family))
            return family;
    return technique == "track" ? "sceneUniformColor" : technique;
}

// Techniques without a program: "null" is one empty pass, "roads" three passes of states only.
int passCount(const std::string& technique)
{
    return technique == "roads" ? 3 : 1;
}

bool hasProgram(const std::string& technique)
{
    return technique != "null" && technique != "roads";
}

} // namespace

TEST(BuiltInTechniques, EveryFileDefinesItsTechniquesInOrder)
{
    enum Programs
    {
        eBuiltInGlsl,
        // Named for the configuration's shader folder: none is built in.
        eShaderFolder,
        // Built-in SPIR-V modules, compiled by the build from resources/engine-vk.
        eBuiltInSpirv
    };
    struct Case
    {
        const char* file;
        const std::vector<std::string>& expected;
        Programs programs;
    };
    const Case cases[] = {
        {"techniques.ogles2.xml", mscOgles2Names, eBuiltInGlsl},
        {"techniques.ogles.xml", mscFixedNames, eShaderFolder},
        {"techniques.ogl.xml", mscFixedNames, eShaderFolder},
        {"techniques.null.xml", mscFixedNames, eShaderFolder},
        {"techniques.vk.xml", mscVkNames, eBuiltInSpirv},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        BuiltIn builtIn;
        EXPECT_EQ(builtIn.listed(c.file, "@name"), c.expected);
        const std::vector<std::string> programs = builtIn.listed(c.file, "pass[1]/program/@vertex");
        for (size_t i = 0; i < programs.size() && i < c.expected.size(); ++i)
            EXPECT_EQ(programs[i].empty(), !hasProgram(c.expected[i])) << c.expected[i];

        QxRenderingTechniqueLibrary library;
        ASSERT_TRUE(
            library.loadFile(std::string("internal://") + c.file, &builtIn.mAccess, nullptr, &builtIn.mConstants));
        EXPECT_EQ(library.getNbTechniques(), static_cast<int>(c.expected.size()));
        for (const std::string& name : c.expected) {
            SCOPED_TRACE(name);
            const QxRenderingTechnique* technique = library.find(name);
            ASSERT_NE(technique, nullptr);
            ASSERT_EQ(technique->getNbPasses(), passCount(name));
            const QxGraphicsProgram* program = technique->getPassStateSet(0)->getProgram();
            if (c.programs == eShaderFolder || !hasProgram(name)) {
                EXPECT_EQ(program, nullptr);
            }
            if (c.programs == eShaderFolder || !hasProgram(name))
                continue;
            ASSERT_NE(program, nullptr);
            if (c.programs == eBuiltInSpirv) {
                // The module bytes as they are, no preamble.
                const std::string stem = name == "sky" ? "sky" : "sceneTextured";
                EXPECT_EQ(program->getVertexSource(), builtIn.read(stem + ".vk.vert.spv"));
                EXPECT_EQ(program->getFragmentSource(), builtIn.read(stem + ".vk.frag.spv"));
                EXPECT_FALSE(program->getVertexSource().empty());
                continue;
            }
            const std::string stem = ogles2Stem(name);
            const std::string preamble = name.ends_with("WithLight") ? "#define QX_LIGHTING\n" : "";
            EXPECT_EQ(program->getVertexSource(), preamble + builtIn.read(stem + ".vert"));
            EXPECT_EQ(program->getFragmentSource(), preamble + builtIn.read(stem + ".frag"));
        }
    }

    // Vulkan draws every technique with the scene modules, except the sky.
    BuiltIn builtIn;
    const std::vector<std::string> vertex = builtIn.listed("techniques.vk.xml", "pass/program/@vertex");
    const std::vector<std::string> fragment = builtIn.listed("techniques.vk.xml", "pass/program/@fragment");
    ASSERT_EQ(vertex.size(), mscVkNames.size());
    for (size_t i = 0; i < mscVkNames.size(); ++i) {
        const std::string stem = mscVkNames[i] == "sky" ? "sky" : "sceneTextured";
        EXPECT_EQ(vertex[i], "internal://" + stem + ".vk.vert.spv") << mscVkNames[i];
        EXPECT_EQ(fragment[i], "internal://" + stem + ".vk.frag.spv") << mscVkNames[i];
    }
}

namespace {

// The shaders as the OpenGL ES 2 back end receives them, checked by the reference compiler.
class Glslang
{
public:
    static bool available() { return std::string(QX_GLSLANG_VALIDATOR).size() > 0; }

    // The compiler's exit status; `output` receives what it printed.
    int run(const std::string& arguments, std::string& output) const
    {
        output.clear();
        std::FILE* pipe = popen((std::string(QX_GLSLANG_VALIDATOR) + " " + arguments + " 2>&1").c_str(), "r");
        if (!pipe)
            return -1;
        char chunk[4096];
        size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
            output.append(chunk, got);
        const int status = pclose(pipe);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Compiles and links the pair as GLSL ES 1.00 (a source without #version). Empty when it succeeds,
    // otherwise the compiler's messages.
    std::string check(const std::string& name, const std::string& vertex, const std::string& fragment)
    {
        const std::string vertexPath = mDir.write(name + ".vert", vertex);
        const std::string fragmentPath = mDir.write(name + ".frag", fragment);
        std::string output;
        return run("-l " + vertexPath + " " + fragmentPath, output) == 0 ? std::string() : output;
    }

    // The declarations of one storage qualifier ("uniform", "attribute", "varying") after preprocessing: name
    // to type, with struct uniforms expanded into the names GL gives their members ("uLight[0].position").
    std::map<std::string, std::string> declared(const std::string& stage, const std::string& source,
                                                const std::string& qualifier)
    {
        std::string output;
        EXPECT_EQ(run("-E " + mDir.write("preprocessed." + stage, source), output), 0) << output;
        // Statements are split at ";", "{" and "}", and tokens at blanks and brackets.
        std::map<std::string, std::vector<std::pair<std::string, std::string>>> structs;
        std::map<std::string, std::string> result;
        std::string currentStruct;
        std::string statement;
        for (char ch : output) {
            if (ch != ';' && ch != '{' && ch != '}') {
                statement += (ch == '[' || ch == ']') ? ' ' : ch;
                continue;
            }
            std::istringstream words(statement);
            statement.clear();
            std::vector<std::string> tokens;
            for (std::string token; words >> token;)
                tokens.push_back(token);
            if (ch == '{') {
                currentStruct = tokens.size() == 2 && tokens[0] == "struct" ? tokens[1] : "";
                continue;
            }
            if (ch == ';' && tokens.size() == 2 && !currentStruct.empty())
                structs[currentStruct].emplace_back(tokens[1], tokens[0]);
            if (ch == '}')
                currentStruct.clear();
            if (ch != ';' || tokens.size() < 3 || tokens[0] != qualifier)
                continue;
            const std::string& type = tokens[1];
            std::vector<std::string> names;
            if (tokens.size() == 4) {
                for (int i = 0; i < std::stoi(tokens[3]); ++i)
                    names.push_back(tokens[2] + "[" + std::to_string(i) + "]");
            } else {
                names.push_back(tokens[2]);
            }
            for (const std::string& element : names) {
                auto found = structs.find(type);
                if (found == structs.end()) {
                    result[element] = type;
                    continue;
                }
                for (const auto& [member, memberType] : found->second)
                    result[element + "." + member] = memberType;
            }
        }
        return result;
    }

private:
    TempDir mDir;
};

} // namespace

TEST(BuiltInTechniques, OpenGlEs2ProgramsCompileAndMatchTheirPasses)
{
    if (!Glslang::available())
        QX_SKIP_OR_FAIL_WITHOUT("glslangValidator", "the build found none; install glslang-tools");
    BuiltIn builtIn;
    QxRenderingTechniqueLibrary library;
    ASSERT_TRUE(
        library.loadFile("internal://techniques.ogles2.xml", &builtIn.mAccess, nullptr, &builtIn.mConstants));
    // The back end binds vertex attributes by these names.
    const std::set<std::string> attributeNames = {"aPosition",  "aNormal",    "aTexCoord0",
                                                  "aTexCoord1", "aTexCoord2", "aTexCoord3",
                                                  "aColor",     "aTangent",   "aBitangent"};
    Glslang glslang;
    for (const std::string& name : mscOgles2Names) {
        if (!hasProgram(name))
            continue;
        SCOPED_TRACE(name);
        const QxStateSet* pass = library.find(name)->getPassStateSet(0);
        const QxGraphicsProgram* program = pass->getProgram();
        ASSERT_NE(program, nullptr);
        EXPECT_EQ(glslang.check(name, program->getVertexSource(), program->getFragmentSource()), "");

        // A uniform the pass does not declare would never be set: every one must be a value of the pass, or
        // a sampler for the sampler types.
        const QxShaderParameters* parameters = pass->getShaderParameters();
        for (const std::string& stage : {std::string("vert"), std::string("frag")}) {
            const std::string& source =
                stage == "vert" ? program->getVertexSource() : program->getFragmentSource();
            for (const auto& [uniform, type] : glslang.declared(stage, source, "uniform")) {
                // The back end makes the one product from the pass's three matrices.
                if (uniform == "uPVWMatrix") {
                    for (const char* matrix : {"uPMatrix", "uVMatrix", "uWMatrix"})
                        EXPECT_GE(parameters->getValueIndex(matrix), 0) << uniform << " needs " << matrix;
                    continue;
                }
                const bool sampler = type.starts_with("sampler");
                EXPECT_GE(sampler ? parameters->getSamplerIndex(uniform) : parameters->getValueIndex(uniform), 0)
                    << uniform;
            }
        }
        for (const auto& [attribute, type] : glslang.declared("vert", program->getVertexSource(), "attribute"))
            EXPECT_TRUE(attributeNames.count(attribute)) << attribute;
        // Linking GLSL ES 1.00 does not check varyings: every one the fragment stage reads must come from the
        // vertex stage, with its type.
        const auto written = glslang.declared("vert", program->getVertexSource(), "varying");
        for (const auto& [varying, type] : glslang.declared("frag", program->getFragmentSource(), "varying")) {
            auto found = written.find(varying);
            ASSERT_NE(found, written.end()) << varying;
            EXPECT_EQ(found->second, type) << varying;
        }
    }

    // The shaders no built-in technique names, with the vertex stage they go with and the preambles their
    // techniques give them.
    struct Pair
    {
        const char* vertex;
        const char* fragment;
        const char* preamble;
    };
    const Pair pairs[] = {
        {"gradient.vert", "gradient.frag", ""},
        {"gradient.vert", "gradient.frag", "#define QX_SPOT_COUNT 4\n"},
        {"guiColored.vert", "guiColoredRef.frag", ""},
        {"guiTextured.vert", "guiTexturedRef.frag", ""},
    };
    for (const Pair& pair : pairs)
        EXPECT_EQ(glslang.check("unnamed", builtIn.read(pair.vertex), pair.preamble + builtIn.read(pair.fragment)),
                  "")
            << pair.fragment << " " << pair.preamble;

    // The checks above do reject a broken shader.
    EXPECT_NE(glslang.check("broken", builtIn.read("sky.vert"), "void main() { gl_FragColor = vColor; }"), "");
}

// A technique both back ends have draws the same picture on each: the Vulkan file gives it the states, the
// model-block values (the engine sets one only where a technique declares it), the alpha-test, fog and
// lighting values that switch those steps on, and the samplers (filters and
// edges) of the OpenGL ES 2 file. A colour-only technique
// has no sampler on either: a pass waits for its samplers' textures, so one without would never be drawn.
TEST(BuiltInTechniques, VulkanTechniquesDrawAsTheirOpenGLES2Namesakes)
{
    BuiltIn builtIn;
    QxRenderingTechniqueLibrary gles2, vulkan;
    ASSERT_TRUE(
        gles2.loadFile("internal://techniques.ogles2.xml", &builtIn.mAccess, nullptr, &builtIn.mConstants));
    ASSERT_TRUE(vulkan.loadFile("internal://techniques.vk.xml", &builtIn.mAccess, nullptr, &builtIn.mConstants));
    const auto states = [](const QxStateSet& pass) {
        std::ostringstream text;
        if (const QxBlendState* blend = pass.getBlendState())
            text << "blend " << blend->isEnabled() << " " << blend->getSrcBlend() << " " << blend->getDstBlend()
                 << "; ";
        if (const QxCullState* cull = pass.getCullState())
            text << "cull " << cull->isEnabled() << " " << cull->isCounterClockwise() << "; ";
        if (const QxDepthState* depth = pass.getDepthState())
            text << "depth " << depth->isEnabled() << " " << depth->getFunction() << " " << depth->isWritable();
        return text.str();
    };
    const auto samplers = [](const QxShaderParameters& parameters) {
        std::ostringstream text;
        for (int i = 0; i < parameters.getSamplerCount(); ++i) {
            const QxTextureSampler* sampler = parameters.getSampler(i);
            text << parameters.getSamplerName(i) << " " << sampler->getType() << " " << sampler->getFilter() << " "
                 << sampler->getClamp(0) << " " << sampler->getClamp(1) << "; ";
        }
        return text.str();
    };
    int compared = 0;
    for (int t = 0; t < vulkan.getNbTechniques(); ++t) {
        const QxRenderingTechnique* technique = vulkan.getTechnique(t);
        const QxRenderingTechnique* namesake = gles2.find(technique->getName());
        if (!namesake)
            continue;
        SCOPED_TRACE(technique->getName());
        ++compared;
        const QxStateSet& pass = *technique->getPassStateSet(0);
        const QxStateSet& glPass = *namesake->getPassStateSet(0);
        EXPECT_EQ(states(pass), states(glPass));
        EXPECT_EQ(samplers(*pass.getShaderParameters()), samplers(*glPass.getShaderParameters()));
        for (const char* value :
             {"uWMatrix", "uDiffuseMatrix", "uUniformColor", "uCMatrix", "uLayerAlpha", "uAlpha", "uAlphaTexture"})
            if (glPass.getShaderParameters()->getValueIndex(value) >= 0) {
                EXPECT_GE(pass.getShaderParameters()->getValueIndex(value), 0) << value;
            }
        // These switch the alpha test, the fog and the lighting on: a technique has them on both or on neither.
        for (const char* value :
             {"uAlphaTest", "uAlphaRef", "uFogStart", "uFogEnd", "uFogDensity", "uFogColor", "uNumLights"})
            EXPECT_EQ(pass.getShaderParameters()->getValueIndex(value) >= 0,
                      glPass.getShaderParameters()->getValueIndex(value) >= 0)
                << value;
    }
    EXPECT_EQ(compared, vulkan.getNbTechniques() - 1) << "every technique but \"coverage\" has a namesake";
}
