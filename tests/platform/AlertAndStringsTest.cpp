/*
 * Checks how an alert's answer travels to its action handler, how the user's languages are found
 * and how a strings table picks its language. A presenter gets an answer callback, and the handler
 * it picks waits until the main run loop is drained, so the alert test pumps the loop before
 * looking for results. The presenter, the host's language list and the environment variables are
 * process-wide, so the tests set what they need and clear it afterwards.
 */
#include "platform/runtime/RunLoop.h"
#include "platform/text/Localization.h"
#include "platform/text/StringsTable.h"
#include "platform/views/Alert.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using platform::Alert;
using platform::AlertAction;
using platform::AlertAnswer;
using platform::RunLoop;
using platform::StringsTable;

namespace {

// The handlers hold a reference to `chosen`, so that vector must outlive the alert and any handler
// still queued on the run loop. Order matters: answer 0 means OK and 1 means Cancel.
Alert downloadPrompt(std::vector<std::string>& chosen)
{
    Alert alert;
    alert.mTitle = "Download map";
    alert.mMessage = "A newer map is available.";
    alert.mActions.push_back(AlertAction{"OK", AlertAction::eDefault, [&chosen] { chosen.push_back("OK"); }});
    alert.mActions.push_back(
        AlertAction{"Cancel", AlertAction::eCancel, [&chosen] { chosen.push_back("Cancel"); }});
    return alert;
}

} // namespace

// The host answers, by script here; the chosen handler runs later on the main loop, once.
TEST(Alert, TheHostsAnswerRunsTheChosenHandlerOnceOnTheMainLoopAfterShowing)
{
    std::vector<std::string> chosen;
    std::vector<std::string> shown;
    // Keeps a copy of the callback so that it can be called after the presenter has returned and
    // the handler has run.
    AlertAnswer kept;
    platform::setAlertPresenter([&](const Alert& alert, const AlertAnswer& answer) {
        shown.push_back(alert.mTitle + "|" + alert.mMessage + "|" + alert.mActions[0].mTitle + "," +
                        alert.mActions[1].mTitle);
        answer(0);
        // The second answer loses: only the first one, 0, counts, so Cancel must not show up in
        // `chosen`.
        answer(1);
        kept = answer;
    });
    platform::showAlert(downloadPrompt(chosen));
    EXPECT_EQ(shown, (std::vector<std::string>{"Download map|A newer map is available.|OK,Cancel"}));
    // Answering inside the presenter only queues the handler; nothing has run when showAlert
    // returns.
    EXPECT_TRUE(chosen.empty());
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(chosen, (std::vector<std::string>{"OK"}));
    kept(1);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(chosen, (std::vector<std::string>{"OK"}));

    // An answer out of range, or none at all, runs nothing.
    chosen.clear();
    // The alert has two actions, so index 7 matches neither.
    platform::setAlertPresenter([](const Alert&, const AlertAnswer& answer) { answer(7); });
    platform::showAlert(downloadPrompt(chosen));
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(chosen.empty());

    // Without a presenter nobody accepts for the user: the cancel action is chosen.
    platform::setAlertPresenter(nullptr);
    platform::showAlert(downloadPrompt(chosen));
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(chosen, (std::vector<std::string>{"Cancel"}));
}

TEST(PreferredLanguages, ComeFromTheHostElseLanguageThenLang)
{
    struct Case
    {
        const char* language;
        const char* lang;
        std::vector<std::string> expected;
    };
    // A null pointer stands for an unset variable. LANGUAGE is split at colons and LANG is added
    // last: "fr:en_GB" with "de_DE.UTF-8" gives fr, en-GB, de-DE. Encoding and modifier are cut
    // off, a repeated language is listed once, and C and POSIX name no language.
    const Case cases[] = {
        {nullptr, "de_CH.UTF-8", {"de-CH"}},
        {"fr:en_GB", "de_DE.UTF-8", {"fr", "en-GB", "de-DE"}},
        {"en_US:en", "en_US.UTF-8@euro", {"en-US", "en"}},
        {"", "C.UTF-8", {}},
        {nullptr, "POSIX", {}},
        {nullptr, nullptr, {}},
    };
    for (const Case& c : cases) {
        // Both variables are set or removed for each case, otherwise a value from the case before
        // would leak into this one.
        c.language ? setenv("LANGUAGE", c.language, 1) : unsetenv("LANGUAGE");
        c.lang ? setenv("LANG", c.lang, 1) : unsetenv("LANG");
        EXPECT_EQ(platform::preferredLanguages(), c.expected)
            << (c.language ? c.language : "-") << " " << (c.lang ? c.lang : "-");
    }
    platform::setPreferredLanguages({"it", "en"});
    EXPECT_EQ(platform::preferredLanguages(), (std::vector<std::string>{"it", "en"}));
    // The list would outlive this test, so it is emptied again.
    platform::setPreferredLanguages({});
    unsetenv("LANGUAGE");
    unsetenv("LANG");
}

TEST(StringsTable, ReadsTheFirstPreferredLanguageTheBundleHasElseItsDefault)
{
    TempDir dir;
    const std::string bundle = dir.file("SDKStrings.bundle");
    for (const char* language : {"Base", "de", "fr-CA"})
        std::filesystem::create_directories(bundle + "/" + language + ".lproj");
    dir.write("SDKStrings.bundle/Base.lproj/Texts.json", R"({"Alert.Ok": "OK", "Alert.Cancel": "Cancel"})");
    // The German table lacks Alert.Cancel and has a number for Unit.Meters, which sets up the two
    // fallbacks checked at the end.
    dir.write("SDKStrings.bundle/de.lproj/Texts.json", R"({"Alert.Ok": "Gut", "Unit.Meters": 5})");
    dir.write("SDKStrings.bundle/fr-CA.lproj/Texts.json", "not json");

    struct Case
    {
        std::vector<std::string> languages;
        std::string language;
        std::string ok;
    };
    // "de-CH" has no folder and falls back to "de"; "en" has none either, so the next preference
    // is tried. The last entry, pasted into a path, would reach the real German folder, yet it
    // must yield Base: a language is matched as a name, not followed as a path.
    const Case cases[] = {
        {{"de-CH", "en"}, "de", "Gut"},
        {{"en", "de"}, "de", "Gut"},
        {{"it"}, "Base", "OK"},
        {{}, "Base", "OK"},
        // A language folder whose table is unreadable gives an empty table, not another language's.
        {{"fr-CA"}, "fr-CA", "Alert.Ok"},
        {{"../SDKStrings.bundle/de"}, "Base", "OK"},
    };
    for (const Case& c : cases) {
        const StringsTable table = StringsTable::load(bundle, "Texts", c.languages);
        EXPECT_EQ(table.getLanguage(), c.language);
        EXPECT_EQ(table.localizedString("Alert.Ok"), c.ok);
    }
    const StringsTable german = StringsTable::load(bundle, "Texts", {"de"});
    // Missing keys, and entries that are not texts, give the default when there is one, else the key.
    EXPECT_EQ(german.localizedString("Alert.Cancel"), "Alert.Cancel");
    EXPECT_EQ(german.localizedString("Unit.Meters"), "Unit.Meters");
    EXPECT_EQ(german.localizedString("Unit.Meters", "m"), "m");
    // A bundle that does not exist gives a table without entries, so the lookup still answers with
    // the key.
    EXPECT_EQ(StringsTable::load(dir.file("missing.bundle"), "Texts", {"de"}).localizedString("Alert.Ok"),
              "Alert.Ok");
}
