/*
 * Checks the renderer's built-in SPIR-V modules against a table of the interface each must have,
 * and with an external validator. The first test parses the embedded bytes with SpirvReader and
 * looks up each table entry by name, then compares its numbers and types. The second writes the
 * same modules to a temporary directory and runs the validator on them. Both tests walk the one
 * table, so a module added there gets both checks. Only what the table lists is looked up, but a
 * block's members must match it in number and order.
 */
#include "SpirvReader.h"
#include "VkProgramTestSupport.h"
#include "support/RequiredDevices.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace {

struct Variable
{
    const char* mName;
    uint32_t mLocation;
    // Spelled as SpirvReader::typeName returns it, such as "vec3" or "float".
    const char* mType;
};
struct Block
{
    // May be the name of the block's struct: SpirvReader::variable also matches a variable by the
    // type it points to, which finds blocks without an instance name.
    const char* mName;
    uint32_t mBinding;
    // Member names and offsets, in declaration order.
    std::vector<std::pair<const char*, uint32_t>> mMembers;
};
struct Sampler
{
    const char* mName;
    uint32_t mBinding;
    const char* mType;
};
struct Program
{
    // Both the key for readBuiltIn and the file name used for the validator.
    const char* mResource;
    // 0 for a vertex and 4 for a fragment module, as SpirvReader::entryPoints takes it.
    uint32_t mExecutionModel;
    // A constant that both stages of a program declare has the same id in both, such as HAS_FOG
    // with 6.
    std::vector<std::pair<const char*, uint32_t>> mSpecIds;
    std::vector<Variable> mInputs;
    // Vulkan joins the stages by location, not by name: sceneTextured writes outFog at 5 and its
    // fragment stage reads inFog at 5. Outputs of the one and inputs of the other have to change
    // together.
    std::vector<Variable> mOutputs;
    // ModelUniforms sits at binding 1 in both sceneTextured stages, so the shorter fragment list
    // is the leading part of the vertex list with equal offsets. A mat4 takes 16 floats of 4
    // bytes, hence uDiffuseMatrix at 64 after uWMatrix at 0.
    std::vector<Block> mBlocks;
    std::vector<Sampler> mSamplers;
};

// What the fragment stage reads of the model block.
const std::vector<std::pair<const char*, uint32_t>> mscModelBlock = {
    {"uWMatrix", 0},      {"uDiffuseMatrix", 64}, {"uUniformColor", 128}, {"uCMatrix", 144},
    {"uLayerAlpha", 208}, {"uAlpha", 212},        {"uAlphaRef", 216},     {"uFogColor", 224}};
// All of it, as the vertex stage declares it.
const std::vector<std::pair<const char*, uint32_t>> mscFullModelBlock = {{"uWMatrix", 0},
                                                                         {"uDiffuseMatrix", 64},
                                                                         {"uUniformColor", 128},
                                                                         {"uCMatrix", 144},
                                                                         {"uLayerAlpha", 208},
                                                                         {"uAlpha", 212},
                                                                         {"uAlphaRef", 216},
                                                                         {"uFogColor", 224},
                                                                         {"uFogStart", 240},
                                                                         {"uFogEnd", 244},
                                                                         {"uFogDensity", 248},
                                                                         {"uNumLights", 252},
                                                                         {"uMaterialAmbient", 256},
                                                                         {"uMaterialDiffuse", 272},
                                                                         {"uMaterialSpecular", 288},
                                                                         {"uMaterialEmission", 304},
                                                                         {"uMaterialShininess", 320},
                                                                         {"uLight", 336},
                                                                         {"uPVWMatrix", 912}};

// What the pipelines, the state sets and the renderer's uniform blocks rely on of each built-in module.
const std::vector<Program> mscPrograms = {
    {"sceneTextured.vk.vert.spv",
     0,
     {{"HAS_COLOR", 0},
      {"HAS_NORMAL", 1},
      {"HAS_TEXTURE", 2},
      {"HAS_FOG", 6},
      {"HAS_LIGHTING", 7},
      {"HAS_WORLD_TEXCOORD", 9},
      {"HAS_PVW_MATRIX", 10}},
     {{"aPosition", 0, "vec3"},
      {"aNormal", 1, "vec3"},
      {"aTexCoord0", 2, "vec2"},
      {"aTexCoord1", 3, "vec2"},
      {"aTexCoord2", 4, "vec2"},
      {"aTexCoord3", 5, "vec2"},
      {"aColor", 6, "vec4"}},
     {{"outTexCoord0", 0, "vec2"},
      {"outColor", 1, "vec4"},
      {"outNormal", 2, "vec3"},
      {"outLight", 3, "vec3"},
      {"outSpecular", 4, "vec3"},
      {"outFog", 5, "float"}},
     {{"CameraUniforms", 0, {{"uPMatrix", 0}, {"uVMatrix", 64}}}, {"ModelUniforms", 1, mscFullModelBlock}},
     {}},
    {"sceneTextured.vk.frag.spv",
     4,
     {{"HAS_COLOR", 0},
      {"HAS_NORMAL", 1},
      {"HAS_TEXTURE", 2},
      {"HAS_COLOR_UNIFORM", 3},
      {"HAS_ALPHA_TEXTURE", 4},
      {"HAS_COLOR_MATRIX", 5},
      {"HAS_FOG", 6},
      {"HAS_LIGHTING", 7},
      {"HAS_ALPHA_TEST", 8}},
     {{"inTexCoord0", 0, "vec2"},
      {"inColor", 1, "vec4"},
      {"inNormal", 2, "vec3"},
      {"inLight", 3, "vec3"},
      {"inSpecular", 4, "vec3"},
      {"inFog", 5, "float"}},
     {{"outColor", 0, "vec4"}},
     {{"ModelUniforms", 1, mscModelBlock}},
     {{"sDiffuse", 2, "sampler2D"}}},
    {"sky.vk.vert.spv",
     0,
     {},
     {{"inPosition", 0, "vec3"}},
     {{"outTexCoord0", 0, "vec3"}},
     {{"Uniforms", 0, {{"uPMatrix", 0}, {"uVMatrix", 64}}}, {"ModelUniforms", 1, {{"uWMatrix", 0}}}},
     {}},
    {"sky.vk.frag.spv",
     4,
     {},
     {{"inTexCoord", 0, "vec3"}},
     {{"outColor", 0, "vec4"}},
     {},
     {{"sDiffuseCube", 2, "samplerCube"}}},
};

// Looks each variable up by name, so the order of the list does not matter. A failed ASSERT leaves
// only this function: the rest of the list is skipped, but the calling test goes on.
void expectVariables(const SpirvReader& reader, const std::vector<Variable>& expected, uint32_t storageClass)
{
    for (const Variable& v : expected) {
        SCOPED_TRACE(v.mName);
        const std::optional<uint32_t> id = reader.variable(v.mName, storageClass);
        ASSERT_TRUE(id.has_value());
        // The reader returns an optional, so a missing location decoration fails here too instead
        // of passing as 0.
        EXPECT_EQ(reader.decoration(*id, SpirvReader::eLocation), v.mLocation);
        // A SPIR-V variable has a pointer type; the declared type is what it points to.
        EXPECT_EQ(reader.typeName(reader.pointee(*id)), v.mType);
    }
}

} // namespace

// Names, locations, bindings, specialisation constant ids and block offsets of the four built-in modules, read
// from the embedded SPIR-V itself: a slip in the GLSL (a location, a member order, a std140 padding) shows here
// instead of as a wrong picture.
TEST(VkBuiltInPrograms, InterfacesAreTheOnesThePipelinesUse)
{
    for (const Program& p : mscPrograms) {
        SCOPED_TRACE(p.mResource);
        const std::string bytes = readBuiltIn(p.mResource);
        // An ASSERT in the test body ends the whole test, so the modules after a failing one are
        // not checked.
        ASSERT_FALSE(bytes.empty());
        const SpirvReader reader(bytes);
        // The reader stops at a wrong magic number or a bad instruction length and keeps what it
        // has indexed so far. Lookups mean something only once the whole module was read.
        ASSERT_TRUE(reader.isComplete());
        // SPIR-V puts the major version in bits 16 to 23 and the minor in bits 8 to 15, so this is
        // 1.0, the version that Vulkan 1.0 accepts without extensions.
        EXPECT_EQ(reader.getVersion(), 0x00010000u);
        // Comparing the whole list also rules out a second entry point for the same stage.
        EXPECT_EQ(reader.entryPoints(p.mExecutionModel), std::vector<std::string>{"main"});

        for (const auto& [name, specId] : p.mSpecIds) {
            SCOPED_TRACE(name);
            // Booleans that default to false.
            const std::optional<uint32_t> id = reader.idOf(name, SpirvReader::eOpSpecConstantFalse);
            // A constant that defaults to true has another opcode, so idOf does not find it and
            // the test stops here.
            ASSERT_TRUE(id.has_value());
            EXPECT_EQ(reader.decoration(*id, SpirvReader::eSpecId), specId);
        }
        expectVariables(reader, p.mInputs, SpirvReader::eInput);
        expectVariables(reader, p.mOutputs, SpirvReader::eOutput);

        for (const Block& b : p.mBlocks) {
            SCOPED_TRACE(b.mName);
            const std::optional<uint32_t> id = reader.variable(b.mName, SpirvReader::eUniform);
            ASSERT_TRUE(id.has_value());
            // The set has to be written in the module: without the decoration the result is
            // nullopt, which does not equal 0.
            EXPECT_EQ(reader.decoration(*id, SpirvReader::eDescriptorSet), 0u);
            EXPECT_EQ(reader.decoration(*id, SpirvReader::eBinding), b.mBinding);
            const uint32_t type = reader.pointee(*id);
            const std::vector<SpirvReader::Member> members = reader.members(type);
            // Has to hold before the loop, which uses one index for both lists.
            ASSERT_EQ(members.size(), b.mMembers.size());
            for (uint32_t m = 0; m < members.size(); ++m) {
                EXPECT_EQ(members[m].mName, b.mMembers[m].first);
                EXPECT_EQ(members[m].mOffset, b.mMembers[m].second) << members[m].mName;
                // Stride and majorness are decorations of matrix members only. A stride of 16 is
                // one column of four 4-byte floats.
                if (members[m].mType == "mat4") {
                    // The renderer writes sixteen floats column after column.
                    EXPECT_EQ(reader.memberDecoration(type, m, SpirvReader::eMatrixStride), 16u);
                    // ColMajor carries no literal and the reader stores a placeholder 1 for it, so
                    // only its presence is checked.
                    EXPECT_TRUE(reader.memberDecoration(type, m, SpirvReader::eColMajor).has_value());
                }
            }
        }
        for (const Sampler& s : p.mSamplers) {
            SCOPED_TRACE(s.mName);
            // Samplers live in the UniformConstant storage class, not in Uniform like the blocks.
            const std::optional<uint32_t> id = reader.variable(s.mName, SpirvReader::eUniformConstant);
            ASSERT_TRUE(id.has_value());
            EXPECT_EQ(reader.decoration(*id, SpirvReader::eDescriptorSet), 0u);
            EXPECT_EQ(reader.decoration(*id, SpirvReader::eBinding), s.mBinding);
            EXPECT_EQ(reader.typeName(reader.pointee(*id)), s.mType);
        }
    }
}

// The modules as the build embedded them pass the reference validator for Vulkan 1.0.
TEST(VkBuiltInPrograms, PassTheReferenceValidator)
{
    if (std::string(QX_SPIRV_VAL).empty())
        QX_SKIP_OR_FAIL_WITHOUT("spirv-val", "the build found none; install spirv-tools");
    // Declared outside the loop so that one directory serves all modules.
    TempDir dir;
    for (const Program& p : mscPrograms) {
        SCOPED_TRACE(p.mResource);
        const std::string path = dir.write(p.mResource, readBuiltIn(p.mResource));
        // 2>&1 sends the validator's error messages into the pipe as well, so they end up in the
        // failure text. The quotes keep a path with spaces in one piece for the shell.
        std::FILE* pipe =
            popen((std::string(QX_SPIRV_VAL) + " --target-env vulkan1.0 '" + path + "' 2>&1").c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        char chunk[4096];
        size_t got;
        // Reads to the end before pclose, so the validator can write all its messages. The chunk
        // has no terminating null, hence the append by count.
        while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
            output.append(chunk, got);
        const int status = pclose(pipe);
        // pclose returns a wait status, not an exit code, so it has to be decoded. A run ended by
        // a signal fails, and so does a command the shell cannot find, which exits with 127.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    }
}
