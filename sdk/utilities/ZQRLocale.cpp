/*
 * Chooses which of a map's language folders suits the user. The folder names under the resource
 * path form the supported list, and the platform's preferred languages are tried against it in
 * order. Each is compared first as a whole identifier, then by its language part. Comparison uses
 * a normalised form, but the result is the folder's own spelling, or an empty string when nothing
 * matches.
 */
#include "sdk/utilities/ZQRLocale.h"

#include "platform/text/Localization.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace {

// "de_at" and "DE-AT" both as "de-at".
std::string canonical(const std::string& identifier)
{
    std::string text = identifier;
    // The unsigned char cast matters because tolower is undefined for negative values, which bytes
    // above 127 can be.
    for (char& c : text)
        c = c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string languageCode(const std::string& identifier)
{
    const std::string text = canonical(identifier);
    // Without a dash, find returns npos and the whole text is kept: "de-at" and "de" both give
    // "de".
    return text.substr(0, text.find('-'));
}

} // namespace

std::string ZQRLocale::preferredMapLanguage(const std::string& resourcePath)
{
    return bestMatchLanguage(preferredUserLanguages(), preferredMapLanguages(resourcePath));
}

std::vector<std::string> ZQRLocale::preferredMapLanguages(const std::string& resourcePath)
{
    std::vector<std::string> languages;
    std::error_code error;
    // With the error code, a missing folder gives an empty list instead of an exception.
    std::filesystem::directory_iterator entries(resourcePath, error);
    if (error)
        return languages;
    for (const auto& entry : entries) {
        // Files beside the language folders (the parameters, the layout) are no languages.
        std::error_code typeError;
        if (!entry.is_directory(typeError))
            continue;
        std::string name = entry.path().filename().string();
        if (name != "default" && name != "media")
            languages.push_back(std::move(name));
    }
    // Directory order is unspecified, and matching takes the first hit. Sorting makes the choice
    // repeatable: for user language "de", "de-AT" wins over "de-CH".
    std::sort(languages.begin(), languages.end());
    return languages;
}

std::vector<std::string> ZQRLocale::preferredUserLanguages()
{
    return platform::preferredLanguages();
}

std::string ZQRLocale::preferredUserLanguage()
{
    const std::vector<std::string> languages = preferredUserLanguages();
    return languages.empty() ? std::string() : languages.front();
}

std::string ZQRLocale::bestMatchLanguage(const std::vector<std::string>& userLanguages,
                                         const std::vector<std::string>& supportedLanguages)
{
    // The user's order outranks exactness: "fr-CA" then "de" against "de" and "fr-FR" gives
    // "fr-FR", because both tests run for one language before the next is tried.
    for (const std::string& userLanguage : userLanguages) {
        std::string match = getLanguageAndRegionMatch(userLanguage, supportedLanguages);
        if (match.empty())
            match = getLanguageMatch(userLanguage, supportedLanguages);
        if (!match.empty())
            return match;
    }
    return std::string();
}

std::string ZQRLocale::getLanguageAndRegionMatch(const std::string& userLanguage,
                                                 const std::vector<std::string>& supportedLanguages)
{
    const std::string wanted = canonical(userLanguage);
    for (const std::string& supported : supportedLanguages) {
        if (!supported.empty() && canonical(supported) == wanted)
            return supported;
    }
    return std::string();
}

std::string ZQRLocale::getLanguageMatch(const std::string& userLanguage,
                                        const std::vector<std::string>& supportedLanguages)
{
    const std::string wanted = languageCode(userLanguage);
    // An empty language part, as in "" or "-AT", would otherwise match a supported name that also
    // lacks one.
    if (wanted.empty())
        return std::string();
    for (const std::string& supported : supportedLanguages) {
        if (languageCode(supported) == wanted)
            return supported;
    }
    return std::string();
}
