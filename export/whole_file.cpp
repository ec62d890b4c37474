#include "export/whole_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "export/file_error.h"

namespace brindle {

namespace {

// The temporary file being written, for RemovePendingTemporary. One file is
// written at a time.
char pendingName[PATH_MAX];
std::atomic<bool> pendingSet{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void SetPending(const std::string& name) {
    pendingSet.store(false);
    if (name.size() >= sizeof pendingName) return;
    std::memcpy(pendingName, name.c_str(), name.size() + 1);
    pendingSet.store(true);
}

void ClearPending() { pendingSet.store(false); }

// The file a chain of symbolic links at path ends in, which need not exist.
// A chain too long to follow is left for the system to report.
std::string FollowLinks(std::string path) {
    for (int hop = 0; hop < 40; ++hop) {
        struct stat status {};
        if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
        std::string target(static_cast<std::size_t>(PATH_MAX), '\0');
        const ssize_t length = readlink(path.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<std::size_t>(length) >= target.size()) return path;
        target.resize(static_cast<std::size_t>(length));
        path = target.front() == '/' ? target : FolderOf(path) + "/" + target;
    }
    return path;
}

// Whether the user has taken write permission away from the file. Root may
// write anything, so for root a file is read-only when nobody may write it.
bool MadeReadOnly(const std::string& path, const struct stat& status) {
    if (geteuid() == 0) return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    return access(path.c_str(), W_OK) != 0 && errno == EACCES;
}

// What is at the name now, if anything; throws when it may not be replaced.
std::optional<struct stat> Existing(const std::string& path, const std::string& fileName) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) {
        if (errno == ENOENT) return std::nullopt;
        throw FileError(errno, fileName);
    }
    if (S_ISLNK(status.st_mode)) return status;
    if (S_ISDIR(status.st_mode)) throw FileError(EISDIR, fileName);
    if (!S_ISREG(status.st_mode)) throw FileError(EINVAL, fileName);
    if (MadeReadOnly(path, status)) throw FileError(EACCES, fileName);
    return status;
}

// A new file in folder with a short name of its own, registered as pending
// before it exists. Returns the descriptor, or -1 with errno set.
int CreateTemporary(const std::string& folder, mode_t mode, std::string& name) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = folder + "/.brindle-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".tmp";
        SetPending(name);
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) return fd;
        ClearPending();
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

// Writes the contents into fd, syncing when asked, and closes it. Returns 0
// or the cause of the failure.
int Fill(int fd, const FileContents& contents, bool sync) {
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        const int cause = errno;
        close(fd);
        return cause;
    }
    // Freed only once the file is closed.
    const std::unique_ptr<char[]> buffer(new (std::nothrow) char[LargeBufferBytes]);
    if (buffer) std::setvbuf(file, buffer.get(), _IOFBF, LargeBufferBytes);
    int cause = contents(file);
    if (cause == 0 && std::fflush(file) != 0) cause = errno;
    if (cause == 0 && sync && fsync(fileno(file)) != 0) cause = errno;
    if (std::fclose(file) != 0 && cause == 0) cause = errno;
    return cause;
}

// The fallback for a document whose folder refuses new files: the regular
// file at path, opened without following a link or blocking on a FIFO.
void WriteInPlace(const std::string& path, const std::string& fileName, const FileContents& contents) {
    const int fd = open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw FileError(errno, fileName);
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        throw FileError(EINVAL, fileName);
    }
    if (ftruncate(fd, 0) != 0) {
        const int cause = errno;
        close(fd);
        throw FileError(cause, fileName);
    }
    if (const int cause = Fill(fd, contents, true); cause != 0) throw FileError(cause, fileName);
}

}  // namespace

std::string FolderOf(const std::string& fileName) {
    const std::size_t slash = fileName.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : fileName.substr(0, slash);
}

void WriteWholeFile(const std::string& fileName, FileKind kind, const FileContents& contents) {
    const bool document = kind == FileKind::Document;
    const std::string path = document ? FollowLinks(fileName) : fileName;
    const std::optional<struct stat> existing = Existing(path, fileName);
    const bool keepMode = document && existing && S_ISREG(existing->st_mode);

    std::string temporary;
    const int fd = CreateTemporary(FolderOf(path), keepMode ? 0600 : 0666, temporary);
    if (fd < 0) {
        const int cause = errno;
        if (keepMode && (cause == EACCES || cause == EPERM)) return WriteInPlace(path, fileName, contents);
        throw FileError(cause, fileName);
    }
    int cause = 0;
    if (keepMode && fchmod(fd, existing->st_mode & 07777) != 0) cause = errno;
    if (cause == 0) {
        cause = Fill(fd, contents, document);
    } else {
        close(fd);
    }
    if (cause == 0 && std::rename(temporary.c_str(), path.c_str()) != 0) cause = errno;
    if (cause != 0) unlink(temporary.c_str());
    ClearPending();
    if (cause != 0) throw FileError(cause, fileName);
}

void RemovePendingTemporary() noexcept {
    if (pendingSet.load()) unlink(pendingName);
}

namespace {
extern "C" void OnStopSignal(int signal) {
    RemovePendingTemporary();
    _exit(128 + signal);
}
}  // namespace

void RemoveTemporaryOnStopSignals() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(signal, &action, nullptr);
    action.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &action, nullptr);
}

void BufferStandardOutput() {
    // Static storage without a destructor: stdout is flushed at exit, after
    // the destructors have run.
    static char buffer[LargeBufferBytes];
    if (isatty(fileno(stdout)) == 0) std::setvbuf(stdout, buffer, _IOFBF, LargeBufferBytes);
}

}  // namespace brindle
