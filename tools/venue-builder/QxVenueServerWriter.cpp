/*
 * Packs a venue's bundle folder into a zip archive and puts it, with a JSON descriptor that names
 * it, into a server folder called after the map's hash. Both outputs are built under a ".part"
 * name and renamed into place. The archive holds whatever the bundle folder contains at that
 * moment, so writeDescriptor must run before writeServerTree if the descriptor is to be inside.
 * Failures come back as false with a text in `error`.
 */
#include "QxVenueServerWriter.h"

#include <nlohmann/json.hpp>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Writes the text to a file beside `path` and renames it over `path`.
bool writeTextFile(const fs::path& path, const std::string& text, std::string& error)
{
    // Being in the same folder keeps the rename within one file system, so `path` keeps its old
    // content until the new text is complete.
    const fs::path temporary = path.string() + ".part";
    {
        std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
        stream << text;
        // Flushing brings out errors of buffered writes, such as a full disk, before the rename;
        // the end of this block then closes the file.
        if (!stream.flush()) {
            error = temporary.string() + ": cannot be written";
            return false;
        }
    }
    std::error_code failure;
    fs::rename(temporary, path, failure);
    if (failure) {
        error = path.string() + ": cannot be written: " + failure.message();
        return false;
    }
    return true;
}

// Every regular file below the folder, as generic relative paths, sorted by their bytes.
bool listFiles(const fs::path& folder, std::vector<std::string>& files, std::string& error)
{
    std::error_code failure;
    for (fs::recursive_directory_iterator it(folder, failure), end; !failure && it != end; it.increment(failure)) {
        if (it->is_regular_file(failure))
            files.push_back(fs::relative(it->path(), folder, failure).generic_string());
        else if (!it->is_directory(failure))
            failure = std::make_error_code(std::errc::not_supported);
    }
    if (failure) {
        error = folder.string() + ": cannot be listed: " + failure.message();
        return false;
    }
    // Directory iteration has no defined order, so without the sort equal bundles could give
    // different archives.
    std::sort(files.begin(), files.end());
    return true;
}

bool addEntry(zipFile archive, const std::string& name, const fs::path& source, std::string& error)
{
    std::ifstream stream(source, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    if (!stream.eof() && stream.fail()) {
        error = source.string() + ": cannot be read";
        return false;
    }
    zip_fileinfo info{};
    // A fixed date (2020-01-01): the same bundle always gives the same archive.
    info.tmz_date.tm_year = 2020;
    // The month stays 0 from the initialisation above, which is January, as months count from 0
    // here.
    info.tmz_date.tm_mday = 1;
    // The choice must be made before any data is written, because it decides how the entry's
    // header is laid out.
    const int zip64 = bytes.size() >= 0xffffffffu ? 1 : 0;
    bool ok = zipOpenNewFileInZip64(archive, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                    Z_DEFAULT_COMPRESSION, zip64) == ZIP_OK;
    size_t written = 0;
    // The zip call takes an unsigned length, so large files go in pieces of at most 1 GiB: 2.5 GiB
    // is written as 1, 1 and 0.5. An empty file skips the loop and still gets its entry.
    while (ok && written < bytes.size()) {
        const unsigned piece = static_cast<unsigned>(std::min<size_t>(bytes.size() - written, 1u << 30));
        ok = zipWriteInFileInZip(archive, bytes.data() + written, piece) == ZIP_OK;
        written += piece;
    }
    if (zipCloseFileInZip(archive) != ZIP_OK)
        ok = false;
    if (!ok)
        error = name + ": cannot be added to the archive";
    return ok;
}

bool writeArchive(const fs::path& bundle, const fs::path& path, std::string& error)
{
    std::vector<std::string> files;
    if (!listFiles(bundle, files, error))
        return false;
    // Entries are stored below the bundle's own name: file "a/b.txt" of bundle "venue" becomes
    // "venue/a/b.txt".
    const std::string top = bundle.filename().string();
    const fs::path temporary = path.string() + ".part";
    zipFile archive = zipOpen64(temporary.c_str(), APPEND_STATUS_CREATE);
    if (!archive) {
        error = temporary.string() + ": cannot be created";
        return false;
    }
    bool ok = true;
    for (const std::string& file : files) {
        ok = addEntry(archive, top + "/" + file, bundle / file, error);
        if (!ok)
            break;
    }
    // Closing writes the zip's central directory and frees the handle, so it also runs after a
    // failed entry, whose error text is then kept.
    if (zipClose(archive, nullptr) != ZIP_OK && ok) {
        error = temporary.string() + ": cannot be completed";
        ok = false;
    }
    std::error_code failure;
    if (ok) {
        fs::rename(temporary, path, failure);
        if (failure)
            error = path.string() + ": cannot be written: " + failure.message();
    }
    if (!ok || failure) {
        // `failure` is reused here, as the outcome is already decided and the error text already
        // built.
        fs::remove(temporary, failure);
        return false;
    }
    return true;
}

} // namespace

std::string QxVenueServerWriter::makeZipFileName(const QxVenueDescription::MapInfo& map)
{
    // Hash "abc" with timestamp 1700 gives "abc-1700.zip". The descriptor and the archive on disk
    // both take their name from here, so they agree.
    return map.mHash + "-" + std::to_string(map.mTimestamp) + ".zip";
}

std::string QxVenueServerWriter::makeDescriptor(const QxVenueDescription::MapInfo& map)
{
    // Keys in this order, for readers of the file.
    nlohmann::ordered_json entry;
    entry["name"] = map.mName;
    entry["sdk_type"] = mscSdkType;
    entry["sdk_version"] = mscSdkVersion;
    entry["sdk_min_version"] = mscSdkMinVersion;
    entry["timestamp"] = map.mTimestamp;
    entry["secret_code"] = map.mSecretCode;
    entry["zip_file"] = makeZipFileName(map);
    entry["customData_hash"] = "";
    nlohmann::ordered_json descriptor;
    descriptor["version"] = mscDescriptorVersion;
    // The explicit array keeps "maps" a list even with its single entry.
    descriptor["maps"] = nlohmann::ordered_json::array({entry});
    return descriptor.dump(2) + "\n";
}

bool QxVenueServerWriter::writeDescriptor(const QxVenueDescription::MapInfo& map, const std::string& bundleFolder,
                                          std::string& error)
{
    return writeTextFile(fs::path(bundleFolder) / mscDescriptorFile, makeDescriptor(map), error);
}

bool QxVenueServerWriter::writeServerTree(const QxVenueDescription::MapInfo& map, const std::string& bundleFolder,
                                          const std::string& serverDir, std::string& error)
{
    // The hash becomes a folder name and part of a file name, so it is checked before anything is
    // created.
    if (!QxVenueDescription::isId(map.mHash)) {
        error = "\"" + map.mHash + "\" is no map hash: letters, digits, '-' and '_' only";
        return false;
    }
    const fs::path folder = fs::path(serverDir) / map.mHash;
    std::error_code failure;
    fs::create_directories(folder, failure);
    // The error code is tested, not the return value, which is also false when the folder already
    // exists.
    if (failure) {
        error = folder.string() + ": cannot be created: " + failure.message();
        return false;
    }
    // A trailing separator would leave the archive's top folder without a name.
    fs::path bundle = fs::absolute(fs::path(bundleFolder), failure).lexically_normal();
    // "/out/venue/" has an empty file name, and its parent path is "/out/venue", whose file name
    // is "venue".
    if (bundle.filename().empty())
        bundle = bundle.parent_path();
    // The descriptor comes last because it names the archive: if archiving fails, an earlier
    // descriptor stays as it was.
    return writeArchive(bundle, folder / makeZipFileName(map), error) &&
           writeTextFile(folder / mscDescriptorFile, makeDescriptor(map), error);
}
