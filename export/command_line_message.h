#pragma once

#include <string>
#include <string_view>

#include "export/file_error.h"

namespace brindle {

// The words of the command-line programs' messages, which follow their
// "PROGRAM: " on standard error. The window has its own texts
// (FileError::Message).

// text as it may be shown on a terminal, one line whatever it holds: tab,
// line feed and carriage return become \t, \n and \r, a backslash \\, and
// every other control character, DEL and every byte that is not part of a
// printable UTF-8 character (C1 controls included) \xNN.
std::string Printable(std::string_view text);

// A user's value quoted in a message: QuotedValue, then Printable, so that
// a long value is shortened and none can break the line.
std::string PrintableQuoted(std::string_view value);

// The longest file name a message shows whole (the system's PATH_MAX):
// any longer cannot be a file's name, and is shortened.
inline constexpr std::size_t FileNameWholeMost = 4096;

// A file or folder name as a message shows it: Shortened beyond
// FileNameWholeMost characters, then Printable.
std::string PrintableName(std::string_view name);

// The cause of a failed file operation in a few plain words ("the disk is
// full"); the system's own text for a rare one.
std::string CauseInWords(int cause);

// What error.FileName() was meant to become.
enum class Wanted { File, Folder };

// What went wrong, the name shown PrintableName. Looks at what is at the name
// and along its folders now, so as to name what is in the way: "x.png is a
// folder, not a file" (or a FIFO, a socket, a device; for a folder, a file,
// a broken link or one of those), "cannot write out/x.png: the folder out does not
// exist", "cannot write x.png: the file is read-only", otherwise "cannot
// write x.png: " (or "cannot make the folder x: ") and CauseInWords.
std::string DescribeForCommandLine(const FileError& error, Wanted wanted = Wanted::File);

}  // namespace brindle
