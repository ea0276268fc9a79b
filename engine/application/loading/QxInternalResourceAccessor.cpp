#include "application/loading/QxInternalResourceAccessor.h"

#include "application/loading/QxInternalFiles.h"
#include "buffers/QxDataBuffer.h"

#include <map>
#include <string_view>

namespace {

using Table = std::map<std::string_view, const internal_files_ns::File*, std::less<>>;

// Built once, on first use (thread-safe), from the compiled-in list; full names are the keys.
const Table& table()
{
    static const Table files = [] {
        Table built;
        unsigned int count = 0;
        const internal_files_ns::File* list = internal_files_ns::getFiles(count);
        for (unsigned int i = 0; i < count; ++i)
            built.emplace(list[i].mName, &list[i]);
        return built;
    }();
    return files;
}

const internal_files_ns::File* find(const std::string& path)
{
    if (!path.starts_with("internal://"))
        return nullptr;
    auto found = table().find(std::string_view(path));
    return found != table().end() ? found->second : nullptr;
}

} // namespace

QxInternalResourceAccessor::QxInternalResourceAccessor()
{
    // The first accessor fills the table, before any load thread asks for one of its own.
    table();
}

int QxInternalResourceAccessor::load(const std::string& path, QxDataBuffer& buffer)
{
    const internal_files_ns::File* file = find(path);
    if (!file)
        return eLoadFailed;
    // Neither owned nor mapped: the buffer never releases them, and nothing writes into loaded resources.
    buffer.setData(const_cast<unsigned char*>(file->mData), file->mLength, false, false);
    return eLoaded;
}

int QxInternalResourceAccessor::load(const std::string& path, int offset, int length, QxDataBuffer& buffer)
{
    if (offset != -1 || length != -1)
        return eLoadFailed;
    return load(path, buffer);
}

bool QxInternalResourceAccessor::exists(const std::string& path)
{
    return find(path) != nullptr;
}
