#include "sdk/search/ZQRLocatePlaceDataSource.h"

#include "framework/ZQRCategory.h"
#include "framework/ZQRPlace.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/WorkerQueue.h"
#include "platform/text/UnicodeText.h"
#include "sdk/places/ZQRCategoryDao.h"
#include "sdk/places/ZQRPlaceDao.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

// An item of the sorted list with what filtering reads of it, prepared once on the main thread: the runs read
// only these (never the stores, which belong to the main thread).
struct ZQRLocatePlaceDataSource::Entry
{
    ZQRLocatePlaceItem mItem;
    bool mIsCategory = false;
    // Absent name: no text is in it.
    bool mHasName = false;
    platform::CaselessText mSearchName;
    std::string mSortKey;
    // A place's categories; empty for a category.
    std::vector<std::string> mCategories;
};

struct ZQRLocatePlaceDataSource::Runs
{
    // Written on the main thread; a run reads it to skip work a newer run has made useless.
    std::atomic<uint64_t> mNewest{0};
    // Main thread only: cleared when the source goes, so that results arriving later find no one to take them.
    bool mSourceAlive = true;
};

namespace {

// What one run looks for.
struct Condition
{
    std::string mCategory;
    platform::CaselessText mText;
    bool mHasText = false;
    bool mOnlyCategories = false;

    bool accepts(const ZQRLocatePlaceDataSource::Entry& entry) const
    {
        if (!mCategory.empty()) {
            if (entry.mIsCategory)
                return false;
            const auto& categories = entry.mCategories;
            if (std::find(categories.begin(), categories.end(), mCategory) == categories.end())
                return false;
            return !mHasText || entry.mSearchName.contains(mText);
        }
        if (mHasText)
            return entry.mHasName && entry.mSearchName.contains(mText);
        if (mOnlyCategories)
            return entry.mIsCategory;
        return true;
    }
};

} // namespace

ZQRLocatePlaceDataSource::ZQRLocatePlaceDataSource(const std::shared_ptr<ZQRPlaceDao>& placeDao,
                                                   const std::shared_ptr<ZQRCategoryDao>& categoryDao,
                                                   BackgroundRunner runner)
    : mPlaceDao(placeDao), mCategoryDao(categoryDao), mRunner(std::move(runner)),
      mFilteredPlaceAndCategoryData(std::make_shared<const Items>()), mRuns(std::make_shared<Runs>())
{
    if (!mRunner) {
        mRunner = [](std::function<void()> work, std::function<void()> completion) {
            platform::WorkerQueue::global().async(std::move(work), platform::RunLoop::main(),
                                                  std::move(completion));
        };
    }
    cleanAndSortObjects();
}

ZQRLocatePlaceDataSource::~ZQRLocatePlaceDataSource()
{
    mRuns->mSourceAlive = false;
}

void ZQRLocatePlaceDataSource::placeUpdated()
{
    cleanAndSortObjects();
}

void ZQRLocatePlaceDataSource::cleanAndSortObjects()
{
    auto entries = std::make_shared<Entries>();
    // Categories first, then places, each in its store's order; ids the store no longer answers are skipped.
    if (const auto categories = mCategoryDao.lock()) {
        for (const std::string& id : categories->getAllIDs()) {
            auto category = categories->get(id);
            if (!category)
                continue;
            Entry entry;
            entry.mIsCategory = true;
            entry.mHasName = !category->getName().empty();
            entry.mSearchName = platform::CaselessText(category->getName());
            entry.mSortKey = platform::canonicalSortKey(category->getName());
            entry.mItem = std::move(category);
            entries->push_back(std::move(entry));
        }
    }
    if (const auto places = mPlaceDao.lock()) {
        for (const std::string& id : places->getActiveIDs()) {
            auto place = places->get(id);
            // A place without a name cannot be shown in a list: it is neither listed nor counted.
            if (!place || place->getName().empty())
                continue;
            Entry entry;
            entry.mHasName = true;
            entry.mSearchName = platform::CaselessText(place->getName());
            entry.mSortKey = platform::canonicalSortKey(place->getName());
            if (place->getCategories())
                entry.mCategories = *place->getCategories();
            entry.mItem = std::move(place);
            entries->push_back(std::move(entry));
        }
    }
    // Stable: items whose names are equal keep their stores' order.
    std::stable_sort(entries->begin(), entries->end(), [](const Entry& a, const Entry& b) {
        if (a.mIsCategory != b.mIsCategory)
            return a.mIsCategory;
        return a.mSortKey < b.mSortKey;
    });

    mPlaceCountByCategory.clear();
    mContainsCategories = false;
    for (const Entry& entry : *entries) {
        mContainsCategories = mContainsCategories || entry.mIsCategory;
        std::vector<std::string> categories = entry.mCategories;
        std::sort(categories.begin(), categories.end());
        categories.erase(std::unique(categories.begin(), categories.end()), categories.end());
        for (const std::string& category : categories)
            ++mPlaceCountByCategory[category];
    }
    mSortedPlaceAndCategoryData = std::move(entries);
}

void ZQRLocatePlaceDataSource::performFiltering(const std::string& text,
                                                const std::map<std::string, std::string>& groups,
                                                std::function<void()> completion)
{
    Condition condition;
    if (const auto found = groups.find("category"); found != groups.end())
        condition.mCategory = found->second;
    const std::string trimmed = platform::trimmingSpaces(text);
    condition.mHasText = !trimmed.empty();
    condition.mText = platform::CaselessText(trimmed);
    condition.mOnlyCategories = mContainsCategories;

    const uint64_t run = ++mRuns->mNewest;
    std::shared_ptr<Runs> runs = mRuns;
    // The run reads the list as it is now, whatever placeUpdated does meanwhile.
    std::shared_ptr<const Entries> sorted = mSortedPlaceAndCategoryData;
    // Written by the work, read by the completion on the main loop once the work has ended.
    auto result = std::make_shared<std::shared_ptr<const Items>>();
    auto work = [condition = std::move(condition), sorted = std::move(sorted), run, runs, result] {
        // Superseded before it began: nothing to compute.
        if (run != runs->mNewest.load())
            return;
        auto items = std::make_shared<Items>();
        for (const Entry& entry : *sorted) {
            if (condition.accepts(entry))
                items->push_back(entry.mItem);
        }
        *result = std::move(items);
    };
    // The source, if it still exists, takes the result unless a newer run has begun since.
    auto deliver = [this, run, runs, result, completion = std::move(completion)] {
        if (!runs->mSourceAlive)
            return;
        if (*result && run == runs->mNewest.load())
            mFilteredPlaceAndCategoryData = std::move(*result);
        if (completion)
            completion();
    };
    mRunner(std::move(work), std::move(deliver));
}

size_t ZQRLocatePlaceDataSource::getItemCount() const
{
    return mFilteredPlaceAndCategoryData->size();
}

const ZQRLocatePlaceItem& ZQRLocatePlaceDataSource::getItem(size_t index) const
{
    return (*mFilteredPlaceAndCategoryData)[index];
}

size_t ZQRLocatePlaceDataSource::getPlaceCountForCategory(const std::string& categoryId) const
{
    const auto found = mPlaceCountByCategory.find(categoryId);
    return found == mPlaceCountByCategory.end() ? 0 : found->second;
}
