#pragma once
#include <string>
#include <vector>

// Choosing the language of a map's localised texts: the map offers languages as sub-folders of its resource
// folder ("en", "de", "fr-CA"), the user prefers some, most preferred first. Identifiers compare without
// regard to case or to "_" against "-". Any thread.
class ZQRLocale
{
public:
    // The best of the folder's languages for the user's preferences; "" when none fits.
    static std::string preferredMapLanguage(const std::string& resourcePath);
    // The names of the folder's sub-folders less "default" and "media", sorted; none when the folder cannot
    // be read.
    static std::vector<std::string> preferredMapLanguages(const std::string& resourcePath);
    static std::vector<std::string> preferredUserLanguages();
    // The most preferred user language; "" when none is known.
    static std::string preferredUserLanguage();
    // For each user language in order: a supported language of the same language and region, else the
    // first of the same language code; the first found wins. "" when none is.
    static std::string bestMatchLanguage(const std::vector<std::string>& userLanguages,
                                         const std::vector<std::string>& supportedLanguages);
    // The first supported identifier naming the same locale as `userLanguage`; "" when none does.
    static std::string getLanguageAndRegionMatch(const std::string& userLanguage,
                                                 const std::vector<std::string>& supportedLanguages);
    // The first supported identifier with the same language code ("de" of "de-AT"); "" when none has.
    static std::string getLanguageMatch(const std::string& userLanguage,
                                        const std::vector<std::string>& supportedLanguages);
};
