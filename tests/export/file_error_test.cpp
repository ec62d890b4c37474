/*
 * Builds errors directly from an errno value and a name, without touching the disk, and checks
 * that both come back unchanged and that Message() and what() give the same sentence for the
 * cause.
 */
#include "export/file_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace brindle {
namespace {

TEST(FileError, MessageNamesTheFileInTheTextForItsCause) {
    // Related causes share a sentence; EIO, EISDIR, EINVAL and even 0 get the general one.
    const struct {
        int cause;
        const char* message;
    } cases[] = {
        {ENOENT, "Pics/000.txt contains an invalid path."},
        {ENOTDIR, "Pics/000.txt contains an invalid path."},
        {ENAMETOOLONG, "Pics/000.txt contains an invalid path."},
        {EACCES, "Access to Pics/000.txt was denied."},
        {EPERM, "Access to Pics/000.txt was denied."},
        {EROFS, "Access to Pics/000.txt was denied."},
        {ENOSPC, "Disk full while accessing Pics/000.txt."},
        {EDQUOT, "Disk full while accessing Pics/000.txt."},
        {EMFILE, "Pics/000.txt could not be opened because there are too many open files."},
        {ENFILE, "Pics/000.txt could not be opened because there are too many open files."},
        {EIO, "An unknown error occurred while accessing Pics/000.txt."},
        {EISDIR, "An unknown error occurred while accessing Pics/000.txt."},
        {EINVAL, "An unknown error occurred while accessing Pics/000.txt."},
        {0, "An unknown error occurred while accessing Pics/000.txt."},
    };
    for (const auto& c : cases) {
        const FileError error(c.cause, "Pics/000.txt");
        EXPECT_EQ(error.Message(), c.message) << "errno " << c.cause;
        // what() returns a C string, so the text is compared here, not the pointers.
        EXPECT_STREQ(error.what(), c.message);
        EXPECT_EQ(error.Cause(), c.cause);
        EXPECT_EQ(error.FileName(), "Pics/000.txt");
    }
}

// An empty name leaves "accessing ." with nothing in the gap, and a %1 inside a name stays as it
// is instead of being treated as a placeholder.
TEST(FileError, FileNameIsInsertedVerbatim) {
    EXPECT_EQ(FileError(ENOSPC, "").Message(), "Disk full while accessing .");
    EXPECT_EQ(FileError(EACCES, "a %1 b").Message(), "Access to a %1 b was denied.");
}

}  // namespace
}  // namespace brindle
