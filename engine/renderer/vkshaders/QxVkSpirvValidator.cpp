/*
 * Decides whether a block of bytes may go to the driver as a SPIR-V module. validate first makes
 * the tests that need no parsing (size, whole words, magic) and copies the bytes into aligned
 * words; checkStructure then walks the instruction stream, and checkRules asks the SPIRV-Tools
 * library when the build has it. Later steps rely on what earlier ones established, so their order
 * matters. The helpers report through a reason text, where empty means passed.
 */
#include "renderer/vkshaders/QxVkSpirvValidator.h"

#include <cstring>

#ifdef QX_HAVE_SPIRV_TOOLS
#include <spirv-tools/libspirv.h>
#endif

namespace {

constexpr uint32_t scOpMemoryModel = 14;
constexpr uint32_t scOpEntryPoint = 15;

// The literal string that starts at word `first` of an instruction of `count` words at `words`: its
// characters up to the terminating zero. False when no zero ends it within the instruction.
bool literalString(const uint32_t* words, size_t first, size_t count, std::string& text)
{
    // `first` must be below `count`. With first 3 and count 5 the search covers 8 bytes; "main"
    // and its zero take 5 of them, the rest is padding.
    const char* begin = reinterpret_cast<const char*>(words + first);
    const size_t bytes = (count - first) * sizeof(uint32_t);
    const void* end = std::memchr(begin, '\0', bytes);
    if (!end)
        return false;
    text.assign(begin, static_cast<const char*>(end));
    return true;
}

// The structural checks: header and instruction stream; empty `reason` when they pass.
std::string checkStructure(const std::vector<uint32_t>& words, QxVkSpirvValidator::Stage stage)
{
    // Needs the five header words, which validate has made sure of. A version word 0x00010300 is
    // reported as 1.3: the major number is in bits 16 to 23, the minor in bits 8 to 15.
    if (words[1] != QxVkSpirvValidator::mscVersion)
        return "SPIR-V version " + std::to_string((words[1] >> 16) & 0xFFu) + "." +
               std::to_string((words[1] >> 8) & 0xFFu) + " is not 1.0";
    if (words[3] == 0)
        return "the id bound is 0";
    if (words[4] != 0)
        return "the schema word is not 0";
    bool memoryModel = false;
    bool entryPoint = false;
    size_t at = QxVkSpirvValidator::mscHeaderWords;
    while (at < words.size()) {
        // An instruction's first word packs its length in words, itself included, above its
        // opcode: 0x0003000E is 3 words of opcode 14, the memory model.
        const size_t count = words[at] >> 16;
        const uint32_t opcode = words[at] & 0xFFFFu;
        // A count of 0 would keep the loop on the same word for ever. The subtraction cannot wrap,
        // as `at` is below the size here.
        if (count == 0 || count > words.size() - at)
            return "the instruction at word " + std::to_string(at) + " does not fit the module";
        if (opcode == scOpMemoryModel)
            memoryModel = true;
        // The test for 4 words comes before literalString, which starts at word 3 and needs at
        // least one word there.
        std::string name;
        // OpEntryPoint: execution model, function id, name, interface ids.
        if (opcode == scOpEntryPoint && count >= 4 &&
            (stage == QxVkSpirvValidator::eAnyStage || words[at + 1] == static_cast<uint32_t>(stage)) &&
            literalString(&words[at], 3, count, name) && name == "main")
            entryPoint = true;
        at += count;
    }
    if (!memoryModel)
        return "the module has no memory model";
    if (!entryPoint)
        return std::string("the module has no ") + QxVkSpirvValidator::stageName(stage) + " entry point \"main\"";
    return {};
}

#ifdef QX_HAVE_SPIRV_TOOLS
// The SPIR-V validator's verdict for Vulkan 1.0; empty when valid.
std::string checkRules(const std::vector<uint32_t>& words)
{
    spv_context context = spvContextCreate(SPV_ENV_VULKAN_1_0);
    if (!context)
        return "the SPIR-V validator could not start";
    spv_diagnostic diagnostic = nullptr;
    const spv_result_t result = spvValidateBinary(context, words.data(), words.size(), &diagnostic);
    std::string reason;
    if (result != SPV_SUCCESS) {
        reason = "invalid for Vulkan 1.0";
        if (diagnostic && diagnostic->error) {
            std::string text = diagnostic->error;
            // One line: the validator's first line says what is wrong.
            text = text.substr(0, text.find('\n'));
            reason += ": " + text;
        }
    }
    spvDiagnosticDestroy(diagnostic);
    spvContextDestroy(context);
    return reason;
}
#endif

} // namespace

bool QxVkSpirvValidator::hasFullValidation()
{
#ifdef QX_HAVE_SPIRV_TOOLS
    return true;
#else
    return false;
#endif
}

const char* QxVkSpirvValidator::stageName(Stage stage)
{
    switch (stage) {
    case eVertex:
        return "vertex";
    case eFragment:
        return "fragment";
    default:
        return "shader";
    }
}

bool QxVkSpirvValidator::validate(std::string_view code, Stage stage, std::vector<uint32_t>& words,
                                  std::string& reason)
{
    words.clear();
    reason.clear();
    if (code.empty()) {
        reason = "the module is empty";
        return false;
    }
    if (code.size() > mscMaxSize) {
        reason = "the size " + std::to_string(code.size()) + " exceeds " + std::to_string(mscMaxSize) + " bytes";
        return false;
    }
    if (code.size() % sizeof(uint32_t) != 0) {
        reason = "the size " + std::to_string(code.size()) + " is not a multiple of 4 bytes";
        return false;
    }
    // 20 bytes at least: checkStructure reads header words 1, 3 and 4 without a test of its own.
    if (code.size() < mscHeaderWords * sizeof(uint32_t)) {
        reason = "the header is incomplete";
        return false;
    }
    // A copy: the driver reads whole words, and the text's bytes need not be aligned for them.
    std::vector<uint32_t> copy(code.size() / sizeof(uint32_t));
    std::memcpy(copy.data(), code.data(), code.size());
    if (copy[0] != mscMagic) {
        reason = copy[0] == __builtin_bswap32(mscMagic) ? "the module is in the other byte order"
                                                        : "the module does not start with the SPIR-V magic number";
        return false;
    }
    reason = checkStructure(copy, stage);
#ifdef QX_HAVE_SPIRV_TOOLS
    if (reason.empty())
        reason = checkRules(copy);
#endif
    if (!reason.empty())
        return false;
    // Filled on success alone; a refusal leaves the vector as cleared above.
    words = std::move(copy);
    return true;
}
