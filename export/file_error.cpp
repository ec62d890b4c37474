/*
 * Turns an errno-style cause into the sentence a FileError carries, built once in the constructor
 * so that reading it later does no work.
 */
#include "export/file_error.h"

#include <cerrno>
#include <string_view>
#include <utility>

namespace brindle {

namespace {

struct CauseText {
    int cause;
    std::string_view text;
};

constexpr std::string_view InvalidPath = "%1 contains an invalid path.";
constexpr std::string_view AccessDenied = "Access to %1 was denied.";
constexpr std::string_view DiskFull = "Disk full while accessing %1.";
constexpr std::string_view TooManyOpenFiles = "%1 could not be opened because there are too many open files.";
constexpr std::string_view UnknownError = "An unknown error occurred while accessing %1.";

// A cause not listed, such as EINVAL or EFBIG, gets UnknownError from TextFor.
constexpr CauseText CauseTexts[] = {
    {ENOENT, InvalidPath},      {ENOTDIR, InvalidPath},     {ENAMETOOLONG, InvalidPath}, {EACCES, AccessDenied},
    {EPERM, AccessDenied},      {EROFS, AccessDenied},      {ENOSPC, DiskFull},          {EDQUOT, DiskFull},
    {EMFILE, TooManyOpenFiles}, {ENFILE, TooManyOpenFiles},
};

std::string_view TextFor(int cause) {
    for (const CauseText& entry : CauseTexts) {
        if (entry.cause == cause) return entry.text;
    }
    return UnknownError;
}

// text must hold %1, or at + 2 would wrap round to 1. In AccessDenied at is 10, so the rest starts
// at 12.
std::string ReplacePlaceholder(std::string_view text, const std::string& fileName) {
    const std::size_t at = text.find("%1");
    std::string message(text.substr(0, at));
    message += fileName;
    message += text.substr(at + 2);
    return message;
}

}  // namespace

// message_ is built from the member fileName_, as the parameter has been moved from by then;
// fileName_ must stay declared before message_.
FileError::FileError(int cause, std::string fileName)
    : cause_(cause), fileName_(std::move(fileName)), message_(ReplacePlaceholder(TextFor(cause), fileName_)) {}

}  // namespace brindle
