#pragma once
// Whole-file reads and the one safe way to replace a file.

#include <sys/types.h>

#include <string>

#include "base/result.h"

namespace pv::files {

// Reads a whole file. A file that does not exist fails with code "notfound";
// any other failure (no permission, an I/O error) with code "io".
Result<std::string> readFile(const std::string& path);

// Replaces path with data so that a power cut leaves either the old or the new
// file: write path + ".tmp", flush it to disk, rename it over path, then flush
// the folder so the rename itself is on disk. mode is applied to the new file.
Status atomicWrite(const std::string& path, std::string_view data, mode_t mode = 0644);

// Flushes a folder's entry table to disk (after a rename or create in it).
Status syncDir(const std::string& dir);

// Creates a folder and its parents; an existing folder is fine.
Status makeDirs(const std::string& dir, mode_t mode = 0755);

bool exists(const std::string& path);

}  // namespace pv::files
