#pragma once

#include <exception>
#include <string>

namespace brindle {

// A file operation that failed: the errno-style cause and the file name as
// the caller gave it. Message() is the text shown to the user.
class FileError : public std::exception {
public:
    FileError(int cause, std::string fileName);

    int Cause() const noexcept { return cause_; }
    const std::string& FileName() const noexcept { return fileName_; }
    // The text for the cause with the file name in place of %1.
    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    int cause_;
    std::string fileName_;
    std::string message_;
};

}  // namespace brindle
