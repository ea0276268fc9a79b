#include "mapdata/QxMemoryVfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

// A buffer waiting to be taken by the open of its main database file.
struct spmembuffer_link
{
    char* path;
    spmembuffer* mem;
    spmembuffer_link* next;
};

// The waiting buffers, the most recently handed over first, and the mutex that guards the list.
struct spmemvfs_env
{
    spmembuffer_link* head;
    sqlite3_mutex* mutex;
};

namespace {

// How the file system takes a waiting buffer by name: null when none waits.
struct spmemvfs_loader
{
    void* arg;
    spmembuffer* (*load)(void* arg, const char* name);
};

// SQLite's file object: its base (the method table) comes first, as SQLite requires.
struct spmemvfs_file
{
    sqlite3_file base;
    char* path;
    int flags;
    spmembuffer* mem;
};

// The registration record: the file system SQLite sees, then what it needs; a non-null parent means
// "registered".
struct spmemvfs_t
{
    sqlite3_vfs base;
    spmemvfs_loader loader;
    sqlite3_vfs* parent;
};

spmemvfs_env* gEnvironment = nullptr;

char* copyText(const char* text)
{
    if (!text)
        return nullptr;
    const size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(size));
    if (copy)
        std::memcpy(copy, text, size);
    return copy;
}

void freeBuffer(spmembuffer* mem)
{
    if (!mem)
        return;
    std::free(mem->data);
    std::free(mem);
}

spmemvfs_file* fileOf(sqlite3_file* file)
{
    return reinterpret_cast<spmemvfs_file*>(file);
}

// File methods.

int fileClose(sqlite3_file* file)
{
    spmemvfs_file* memFile = fileOf(file);
    // The main database's buffer stays with its spmemvfs_db record.
    if (!(memFile->flags & SQLITE_OPEN_MAIN_DB))
        freeBuffer(memFile->mem);
    memFile->mem = nullptr;
    std::free(memFile->path);
    memFile->path = nullptr;
    return SQLITE_OK;
}

int fileRead(sqlite3_file* file, void* out, int amount, sqlite3_int64 offset)
{
    const spmembuffer* mem = fileOf(file)->mem;
    if (amount < 0 || offset < 0)
        return SQLITE_IOERR_READ;
    // What lies before the end of the file is copied; the rest, all of it for a read that starts past the
    // end, reads as zero bytes, which SQLite takes for the end of the file.
    const sqlite3_int64 available = std::clamp<sqlite3_int64>(mem->used - offset, 0, amount);
    if (available > 0)
        std::memcpy(out, mem->data + offset, size_t(available));
    if (available == amount)
        return SQLITE_OK;
    std::memset(static_cast<char*>(out) + available, 0, size_t(amount - available));
    return SQLITE_IOERR_SHORT_READ;
}

int fileWrite(sqlite3_file* file, const void* in, int amount, sqlite3_int64 offset)
{
    spmembuffer* mem = fileOf(file)->mem;
    if (amount < 0 || offset < 0)
        return SQLITE_IOERR_WRITE;
    // Far beyond any database the engine reads; also keeps the doubling below from overflowing.
    static constexpr sqlite3_int64 mscLargest = sqlite3_int64(1) << 40;
    if (offset > mscLargest)
        return SQLITE_FULL;
    const sqlite3_int64 end = offset + amount;
    if (end > mem->total) {
        // Geometric growth: journals and temporary files are written in many small pieces.
        const sqlite3_int64 total = 2 * (end + mem->total);
        char* data = static_cast<char*>(std::realloc(mem->data, size_t(total)));
        if (!data)
            return SQLITE_NOMEM;
        // A write past the end leaves a gap; it reads as zeros, as it would in a file.
        std::memset(data + mem->total, 0, size_t(total - mem->total));
        mem->data = data;
        mem->total = total;
    }
    if (amount > 0)
        std::memcpy(mem->data + offset, in, size_t(amount));
    mem->used = std::max<int64_t>(mem->used, end);
    return SQLITE_OK;
}

int fileTruncate(sqlite3_file* file, sqlite3_int64 size)
{
    spmembuffer* mem = fileOf(file)->mem;
    // Only shrinks; the allocation keeps its capacity, and what was cut off is zeroed so that a later
    // write past the new end does not bring it back.
    if (size >= 0 && size < mem->used) {
        std::memset(mem->data + size, 0, size_t(mem->used - size));
        mem->used = size;
    }
    return SQLITE_OK;
}

int fileSync(sqlite3_file*, int)
{
    return SQLITE_OK;
}

int fileSize(sqlite3_file* file, sqlite3_int64* size)
{
    *size = fileOf(file)->mem->used;
    return SQLITE_OK;
}

int fileLock(sqlite3_file*, int)
{
    return SQLITE_OK;
}

int fileCheckReservedLock(sqlite3_file*, int* reserved)
{
    *reserved = 0;
    return SQLITE_OK;
}

// No control operation is known here. Answering SQLITE_OK would claim them all, the pragma hook included,
// and every PRAGMA on these databases would then silently return nothing.
int fileControl(sqlite3_file*, int, void*)
{
    return SQLITE_NOTFOUND;
}

int fileSectorSize(sqlite3_file*)
{
    return 0;
}

int fileDeviceCharacteristics(sqlite3_file*)
{
    return 0;
}

const sqlite3_io_methods gFileMethods = {
    1,
    fileClose,
    fileRead,
    fileWrite,
    fileTruncate,
    fileSync,
    fileSize,
    fileLock,
    fileLock,
    fileCheckReservedLock,
    fileControl,
    fileSectorSize,
    fileDeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// File-system methods.

spmemvfs_t gFileSystem{};

int vfsOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    spmemvfs_file* memFile = fileOf(file);
    std::memset(memFile, 0, sizeof(*memFile));
    const bool mainDatabase = flags & SQLITE_OPEN_MAIN_DB;
    int result = SQLITE_OK;
    if (mainDatabase) {
        if (name && gFileSystem.loader.load)
            memFile->mem = gFileSystem.loader.load(gFileSystem.loader.arg, name);
        if (!memFile->mem)
            result = SQLITE_ERROR;
    } else {
        memFile->mem = static_cast<spmembuffer*>(std::calloc(1, sizeof(spmembuffer)));
        if (!memFile->mem)
            result = SQLITE_NOMEM;
    }
    if (result == SQLITE_OK && name) {
        memFile->path = copyText(name);
        if (!memFile->path)
            result = SQLITE_NOMEM;
    }
    if (result != SQLITE_OK) {
        // A failed open leaves no method table, so SQLite never closes this file: release it here. A main
        // database buffer taken above stays with its spmemvfs_db record.
        if (!mainDatabase)
            freeBuffer(memFile->mem);
        std::free(memFile->path);
        std::memset(memFile, 0, sizeof(*memFile));
        return result;
    }
    memFile->flags = flags;
    memFile->base.pMethods = &gFileMethods;
    // SQLite learns from these whether the file is read-only: left unset, a read-only connection would
    // write into an image that is not its own.
    if (outFlags)
        *outFlags = flags;
    return SQLITE_OK;
}

int vfsDelete(sqlite3_vfs*, const char*, int)
{
    return SQLITE_OK;
}

int vfsAccess(sqlite3_vfs*, const char*, int, int* result)
{
    *result = 0;
    return SQLITE_OK;
}

int vfsFullPathname(sqlite3_vfs*, const char* name, int size, char* out)
{
    if (size <= 0)
        return SQLITE_CANTOPEN;
    std::strncpy(out, name, size_t(size));
    out[size - 1] = '\0';
    return SQLITE_OK;
}

void* vfsDlOpen(sqlite3_vfs*, const char*)
{
    return nullptr;
}

void vfsDlError(sqlite3_vfs*, int, char*) {}

void (*vfsDlSym(sqlite3_vfs*, void*, const char*))()
{
    return nullptr;
}

void vfsDlClose(sqlite3_vfs*, void*) {}

int vfsRandomness(sqlite3_vfs*, int, char*)
{
    return 0;
}

int vfsSleep(sqlite3_vfs*, int)
{
    return 0;
}

int vfsCurrentTime(sqlite3_vfs*, double* now)
{
    sqlite3_vfs* parent = gFileSystem.parent;
    if (parent && parent->xCurrentTime)
        return parent->xCurrentTime(parent, now);
    *now = 2440587.5; // the Unix epoch as a Julian day
    return SQLITE_OK;
}

int vfsGetLastError(sqlite3_vfs*, int, char*)
{
    return 0;
}

// Unlinks and returns the first waiting link (the most recently added first) whose path equals `path`;
// null when none. The caller holds the environment's mutex.
spmembuffer_link* spmembuffer_link_remove(spmemvfs_env* env, const char* path)
{
    for (spmembuffer_link** link = &env->head; *link; link = &(*link)->next) {
        if (std::strcmp((*link)->path, path) == 0) {
            spmembuffer_link* found = *link;
            *link = found->next;
            found->next = nullptr;
            return found;
        }
    }
    return nullptr;
}

// Frees the link with its path copy, its buffer record and the bytes.
void spmembuffer_link_free(spmembuffer_link* link)
{
    if (!link)
        return;
    std::free(link->path);
    freeBuffer(link->mem);
    std::free(link);
}

// The environment's loader: takes the most recent waiting buffer of the name.
spmembuffer* takeWaitingBuffer(void* arg, const char* name)
{
    auto* env = static_cast<spmemvfs_env*>(arg);
    sqlite3_mutex_enter(env->mutex);
    spmembuffer_link* link = spmembuffer_link_remove(env, name);
    sqlite3_mutex_leave(env->mutex);
    if (!link)
        return nullptr;
    spmembuffer* mem = link->mem;
    std::free(link->path);
    std::free(link);
    return mem;
}

// Withdraws the link of exactly this buffer when it is still waiting (the open failed before SQLite took
// it); the buffer itself is not freed. Whether it was found.
bool withdrawWaitingBuffer(spmemvfs_env* env, const spmembuffer* mem)
{
    sqlite3_mutex_enter(env->mutex);
    spmembuffer_link* found = nullptr;
    for (spmembuffer_link** link = &env->head; *link; link = &(*link)->next) {
        if ((*link)->mem == mem) {
            found = *link;
            *link = found->next;
            break;
        }
    }
    sqlite3_mutex_leave(env->mutex);
    if (found) {
        std::free(found->path);
        std::free(found);
    }
    return found != nullptr;
}

int spmemvfs_init(const spmemvfs_loader& loader)
{
    if (gFileSystem.parent)
        return SQLITE_OK;
    sqlite3_vfs* parent = sqlite3_vfs_find(nullptr);
    if (!parent)
        return SQLITE_ERROR;
    gFileSystem.base = sqlite3_vfs{};
    gFileSystem.base.iVersion = 1;
    gFileSystem.base.szOsFile = sizeof(spmemvfs_file);
    gFileSystem.base.mxPathname = parent->mxPathname;
    gFileSystem.base.zName = "spmemvfs";
    gFileSystem.base.xOpen = vfsOpen;
    gFileSystem.base.xDelete = vfsDelete;
    gFileSystem.base.xAccess = vfsAccess;
    gFileSystem.base.xFullPathname = vfsFullPathname;
    gFileSystem.base.xDlOpen = vfsDlOpen;
    gFileSystem.base.xDlError = vfsDlError;
    gFileSystem.base.xDlSym = vfsDlSym;
    gFileSystem.base.xDlClose = vfsDlClose;
    gFileSystem.base.xRandomness = vfsRandomness;
    gFileSystem.base.xSleep = vfsSleep;
    gFileSystem.base.xCurrentTime = vfsCurrentTime;
    gFileSystem.base.xGetLastError = vfsGetLastError;
    gFileSystem.loader = loader;
    gFileSystem.parent = parent;
    const int result = sqlite3_vfs_register(&gFileSystem.base, 0);
    if (result != SQLITE_OK)
        gFileSystem.parent = nullptr;
    return result;
}

} // namespace

int spmemvfs_env_init()
{
    if (gEnvironment)
        return SQLITE_OK;
    int result = sqlite3_initialize();
    if (result != SQLITE_OK)
        return result;
    gEnvironment = static_cast<spmemvfs_env*>(std::calloc(1, sizeof(spmemvfs_env)));
    if (!gEnvironment)
        return SQLITE_NOMEM;
    gEnvironment->mutex = sqlite3_mutex_alloc(SQLITE_MUTEX_FAST);
    result = spmemvfs_init(spmemvfs_loader{gEnvironment, takeWaitingBuffer});
    if (result != SQLITE_OK) {
        sqlite3_mutex_free(gEnvironment->mutex);
        std::free(gEnvironment);
        gEnvironment = nullptr;
    }
    return result;
}

void spmemvfs_env_fini()
{
    if (!gEnvironment)
        return;
    sqlite3_vfs_unregister(&gFileSystem.base);
    gFileSystem.parent = nullptr;
    gFileSystem.loader = spmemvfs_loader{};
    sqlite3_mutex_free(gEnvironment->mutex);
    while (spmembuffer_link* link = gEnvironment->head) {
        gEnvironment->head = link->next;
        spmembuffer_link_free(link);
    }
    std::free(gEnvironment);
    gEnvironment = nullptr;
}

int spmemvfs_open_db(spmemvfs_db* db, const char* path, int flags, spmembuffer* mem)
{
    db->handle = nullptr;
    db->mem = mem;
    if (!gEnvironment || !mem || !path)
        return SQLITE_ERROR;
    auto* link = static_cast<spmembuffer_link*>(std::calloc(1, sizeof(spmembuffer_link)));
    char* pathCopy = copyText(path);
    if (!link || !pathCopy) {
        std::free(link);
        std::free(pathCopy);
        return SQLITE_NOMEM;
    }
    link->path = pathCopy;
    link->mem = mem;
    sqlite3_mutex_enter(gEnvironment->mutex);
    link->next = gEnvironment->head;
    gEnvironment->head = link;
    sqlite3_mutex_leave(gEnvironment->mutex);

    const int result = sqlite3_open_v2(path, &db->handle, flags, gFileSystem.base.zName);
    // Whether SQLite took the buffer or not, it stays with the record: a failed open withdraws its waiting
    // link, and the caller's close then releases the buffer and whatever connection SQLite made.
    if (result != SQLITE_OK)
        withdrawWaitingBuffer(gEnvironment, mem);
    return result;
}

int spmemvfs_close_db(spmemvfs_db* db)
{
    if (!db)
        return 0;
    int result = 0;
    if (db->handle) {
        result = sqlite3_close(db->handle);
        db->handle = nullptr;
        // A connection that did not close (statements still alive) may still read the buffer: it is
        // leaked rather than freed under it.
        if (result != SQLITE_OK) {
            db->mem = nullptr;
            return result;
        }
    }
    freeBuffer(db->mem);
    db->mem = nullptr;
    return result;
}
