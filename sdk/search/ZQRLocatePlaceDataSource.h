#pragma once
#include "sdk/search/ZQRLocatePlaceItem.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ZQRCategoryDao;
class ZQRLocatePlaceStyler;
class ZQRPlaceDao;

// The model behind the search screen: the places and categories of the stores in one list in display order
// (categories first, then by name), filtered for the user's text and chosen category on the worker queue as
// the user types. Made by the search screen when place data is loaded; main thread only.
//
// The table reads the filtered list, which changes only on the main thread, just before a filtering's
// completion runs, so a table that counted the list keeps reading that list until it is told to reload. Runs
// that overlap are numbered: a newer run supersedes the older ones, whose results are dropped (and whose
// work is skipped when it had not begun), so a slow run for an older text never replaces a newer one's list.
class ZQRLocatePlaceDataSource
{
public:
    // Runs `work` away from the main thread, then `completion` on the main loop. Empty: the shared worker
    // queue.
    using BackgroundRunner = std::function<void(std::function<void()> work, std::function<void()> completion)>;

    // Keeps both stores weakly and lists their items at once.
    ZQRLocatePlaceDataSource(const std::shared_ptr<ZQRPlaceDao>& placeDao,
                             const std::shared_ptr<ZQRCategoryDao>& categoryDao, BackgroundRunner runner = {});
    ZQRLocatePlaceDataSource(const ZQRLocatePlaceDataSource&) = delete;
    ZQRLocatePlaceDataSource& operator=(const ZQRLocatePlaceDataSource&) = delete;
    // Runs still going end unseen: their completions do not run.
    ~ZQRLocatePlaceDataSource();

    // Lists the stores' items again, after a change of place data; the filtered list stays until the next
    // filtering.
    void placeUpdated();

    // Filters the list for `text` (spaces at both ends ignored) and groups["category"] (a category id, or
    // empty for none) in the background; the result becomes the filtered list on the main loop, and then
    // `completion` (may be empty) runs there. Every call's completion runs once, also when a newer call
    // superseded its result.
    void performFiltering(const std::string& text, const std::map<std::string, std::string>& groups,
                          std::function<void()> completion);

    // The filtered list: empty before the first filtering.
    size_t getItemCount() const;
    // An index below getItemCount(). The reference holds until the next filtering's completion.
    const ZQRLocatePlaceItem& getItem(size_t index) const;
    // The listed places of the category, whatever the text.
    size_t getPlaceCountForCategory(const std::string& categoryId) const;

    // The row styler of the search being answered; the search screen sets and reads it.
    std::shared_ptr<ZQRLocatePlaceStyler> getMStyler() const { return mStyler.lock(); }
    void setMStyler(const std::shared_ptr<ZQRLocatePlaceStyler>& styler) { mStyler = styler; }

    struct Entry;
    using Entries = std::vector<Entry>;
    using Items = std::vector<ZQRLocatePlaceItem>;

private:
    struct Runs;

    void cleanAndSortObjects();

    std::weak_ptr<ZQRPlaceDao> mPlaceDao;
    std::weak_ptr<ZQRCategoryDao> mCategoryDao;
    std::weak_ptr<ZQRLocatePlaceStyler> mStyler;
    BackgroundRunner mRunner;
    // Replaced whole, never changed: a run keeps the list it started with.
    std::shared_ptr<const Entries> mSortedPlaceAndCategoryData;
    std::shared_ptr<const Items> mFilteredPlaceAndCategoryData;
    std::map<std::string, size_t> mPlaceCountByCategory;
    // Whether the sorted list holds a category: with no text and no category chosen, only categories show.
    bool mContainsCategories = false;
    // Shared with the runs under way: the newest run's number, and whether the source still exists.
    std::shared_ptr<Runs> mRuns;
};
