#include "export/command_line_message.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/shortened_text.h"
#include "export/whole_file.h"

namespace brindle {

namespace {

// The length of the printable UTF-8 character that starts at text[at], or 0
// when the byte there starts none: a control character, DEL, a C1 control,
// or a sequence that is cut short, overlong, a surrogate or beyond U+10FFFF.
std::size_t PrintableCharacter(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(at);
    if (lead >= 0x20 && lead < 0x7F) return 1;
    std::size_t length = 0;
    char32_t code = 0, lowest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, lowest = 0xA0;  // 0x80 to 0x9F are the C1 controls
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, lowest = 0x10000;
    } else {
        return 0;
    }
    if (text.size() - at < length) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(at + k) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(at + k) & 0x3F);
    }
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

struct CauseWords {
    int cause;
    const char* words;
};

constexpr CauseWords CauseTable[] = {
    {ENOENT, "no such file or folder"},     {ENOTDIR, "a part of the path is not a folder"},
    {ENAMETOOLONG, "the name is too long"}, {EACCES, "permission denied"},
    {EPERM, "permission denied"},           {EROFS, "the file system is read-only"},
    {ENOSPC, "the disk is full"},           {EDQUOT, "the disk quota is used up"},
    {EFBIG, "the file is too large"},       {EMFILE, "too many files are open"},
    {ENFILE, "too many files are open"},
};

// What stands at name instead of what was wanted, in words ("a folder"), or
// nullptr. A file's name is replaced, a link there with it, so a link is
// never in a file's way; a folder's name is followed to what it names.
const char* InTheWay(const std::string& name, Wanted wanted) {
    struct stat status {};
    if (wanted == Wanted::File) {
        if (lstat(name.c_str(), &status) != 0) return nullptr;
    } else if (stat(name.c_str(), &status) != 0) {
        return lstat(name.c_str(), &status) == 0 && S_ISLNK(status.st_mode) ? "a broken link" : nullptr;
    }
    if (S_ISDIR(status.st_mode)) return wanted == Wanted::File ? "a folder" : nullptr;
    if (S_ISREG(status.st_mode)) return wanted == Wanted::Folder ? "a file" : nullptr;
    if (S_ISFIFO(status.st_mode)) return "a FIFO";
    if (S_ISSOCK(status.st_mode)) return "a socket";
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) return "a device";
    return nullptr;
}

// The first folder along folder's path that is missing or is no folder, in
// words; empty when there is none or it cannot be seen.
std::string FolderTrouble(const std::string& folder) {
    for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        const std::string prefix = folder.substr(0, end);
        if (!prefix.ends_with('/')) {
            struct stat status {};
            if (stat(prefix.c_str(), &status) != 0)
                return errno == ENOENT ? "the folder " + PrintableName(prefix) + " does not exist" : "";
            if (!S_ISDIR(status.st_mode)) return PrintableName(prefix) + " is not a folder";
        }
        if (end == std::string::npos) return "";
    }
}

bool IsReadOnlyFile(const std::string& name) {
    struct stat status {};
    return lstat(name.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

std::string Printable(std::string_view text) {
    std::string shown;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = PrintableCharacter(text, at);
        if (length > 0 && text[at] != '\\') {
            shown.append(text.substr(at, length));
            at += length;
            continue;
        }
        switch (text[at]) {
            case '\\':
                shown += "\\\\";
                break;
            case '\t':
                shown += "\\t";
                break;
            case '\n':
                shown += "\\n";
                break;
            case '\r':
                shown += "\\r";
                break;
            default: {
                char escaped[5];
                std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(text[at]));
                shown += escaped;
            }
        }
        ++at;
    }
    return shown;
}

std::string PrintableQuoted(std::string_view value) { return Printable(QuotedValue(value)); }

std::string PrintableName(std::string_view name) { return Printable(Shortened(name, FileNameWholeMost)); }

std::string CauseInWords(int cause) {
    for (const CauseWords& entry : CauseTable)
        if (entry.cause == cause) return entry.words;
    return std::strerror(cause);
}

std::string DescribeForCommandLine(const FileError& error, Wanted wanted) {
    const std::string& name = error.FileName();
    if (const char* thing = InTheWay(name, wanted))
        return PrintableName(name) + " is " + thing + (wanted == Wanted::File ? ", not a file" : ", not a folder");
    const std::string failed =
        (wanted == Wanted::File ? "cannot write " : "cannot make the folder ") + PrintableName(name) + ": ";
    const int cause = error.Cause();
    if (cause == ENOENT || cause == ENOTDIR) {
        if (const std::string trouble = FolderTrouble(FolderOf(name)); !trouble.empty()) return failed + trouble;
    }
    if ((cause == EACCES || cause == EPERM) && wanted == Wanted::File && IsReadOnlyFile(name))
        return failed + "the file is read-only";
    return failed + CauseInWords(cause);
}

}  // namespace brindle
