/*
 * Builds one generated data set in two forms, as category and place objects behind a
 * ZQRLocatePlaceDataSource and as plain Item records for IcuReference, then runs each query
 * through both and prints the times side by side. The two forms are filled in the same loops and
 * must stay in step, since a query's results are compared by the number found. A difference in any
 * query is marked in its row and makes the program exit with 1 after all the figures are out.
 */
#include "framework/ZQRCategory.h"
#include "framework/ZQRPlace.h"
#include "sdk/placedata/ZQRCategoryDaoCore.h"
#include "sdk/placedata/ZQRPlaceDaoCore.h"
#include "sdk/search/ZQRLocatePlaceDataSource.h"

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

// One filtering pass of the search model over 10,000 items (40 categories, the rest places with names in
// several scripts and accents), beside a plain ICU loop that makes the same comparisons for the same items:
// each name decomposed, case-folded and decomposed again, the needle looked for with indexOf, and a match
// kept only when a character break iterator finds both its ends on character boundaries. Both sides must
// find the same items. Each side's time is the best of its rounds (other processes only ever add time).

namespace {

using Clock = std::chrono::steady_clock;

// Counts the categories too, so 10,000 items are 40 categories and 9,960 places.
constexpr int mscItems = 10000;
constexpr int mscCategories = 40;
constexpr int mscRounds = 15;

// An empty string in either field means that the query doesn't filter by it.
struct Query
{
    std::string mText;
    std::string mCategory;
};

// mCategories holds ids such as "c3", not names, because that is what a query's mCategory is
// compared with; it stays empty for a category.
struct Item
{
    bool mIsCategory = false;
    std::string mName;
    std::vector<std::string> mCategories;
};

// The break iterator is shared by all calls and gets new text in each contains(), so one instance
// can't serve two threads at once.
class IcuReference
{
public:
    IcuReference()
    {
        UErrorCode status = U_ZERO_ERROR;
        // ICU owns this instance, hence the plain pointer; the break iterator below belongs to the
        // caller and is held by a unique_ptr.
        mNfd = icu::Normalizer2::getNFDInstance(status);
        mCharacters.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        // One check covers both calls: ICU functions do nothing when handed a status that already
        // holds a failure.
        if (U_FAILURE(status))
            std::abort();
    }

    // Names and needles must both go through here to be comparable: "CAFÉ" and "café" both end as
    // c, a, f, e and a combining acute.
    icu::UnicodeString fold(const std::string& text)
    {
        UErrorCode status = U_ZERO_ERROR;
        icu::UnicodeString folded = mNfd->normalize(icu::UnicodeString::fromUTF8(text), status);
        folded.foldCase();
        return mNfd->normalize(folded, status);
    }

    // Expects a needle already folded and not empty; count() tests for empty text before calling.
    bool contains(const std::string& name, const icu::UnicodeString& needle)
    {
        const icu::UnicodeString folded = fold(name);
        mCharacters->setText(folded);
        // Stepping by one after a rejected match lets later and overlapping ones be tried. In
        // "café", "caf" ends on a boundary and is accepted, while "e" ends between the letter and
        // its combining accent and is rejected.
        for (int32_t at = folded.indexOf(needle); at >= 0; at = folded.indexOf(needle, at + 1)) {
            if (mCharacters->isBoundary(at) && mCharacters->isBoundary(at + needle.length()))
                return true;
        }
        return false;
    }

    // The search model's rules, item by item.
    size_t count(const std::vector<Item>& items, const Query& query)
    {
        std::string text = query.mText;
        text.erase(0, text.find_first_not_of(' '));
        // For text of spaces alone the line above has erased everything; the search then gives
        // npos, npos + 1 wraps to 0, and the text stays empty.
        text.erase(text.find_last_not_of(' ') + 1);
        const icu::UnicodeString needle = fold(text);
        size_t found = 0;
        for (const Item& item : items) {
            bool accepted;
            // A category query admits only places listing that id, narrowed by any text. Text
            // alone searches categories and places by name. With neither, the result is the 40
            // categories.
            if (!query.mCategory.empty())
                accepted = !item.mIsCategory &&
                           std::find(item.mCategories.begin(), item.mCategories.end(), query.mCategory) !=
                               item.mCategories.end() &&
                           (text.empty() || contains(item.mName, needle));
            else if (!text.empty())
                accepted = !item.mName.empty() && contains(item.mName, needle);
            else
                accepted = item.mIsCategory;
            found += accepted ? 1 : 0;
        }
        return found;
    }

private:
    const icu::Normalizer2* mNfd = nullptr;
    std::unique_ptr<icu::BreakIterator> mCharacters;
};

// The pass runs 15 times, so it must give the same result when repeated.
template <class F> double bestMicroseconds(F&& pass)
{
    double best = 1e300;
    for (int round = 0; round < mscRounds; ++round) {
        const auto start = Clock::now();
        pass();
        best = std::min(best, std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    return best;
}

} // namespace

int main()
{
    // Some literals are split because a hex escape takes in every hex digit after it: unsplit, the
    // "c" of "ckerei" would become part of \xA4.
    const std::vector<std::string> words = {"Caf\xC3\xA9",
                                            "Boulangerie",
                                            "Shop",
                                            "B\xC3\xA4"
                                            "ckerei",
                                            "Librer\xC3\xAD"
                                            "a",
                                            "Zoo",
                                            "apple",
                                            "\xC3\x89lectronique",
                                            "Book",
                                            "Pharmacy",
                                            "Stra\xC3\x9F"
                                            "e",
                                            "Sushi",
                                            "\xE6\x9B\xB8\xE5\xBA\x97",
                                            "Ni\xC3\xB1os",
                                            "Gelato",
                                            "Kiosk"};
    // The fixed seed repeats the same data from run to run, which keeps timings comparable.
    std::mt19937 random(7);
    auto places = std::make_shared<ZQRPlaceDaoCore>(nullptr);
    auto categories = std::make_shared<ZQRCategoryDaoCore>();
    std::vector<Item> items;
    for (int i = 0; i < mscCategories; ++i) {
        const std::string name = words[i % words.size()] + " group " + std::to_string(i);
        categories->add(std::make_shared<ZQRCategory>("c" + std::to_string(i), name, ""));
        items.push_back({true, name, {}});
    }
    for (int i = 0; i < mscItems - mscCategories; ++i) {
        const std::string name =
            words[random() % words.size()] + " " + words[random() % words.size()] + " " + std::to_string(i);
        // Both draws can give the same id; the reference still counts such a place once, as it
        // only asks whether the id is present.
        std::vector<std::string> of = {"c" + std::to_string(random() % mscCategories),
                                       "c" + std::to_string(random() % mscCategories)};
        places->add(std::make_shared<ZQRPlace>("p" + std::to_string(i), name, "", of, ""));
        items.push_back({false, name, of});
    }

    // The pass runs where it is asked, so that only the filtering is timed.
    ZQRLocatePlaceDataSource source(places, categories,
                                    [](std::function<void()> work, std::function<void()> done) {
                                        // Both steps finish before the call returns, so no work is
                                        // left pending when a round's clock stops.
                                        work();
                                        done();
                                    });
    IcuReference reference;

    // "zz" occurs in no name and so forces a full scan without a hit; "shop 12" needs Shop as the
    // second word and a number starting with 12.
    const std::vector<Query> queries = {{"caf", ""}, {"CAF\xC3\x89", ""}, {"shop 12", ""}, {"e", ""},
                                        {"zz", ""},  {"b", "c3"},         {"", ""}};
    std::printf("search filter pass over %d items (%d categories), best of %d rounds\n", mscItems, mscCategories,
                mscRounds);
    std::printf("%-14s %-9s %8s %12s %14s %7s\n", "text", "category", "found", "model (us)", "ICU loop (us)",
                "ratio");
    double modelTotal = 0;
    double referenceTotal = 0;
    bool agree = true;
    for (const Query& query : queries) {
        size_t referenceFound = 0;
        const double model = bestMicroseconds([&] {
            source.performFiltering(query.mText, {{"category", query.mCategory}}, nullptr);
        });
        const double plain = bestMicroseconds([&] { referenceFound = reference.count(items, query); });
        // Read outside the timed rounds; it reflects the last of them.
        const size_t found = source.getItemCount();
        agree = agree && found == referenceFound;
        modelTotal += model;
        referenceTotal += plain;
        std::printf("%-14s %-9s %8zu %12.0f %14.0f %7.2f%s\n", ("\"" + query.mText + "\"").c_str(),
                    query.mCategory.c_str(), found, model, plain, model / plain,
                    found == referenceFound ? "" : "  MISMATCH");
    }
    // A ratio of sums, so slow queries weigh more than they would in an average of the rows'
    // ratios.
    std::printf("all queries: model %.0f us, ICU loop %.0f us, ratio %.2f\n", modelTotal, referenceTotal,
                modelTotal / referenceTotal);
    // What the model pays once per change of place data for its cheap passes: names decomposed and folded.
    const double rebuild = bestMicroseconds([&] { source.placeUpdated(); });
    std::printf("listing and sorting the %d items again (once per place-data change): %.0f us\n", mscItems,
                rebuild);
    if (!agree) {
        std::printf("the model and the ICU loop found different items\n");
        return 1;
    }
    return 0;
}
