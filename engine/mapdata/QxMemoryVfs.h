#pragma once

#include <cstdint>

// An SQLite file system, registered under the name "spmemvfs" (never as the default), whose files live in
// memory: the map database arrives as a whole image in memory and is queried in place, never written to
// disk. A database is opened on a buffer by handing the buffer over under a database name; when SQLite opens
// the main database file of that name, the file system takes the waiting buffer (the most recently handed
// over of that name first). Journals and temporary files get fresh, empty buffers that die with their file.
// Files take no locks: a file's buffer is used only by its own connection.
//
// Results are SQLite result codes; nothing is logged. Registration and release run on the main thread,
// before and after any use (the engine's start-up and shut-down do it); opens may come from any thread.

struct sqlite3;

// The bytes of one file. `data` is null for an empty file; `used` (the file size) never exceeds `total`
// (the capacity). The bytes beyond `used` up to `total` are zero after growth.
struct spmembuffer
{
    char* data;
    int64_t used;
    int64_t total;
};

// A database opened on a buffer. After spmemvfs_open_db, whatever its result, the record owns the buffer
// record and its bytes (and the connection, when SQLite made one); spmemvfs_close_db releases them. A caller
// whose bytes belong to someone else detaches them (data null, used and total 0) before that.
struct spmemvfs_db
{
    sqlite3* handle;
    spmembuffer* mem;
};

// Creates the global environment and registers the file system; once only (a second call returns 0 and does
// nothing). The result of the registration.
int spmemvfs_env_init();
// Unregisters the file system and frees the environment with every buffer still waiting; a later
// spmemvfs_env_init registers again. Nothing happens when there is no environment.
void spmemvfs_env_fini();

// Opens a database on `mem` (allocated with the C allocator, like its bytes) under the database name
// `path`, with the SQLite open flags. The file system must be registered (SQLITE_ERROR otherwise). The
// record is cleared first; see spmemvfs_db for who owns what afterwards.
int spmemvfs_open_db(spmemvfs_db* db, const char* path, int flags, spmembuffer* mem);
// Closes the record's connection and frees its buffer record and bytes, leaving the record empty. 0 for a
// null record or one without a connection, else the close's result.
int spmemvfs_close_db(spmemvfs_db* db);
