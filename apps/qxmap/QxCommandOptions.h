#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// The options of a qxmap command, read in order: a flag stands alone, a value option takes the argument that
// follows it, which must not be empty.
class QxCommandOptions
{
public:
    // Receives each option as it is read, with its value (empty for a flag).
    using Take = std::function<void(const std::string& option, const std::string& value)>;

    // False with the reason for an unknown option or a value option without its value.
    static bool read(const std::vector<std::string>& arguments, std::initializer_list<std::string_view> flags,
                     std::initializer_list<std::string_view> valueOptions, const Take& take, std::string& error);
};
