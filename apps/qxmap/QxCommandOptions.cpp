/*
 * Walks the arguments once and passes each recognised option to the callback immediately, so the
 * options before a faulty one have already been taken when false is returned.
 */
#include "QxCommandOptions.h"

#include <algorithm>

bool QxCommandOptions::read(const std::vector<std::string>& arguments,
                            std::initializer_list<std::string_view> flags,
                            std::initializer_list<std::string_view> valueOptions, const Take& take,
                            std::string& error)
{
    const auto listed = [](std::initializer_list<std::string_view> names, const std::string& option) {
        return std::find(names.begin(), names.end(), option) != names.end();
    };
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (listed(flags, option)) {
            take(option, std::string());
            continue;
        }
        if (!listed(valueOptions, option)) {
            error = "unknown argument '" + option + "'";
            return false;
        }
        // The end is tested first, so the element after the last is never read.
        if (i + 1 == arguments.size() || arguments[i + 1].empty()) {
            error = option + " needs a value";
            return false;
        }
        // Stepping past the value keeps it from being read as an option: in "--server --map-path"
        // the server becomes "--map-path".
        take(option, arguments[++i]);
    }
    return true;
}
