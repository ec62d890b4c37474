#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>

namespace brindle {

// Who a file is written for, which decides what happens to what is already
// at its name.
enum class FileKind {
    // One of the many files of a batch (the catalogue): the name in its
    // folder is replaced, so a link found there is replaced, never followed.
    // A new file gets the permissions any new file gets. Not synced, so a
    // batch keeps its speed.
    Batch,
    // A file the user named ("Save..."): a symbolic link is followed to the
    // file it names, as editors do; an existing file keeps its permission
    // bits; the new contents reach the disk before they replace the old.
    // When the folder refuses a temporary file but the file itself may be
    // written, it is written in place.
    Document,
};

// Fills the open file; returns 0 or the errno-style cause of a failure.
using FileContents = std::function<int(std::FILE* file)>;

// Writes a file whole or not at all: the contents go to a temporary file in
// the same folder, which is renamed over the name only when complete, so no
// name ever holds a partial file. What is at the name is never opened unless
// the in-place fallback of FileKind::Document applies, and then only a
// regular file.
//
// Throws FileError(cause, fileName) and leaves no temporary file and the
// old file untouched when: the name holds something other than a regular
// file or a link (a folder EISDIR, a FIFO or device EINVAL, neither ever
// opened); the file there has been made read-only (EACCES); or creating,
// writing, closing or renaming fails (the system's cause).
void WriteWholeFile(const std::string& fileName, FileKind kind, const FileContents& contents);

// The buffer every file and the programs' standard output are written
// through: stdio's own is a few KiB, and a picture of gigabytes would go
// out in hundreds of thousands of writes.
inline constexpr std::size_t LargeBufferBytes = std::size_t{1} << 20;

// Standard output through a buffer of LargeBufferBytes of the program's
// own, unless it is a terminal (which keeps its lines as they come); before
// anything is written to it.
void BufferStandardOutput();

// The folder fileName is written in, where its temporary file goes: "."
// for a bare name.
std::string FolderOf(const std::string& fileName);

// Removes the temporary file being written, if any. Async-signal-safe: for
// a program's SIGINT and SIGTERM handlers.
void RemovePendingTemporary() noexcept;

// For command-line programs: on SIGINT, SIGTERM, SIGHUP or SIGQUIT the
// temporary file being written goes and the program exits with 128 + the
// signal's number, so an interrupted program leaves only whole files.
// SIGXFSZ is ignored, so a write beyond the file-size limit (ulimit -f)
// fails with EFBIG and is cleaned up as any failed write.
void RemoveTemporaryOnStopSignals();

}  // namespace brindle
