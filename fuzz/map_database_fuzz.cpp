// Map database images as a bundle carries them: opened in place and checked as the bundle database opens
// them, then every table and view of the schema read through, each value with every getter. Whatever the
// bytes, a failed open leaves a closed connection, and no read runs past its row.
#include "FuzzCheck.h"

#include "buffers/QxDataBuffer.h"
#include "foundation/QxRefPtr.h"
#include "mapdata/QxMemoryVfs.h"
#include "mapdata/QxSQLiteDatabase.h"
#include "mapdata/QxStatement.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// The most rows read per table: enough to reach every page of an input, few enough to stay fast.
constexpr int mscRowsPerTable = 2000;

// The name as an SQL identifier (the schema's names are part of the input).
std::string quoted(const std::string& name)
{
    std::string text = "\"";
    for (char c : name)
        text += c == '"' ? std::string("\"\"") : std::string(1, c);
    return text + "\"";
}

void readEveryRow(QxStatement& statement)
{
    std::string text;
    double real = 0.0;
    float single = 0.0f;
    int32_t integer = 0;
    uint32_t natural = 0;
    bool onRow = true;
    for (int row = 0; row < mscRowsPerTable && (onRow = statement.step()); ++row) {
        for (int column = 0; column < 64; ++column) {
            const bool present = statement.getInt(column, integer, 0);
            statement.getUInt(column, natural, 0);
            statement.getDouble(column, real, 0.0);
            statement.getFloat(column, single, 0.0f);
            statement.getText(column, text, std::string());
            if (!present)
                break;
        }
    }
    // Past the last row (or after an error) nothing is read.
    if (!onRow) {
        FUZZ_CHECK(!statement.getInt(0, integer, -1));
        FUZZ_CHECK(integer == -1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const int registered = spmemvfs_env_init();
    FUZZ_CHECK(registered == 0);
    QxRefPtr<QxDataBuffer> image(new QxDataBuffer());
    image->copyData(data, static_cast<unsigned>(size));
    QxSQLiteDatabase database;
    if (!database.openFromBuffer(image.get(), QxSQLiteDatabase::eReadOnly)) {
        FUZZ_CHECK(!database.isOpen());
        // An empty image is refused before SQLite sees it, and leaves the code as it was.
        FUZZ_CHECK(size == 0 || database.getLastResult() != 0);
        return 0;
    }
    std::vector<std::string> tables;
    {
        std::unique_ptr<QxStatement> schema(
            database.prepare("SELECT name FROM sqlite_schema WHERE type IN ('table', 'view') ORDER BY name;"));
        FUZZ_CHECK(schema != nullptr);
        std::string name;
        while (schema->step() && tables.size() < 256)
            if (schema->getText(0, name, std::string()))
                tables.push_back(name);
    }
    for (const std::string& table : tables) {
        std::unique_ptr<QxStatement> rows(database.prepare("SELECT * FROM " + quoted(table) + ";"));
        if (rows)
            readEveryRow(*rows);
    }
    std::unique_ptr<QxStatement> versions(database.prepare("SELECT * FROM tableVersions;"));
    if (versions) {
        const int name = versions->getColumnIndex("tableName");
        const int version = versions->getColumnIndex("version");
        std::string text;
        uint32_t number = 0;
        while (versions->step()) {
            versions->getUInt(version, number, 0);
            versions->getText(name, text, std::string());
        }
    }
    return 0;
}
