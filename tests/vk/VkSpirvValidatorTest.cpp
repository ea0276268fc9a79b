/*
 * Checks which bytes the validator accepts as a shader module for a given stage, and what it hands
 * back. Built-in modules must come through unchanged; damaged copies of them, mostly with one
 * thing altered each, must be refused with a reason. The two helpers turn a module into words for
 * editing and back into bytes for validating. A last test covers the rules that need the full
 * validator.
 */
#include "VkProgramTestSupport.h"
#include "support/RequiredDevices.h"

#include "renderer/vkshaders/QxVkSpirvValidator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Keeps the machine's own byte order, so wordsOf() undoes it exactly.
std::string bytesOf(const std::vector<uint32_t>& words)
{
    return std::string(reinterpret_cast<const char*>(words.data()), words.size() * 4);
}

// Copies because a string's bytes need not be aligned for uint32_t. A partial word at the end is
// dropped: 22 bytes give 5 words.
std::vector<uint32_t> wordsOf(const std::string& bytes)
{
    std::vector<uint32_t> words(bytes.size() / 4);
    std::memcpy(words.data(), bytes.data(), words.size() * 4);
    return words;
}

} // namespace

TEST(VkSpirvValidator, AcceptsTheBuiltInModulesForTheirStage)
{
    using V = QxVkSpirvValidator;
    const struct
    {
        const char* mResource;
        V::Stage mStage;
    } cases[] = {{"sceneTextured.vk.vert.spv", V::eVertex},
                 {"sceneTextured.vk.frag.spv", V::eFragment},
                 {"sky.vk.vert.spv", V::eVertex},
                 {"sky.vk.frag.spv", V::eFragment}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mResource);
        const std::string code = readBuiltIn(c.mResource);
        // At an odd address: the words handed out are a copy, aligned for the driver.
        const std::string shifted = " " + code;
        std::vector<uint32_t> words;
        std::string reason;
        // Taking the substring of a view copies nothing, so the code really starts one byte into
        // the string; std::string::substr would make a fresh copy and lose the shift.
        EXPECT_TRUE(V::validate(std::string_view(shifted).substr(1), c.mStage, words, reason)) << reason;
        EXPECT_TRUE(reason.empty());
        EXPECT_EQ(bytesOf(words), code);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(words.data()) % alignof(uint32_t), 0u);
    }
}

// Bytes that must never become a shader module, each refused with a reason and no words.
TEST(VkSpirvValidator, RefusesWhatIsNotAVulkanModuleOfTheStage)
{
    using V = QxVkSpirvValidator;
    const std::string vertex = readBuiltIn("sceneTextured.vk.vert.spv");
    // The header is five words, 20 bytes; the edits below index into it and copy it whole.
    ASSERT_GT(vertex.size(), 20u);
    const std::vector<uint32_t> valid = wordsOf(vertex);

    // Every word is reversed, so the magic number 0x07230203 reads as 0x03022307.
    std::vector<uint32_t> swapped = valid;
    for (uint32_t& w : swapped)
        w = __builtin_bswap32(w);
    std::vector<uint32_t> version13 = valid;
    // Word 1 is the version, with major and minor in the middle bytes: this is 1.3, while Vulkan
    // 1.0 takes SPIR-V 1.0.
    version13[1] = 0x00010300;
    std::vector<uint32_t> schema = valid;
    schema[4] = 1;
    std::vector<uint32_t> noBound = valid;
    // Word 3 is the bound, which every id must be below, so 0 leaves room for none.
    noBound[3] = 0;
    // A header, then words that claim more than there is.
    std::vector<uint32_t> garbage(valid.begin(), valid.begin() + 5);
    // An instruction's length is in the upper half of its first word: 0xFFFFFFFF claims 65535
    // words where three remain.
    garbage.insert(garbage.end(), {0xFFFFFFFFu, 0xDEADBEEFu, 0x12345678u});
    std::vector<uint32_t> trailingGarbage = valid;
    trailingGarbage.push_back(0xFFFFFFFFu);
    // An instruction of zero words would never end.
    std::vector<uint32_t> zeroCount = valid;
    zeroCount.push_back(0x00000000u);
    std::vector<uint32_t> headerOnly(valid.begin(), valid.begin() + 5);

    // The truncated header (16 bytes) and the GLSL text (40 bytes) are multiples of 4, so the size
    // rule alone does not refuse them.
    const struct
    {
        const char* mName;
        std::string mCode;
        V::Stage mStage;
    } cases[] = {
        {"empty", "", V::eVertex},
        {"size not a multiple of 4", vertex.substr(0, vertex.size() - 1), V::eVertex},
        {"seven bytes", vertex.substr(0, 7), V::eVertex},
        {"truncated header", vertex.substr(0, 16), V::eVertex},
        {"wrong magic", std::string("\x01\x02\x03\x04", 4) + vertex.substr(4), V::eVertex},
        {"GLSL text", std::string("void main() { gl_Position = vec4(0.0); }   ").substr(0, 40), V::eVertex},
        {"other byte order", bytesOf(swapped), V::eVertex},
        {"SPIR-V 1.3", bytesOf(version13), V::eVertex},
        {"schema not 0", bytesOf(schema), V::eVertex},
        {"id bound 0", bytesOf(noBound), V::eVertex},
        {"garbage after a valid header", bytesOf(garbage), V::eVertex},
        {"garbage after a valid module", bytesOf(trailingGarbage), V::eVertex},
        {"zero-word instruction", bytesOf(zeroCount), V::eVertex},
        {"header only", bytesOf(headerOnly), V::eVertex},
        {"vertex module for the fragment stage", vertex, V::eFragment},
        {"fragment module for the vertex stage", readBuiltIn("sky.vk.frag.spv"), V::eVertex},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        // Filled beforehand, so the check below shows that a refusal clears old words.
        std::vector<uint32_t> words = {1, 2, 3};
        std::string reason;
        EXPECT_FALSE(V::validate(c.mCode, c.mStage, words, reason));
        EXPECT_TRUE(words.empty());
        EXPECT_FALSE(reason.empty());
        EXPECT_EQ(reason.find('\n'), std::string::npos) << reason;
    }
}

// Sound structure is not enough when the build has the SPIR-V validator: a module whose ids exceed its bound
// (as a careless edit leaves it) is refused by the validator's rules.
TEST(VkSpirvValidator, FullValidationRefusesAStructurallySoundButInvalidModule)
{
    using V = QxVkSpirvValidator;
    if (!V::hasFullValidation())
        QX_SKIP_OR_FAIL_WITHOUT("SPIRV-Tools library",
                                "the build found none and checks structure only; install spirv-tools");
    std::vector<uint32_t> words = wordsOf(readBuiltIn("sky.vk.frag.spv"));
    ASSERT_GT(words.size(), 5u);
    // Ids must be above 0 and below the bound, so a bound of 2 allows just id 1. The instruction
    // lengths stay intact.
    words[3] = 2;
    std::vector<uint32_t> out;
    std::string reason;
    EXPECT_FALSE(V::validate(bytesOf(words), V::eFragment, out, reason));
    EXPECT_NE(reason.find("Vulkan 1.0"), std::string::npos) << reason;
}
