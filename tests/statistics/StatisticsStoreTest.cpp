// The platform's statistics store on real SQLite files: order, exact texts, deletion by id, the owner-only
// file, and a store that cannot be opened.
#include "platform/storage/StatisticsStore.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

std::vector<std::string> texts(const platform::StatisticsStore& store)
{
    std::vector<std::string> result;
    for (const auto& row : store.fetchAll())
        result.push_back(row.mData);
    return result;
}

mode_t permissions(const std::string& path)
{
    struct stat status = {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

} // namespace

// Texts come back byte for byte (quotes, SQL, non-ASCII, NUL-free control characters), in the order they
// were stored, and survive reopening; deletion removes exactly the ids named and counts only rows it found.
TEST(StatisticsStore, KeepsTextsInOrderAndDeletesExactlyTheIdsNamed)
{
    TempDir dir;
    const std::string path = dir.file("folder/ZQRStatistic.bin");
    const std::vector<std::string> stored = {R"({"name":"O'Hara's \"bar\""})", "'); DROP TABLE ZQRLog; --",
                                             "Caf\xC3\xA9 & Bar = 1", "", "line\nbreak\ttab"};
    std::vector<std::int64_t> ids;
    {
        platform::StatisticsStore store(path);
        ASSERT_TRUE(store.isOpen()) << store.getLastError();
        for (const std::string& text : stored) {
            const auto id = store.insert(text);
            ASSERT_TRUE(id.has_value()) << store.getLastError();
            ids.push_back(*id);
        }
        EXPECT_EQ(texts(store), stored);
    }
    platform::StatisticsStore store(path);
    ASSERT_TRUE(store.isOpen());
    EXPECT_EQ(texts(store), stored);
    EXPECT_EQ(store.count(), 5);

    EXPECT_EQ(store.remove({ids[1], ids[3], 999999}), 2);
    EXPECT_EQ(texts(store), (std::vector<std::string>{stored[0], stored[2], stored[4]}));
    EXPECT_EQ(store.remove({ids[1]}), 0) << "a row already deleted is not deleted twice";
    EXPECT_EQ(store.remove({}), 0);
    EXPECT_EQ(store.count(), 3);
}

// The records hold locations and the device's name: a new file, and an existing one that others could read,
// are owner-only once the store has opened them.
TEST(StatisticsStore, TheFileIsPrivateToItsOwner)
{
    TempDir dir;
    {
        platform::StatisticsStore store(dir.file("new.bin"));
        ASSERT_TRUE(store.isOpen());
        ASSERT_TRUE(store.insert("{}"));
    }
    EXPECT_EQ(permissions(dir.file("new.bin")), 0600u);

    const std::string widened = dir.file("widened.bin");
    std::ofstream(widened).close();
    ASSERT_EQ(::chmod(widened.c_str(), 0644), 0);
    platform::StatisticsStore store(widened);
    ASSERT_TRUE(store.isOpen()) << store.getLastError();
    EXPECT_EQ(permissions(widened), 0600u);
}

// A store whose file cannot exist (its folder is a file) or that is no database stores and answers nothing,
// and says why.
TEST(StatisticsStore, AStoreThatCannotOpenStoresNothing)
{
    TempDir dir;
    const std::string notAFolder = dir.write("plain", "x");
    const std::string notADatabase = dir.write("text.bin", std::string(4096, 'x'));
    for (const std::string& path : {notAFolder + "/ZQRStatistic.bin", notADatabase, std::string()}) {
        SCOPED_TRACE(path);
        platform::StatisticsStore store(path);
        EXPECT_FALSE(store.isOpen());
        EXPECT_FALSE(store.getLastError().empty());
        EXPECT_FALSE(store.insert("{}").has_value());
        EXPECT_TRUE(store.fetchAll().empty());
        EXPECT_EQ(store.remove({1}), -1);
    }
}
