#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace platform {

// The usage records kept until they are uploaded: one SQLite file with the table
// ZQRLog(rowid INTEGER PRIMARY KEY, data TEXT), one record's JSON text per row. The records hold location
// history and the device's name, so the file is made readable and writable by its owner only (0600), and an
// existing file is brought back to that. Every operation runs on the one connection under the store's mutex,
// so the main loop and any other thread may share the object. Values travel as bound parameters only.
class StatisticsStore
{
public:
    // The file the layer keeps its records in: "<documentsDirectory>/ZQRStatistic.bin".
    static constexpr const char* mscFileName = "ZQRStatistic.bin";
    static std::string defaultPath();

    struct Row
    {
        std::int64_t mId = 0;
        std::string mData;
    };

    // Opens (making it, and its folder, when missing) the store at `path`. Whether that worked is isOpen():
    // a store that could not be opened stores and answers nothing.
    explicit StatisticsStore(std::string path);
    StatisticsStore(const StatisticsStore&) = delete;
    StatisticsStore& operator=(const StatisticsStore&) = delete;
    ~StatisticsStore();

    bool isOpen() const;
    const std::string& getPath() const { return mPath; }
    // Why the store could not be opened or the last operation failed; "" when nothing failed.
    std::string getLastError() const;

    // The new row's id; none when the store is not open or the insert failed.
    std::optional<std::int64_t> insert(const std::string& data);
    // Every row, in rowid order (the order they were stored in).
    std::vector<Row> fetchAll() const;
    // Deletes the rows with these ids, in one transaction; ids that are not stored are ignored. How many rows
    // were deleted; -1 when the store is not open or the deletion failed (then none was deleted).
    int remove(const std::vector<std::int64_t>& ids);
    std::int64_t count() const;

private:
    bool exec(const char* sql);
    void fail(const std::string& what);

    std::string mPath;
    mutable std::mutex mMutex;
    sqlite3* mDatabase = nullptr;
    mutable std::string mLastError;
};

} // namespace platform
