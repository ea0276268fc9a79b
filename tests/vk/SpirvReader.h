#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

// A small reader of SPIR-V modules for the tests: names, decorations, variables and types, enough to state
// a program's interface (locations, bindings, specialisation constant ids, block member offsets) as the
// GLSL source meant it. Independent of the engine's checker on purpose. Assumes a well-formed module.
class SpirvReader
{
public:
    enum Opcode : uint32_t
    {
        eOpName = 5,
        eOpMemberName = 6,
        eOpEntryPoint = 15,
        eOpTypeFloat = 22,
        eOpTypeVector = 23,
        eOpTypeMatrix = 24,
        eOpTypeImage = 25,
        eOpTypeSampledImage = 27,
        eOpTypeStruct = 30,
        eOpTypePointer = 32,
        eOpSpecConstantTrue = 48,
        eOpSpecConstantFalse = 49,
        eOpVariable = 59,
        eOpDecorate = 71,
        eOpMemberDecorate = 72
    };
    enum Decoration : uint32_t
    {
        eSpecId = 1,
        eColMajor = 5,
        eMatrixStride = 7,
        eLocation = 30,
        eBinding = 33,
        eDescriptorSet = 34,
        eOffset = 35
    };
    enum StorageClass : uint32_t
    {
        eUniformConstant = 0,
        eInput = 1,
        eUniform = 2,
        eOutput = 3
    };
    // Dim operand of OpTypeImage.
    enum Dim : uint32_t
    {
        eDim2D = 1,
        eDimCube = 3
    };

    struct Instruction
    {
        uint32_t mOpcode;
        std::vector<uint32_t> mOperands;
    };

    explicit SpirvReader(const std::string& bytes)
    {
        std::vector<uint32_t> words(bytes.size() / 4);
        std::memcpy(words.data(), bytes.data(), words.size() * 4);
        if (words.size() < 5 || words[0] != 0x07230203)
            return;
        mVersion = words[1];
        for (size_t at = 5; at < words.size();) {
            const size_t count = words[at] >> 16;
            if (count == 0 || at + count > words.size())
                return;
            Instruction instruction{words[at] & 0xFFFF, {words.begin() + at + 1, words.begin() + at + count}};
            index(instruction, mInstructions.size());
            mInstructions.push_back(std::move(instruction));
            at += count;
        }
        mComplete = true;
    }

    bool isComplete() const { return mComplete; }
    uint32_t getVersion() const { return mVersion; }

    // The names of the entry points of an execution model (0 vertex, 4 fragment).
    std::vector<std::string> entryPoints(uint32_t executionModel) const
    {
        std::vector<std::string> names;
        for (const Instruction& i : mInstructions)
            if (i.mOpcode == eOpEntryPoint && i.mOperands.size() >= 3 && i.mOperands[0] == executionModel)
                names.push_back(literal(i.mOperands, 2));
        return names;
    }

    // The id named `name` by OpName among ids with an instruction of `opcode` (variables, types, constants).
    std::optional<uint32_t> idOf(const std::string& name, uint32_t opcode) const
    {
        for (const auto& [id, n] : mNames)
            if (n == name && definition(id) && definition(id)->mOpcode == opcode)
                return id;
        return std::nullopt;
    }

    // The first literal of a decoration of `id`; nullopt when absent.
    std::optional<uint32_t> decoration(uint32_t id, uint32_t decoration) const
    {
        auto found = mDecorations.find({id, decoration});
        if (found == mDecorations.end())
            return std::nullopt;
        return found->second;
    }
    std::optional<uint32_t> memberDecoration(uint32_t structId, uint32_t member, uint32_t decoration) const
    {
        auto found = mMemberDecorations.find({structId, member, decoration});
        if (found == mMemberDecorations.end())
            return std::nullopt;
        return found->second;
    }

    // The variable of a storage class named `name`: its id, or the id of the variable whose pointee is the
    // struct named `name` (anonymous block instances).
    std::optional<uint32_t> variable(const std::string& name, uint32_t storageClass) const
    {
        for (const Instruction& i : mInstructions) {
            if (i.mOpcode != eOpVariable || i.mOperands.size() < 3 || i.mOperands[2] != storageClass)
                continue;
            const uint32_t id = i.mOperands[1];
            if (nameOf(id) == name || nameOf(pointee(id)) == name)
                return id;
        }
        return std::nullopt;
    }

    // The type a variable points to.
    uint32_t pointee(uint32_t variable) const
    {
        const Instruction* v = definition(variable);
        const Instruction* pointer = v ? definition(v->mOperands[0]) : nullptr;
        return pointer && pointer->mOpcode == eOpTypePointer ? pointer->mOperands[2] : 0;
    }

    // "float", "vec<n>", "mat<n>", "sampler2D", "samplerCube" or "struct" for a type id.
    std::string typeName(uint32_t type) const
    {
        const Instruction* t = definition(type);
        if (!t)
            return "?";
        switch (t->mOpcode) {
        case eOpTypeFloat:
            return "float";
        case eOpTypeVector:
            return typeName(t->mOperands[1]) == "float" ? "vec" + std::to_string(t->mOperands[2]) : "?";
        case eOpTypeMatrix:
            return "mat" + std::to_string(t->mOperands[2]);
        case eOpTypeSampledImage: {
            const Instruction* image = definition(t->mOperands[1]);
            if (image && image->mOperands[2] == eDim2D)
                return "sampler2D";
            if (image && image->mOperands[2] == eDimCube)
                return "samplerCube";
            return "?";
        }
        case eOpTypeStruct:
            return "struct";
        default:
            return "?";
        }
    }

    // Per member of a struct: name, offset, type name.
    struct Member
    {
        std::string mName;
        std::optional<uint32_t> mOffset;
        std::string mType;
    };
    std::vector<Member> members(uint32_t structId) const
    {
        std::vector<Member> list;
        const Instruction* s = definition(structId);
        if (!s || s->mOpcode != eOpTypeStruct)
            return list;
        for (uint32_t m = 0; m + 1 < s->mOperands.size(); ++m) {
            auto name = mMemberNames.find({structId, m});
            list.push_back({name == mMemberNames.end() ? "" : name->second, memberDecoration(structId, m, eOffset),
                            typeName(s->mOperands[m + 1])});
        }
        return list;
    }

    const Instruction* definition(uint32_t id) const
    {
        auto found = mDefinitions.find(id);
        return found == mDefinitions.end() ? nullptr : &mInstructions[found->second];
    }

    std::string nameOf(uint32_t id) const
    {
        auto found = mNames.find(id);
        return found == mNames.end() ? "" : found->second;
    }

private:
    static std::string literal(const std::vector<uint32_t>& operands, size_t first)
    {
        std::string text;
        for (size_t w = first; w < operands.size(); ++w)
            for (int b = 0; b < 4; ++b) {
                const char c = static_cast<char>((operands[w] >> (8 * b)) & 0xFF);
                if (c == '\0')
                    return text;
                text += c;
            }
        return text;
    }

    // Records what later lookups need of the instruction that will sit at `at` in mInstructions.
    void index(const Instruction& i, size_t at)
    {
        const std::vector<uint32_t>& o = i.mOperands;
        switch (i.mOpcode) {
        case eOpTypeFloat:
        case eOpTypeVector:
        case eOpTypeMatrix:
        case eOpTypeImage:
        case eOpTypeSampledImage:
        case eOpTypeStruct:
        case eOpTypePointer:
            mDefinitions[o[0]] = at;
            break;
        case eOpSpecConstantTrue:
        case eOpSpecConstantFalse:
        case eOpVariable:
            mDefinitions[o[1]] = at;
            break;
        case eOpName:
            mNames[o[0]] = literal(o, 1);
            break;
        case eOpMemberName:
            mMemberNames[{o[0], o[1]}] = literal(o, 2);
            break;
        case eOpDecorate:
            mDecorations[{o[0], o[1]}] = o.size() > 2 ? o[2] : 1;
            break;
        case eOpMemberDecorate:
            mMemberDecorations[{o[0], o[1], o[2]}] = o.size() > 3 ? o[3] : 1;
            break;
        default:
            break;
        }
    }

private:
    bool mComplete = false;
    uint32_t mVersion = 0;
    std::vector<Instruction> mInstructions;
    std::map<uint32_t, std::string> mNames;
    std::map<std::pair<uint32_t, uint32_t>, std::string> mMemberNames;
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> mDecorations;
    std::map<std::tuple<uint32_t, uint32_t, uint32_t>, uint32_t> mMemberDecorations;
    // Id -> index of its defining instruction (types, specialisation constants, variables).
    std::map<uint32_t, size_t> mDefinitions;
};
