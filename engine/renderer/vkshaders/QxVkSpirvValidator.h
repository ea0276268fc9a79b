#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The gate between program bytes and the driver: technique files may name program files of a bundle, and
// the Vulkan driver trusts the SPIR-V it is given, so a module is checked before it becomes a shader module.
// Stateless; callable from any thread.
class QxVkSpirvValidator
{
public:
    // The shader stages a module is checked for: the execution models of SPIR-V, or any of them.
    enum Stage
    {
        eAnyStage = -1,
        eVertex = 0,
        eFragment = 4
    };

    // The first word of every SPIR-V module, in the byte order of the machine that reads it.
    static constexpr uint32_t mscMagic = 0x07230203;
    // Magic, version, generator, id bound, schema.
    static constexpr size_t mscHeaderWords = 5;
    // SPIR-V 1.0, the only version Vulkan 1.0 takes.
    static constexpr uint32_t mscVersion = 0x00010000;
    // The largest module taken, in bytes: as large as a technique's program file may be.
    static constexpr size_t mscMaxSize = 256 * 1024;

    // Whether the build validates modules in full (with the SPIRV-Tools library) rather than structurally.
    static bool hasFullValidation();

    // True when `code` is a SPIR-V 1.0 module the back end may give the driver for `stage`; `words` then holds
    // it as aligned 32-bit words. Checked: non-empty, at most mscMaxSize bytes and a whole number of words; the
    // magic in this machine's
    // byte order (a module written in the other order is refused, not swapped); a complete header with
    // version 1.0, a non-zero id bound and schema 0; instructions that exactly fill the words; an entry
    // point "main" of the stage (of any stage for eAnyStage); and, with full validation, the SPIR-V
    // validator's rules for Vulkan 1.0.
    // False otherwise, with `words` empty and `reason` saying why (one line).
    static bool validate(std::string_view code, Stage stage, std::vector<uint32_t>& words, std::string& reason);

    // The name of a stage for messages: "vertex", "fragment", "shader".
    static const char* stageName(Stage stage);
};
