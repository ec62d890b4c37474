// Files written whole, whatever a hostile folder holds at the name.
#include "export/whole_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "export/file_error.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_folder.h"

namespace brindle {
namespace {

namespace fs = std::filesystem;

// The lambda holds its own copy of the text, so it may outlive the argument. It returns 0 for
// success or an errno value; a short fwrite counts as failure. A small text may fit the stream's
// buffer, in which case a full disk or a size limit shows only when the stream is flushed.
FileContents Text(const std::string& text) {
    return
        [text](std::FILE* file) { return std::fwrite(text.data(), 1, text.size(), file) == text.size() ? 0 : errno; };
}

// stat follows links, so for a link this is the target's mode. The mask drops the file type and
// keeps the permission, set-id and sticky bits.
mode_t ModeOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// The message of the FileError that writing "new" to fileName throws, or
// "no error".
std::string FailureOf(const std::string& fileName, FileKind kind) {
    try {
        WriteWholeFile(fileName, kind, Text("new"));
    } catch (const FileError& error) {
        return error.Message();
    }
    return "no error";
}

class WholeFileTest : public ::testing::Test {
protected:
    std::string At(const std::string& name) const { return folder.File(name); }
    test::TempFolder folder;
    test::TempFolder elsewhere;  // a folder the writes must never reach
};

TEST_F(WholeFileTest, ReplacesLinksInABatchWithoutTouchingWhatTheyName) {
    const std::string outside = elsewhere.File("precious");
    // The hard link shares this file's inode, so writing in place through it would change these
    // bytes just as writing through the symbolic link would.
    test::WriteBytes(outside, "precious");
    fs::create_symlink(outside, At("symlink.txt"));
    fs::create_hard_link(outside, At("hardlink.txt"));
    fs::create_symlink(elsewhere.File("missing"), At("dangling.txt"));
    for (const char* name : {"symlink.txt", "hardlink.txt", "dangling.txt"}) {
        WriteWholeFile(At(name), FileKind::Batch, Text("new"));
        // symlink_status does not follow links: a name that is still a link fails here even if its
        // target is a regular file.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(At(name)))) << name;
        EXPECT_EQ(test::ReadBytes(At(name)), "new") << name;
    }
    EXPECT_EQ(test::ReadBytes(outside), "precious");
    // A write that followed the dangling link would have created "missing" here.
    EXPECT_EQ(elsewhere.Names(), std::vector<std::string>{"precious"});
}

// What may not be replaced is reported, never opened, and stays as it was.
TEST_F(WholeFileTest, RefusesFoldersFifosDevicesAndReadOnlyFiles) {
    fs::create_directory(At("folder"));
    // Nobody reads this fifo, so a plain open for writing would block and hang the test instead of
    // failing it.
    ASSERT_EQ(mkfifo(At("fifo").c_str(), 0644), 0);
    test::WriteBytes(At("read-only"), "old");
    chmod(At("read-only").c_str(), 0444);
    const struct {
        std::string fileName;
        std::string message;
    } cases[] = {
        {At("folder"), "An unknown error occurred while accessing " + At("folder") + "."},
        {At("fifo"), "An unknown error occurred while accessing " + At("fifo") + "."},
        {"/dev/null", "An unknown error occurred while accessing /dev/null."},
        {At("read-only"), "Access to " + At("read-only") + " was denied."},
        {At("missing/file"), At("missing/file") + " contains an invalid path."},
    };
    for (const auto& c : cases) {
        for (FileKind kind : {FileKind::Batch, FileKind::Document}) {
            EXPECT_EQ(FailureOf(c.fileName, kind), c.message);
        }
    }
    // The failed writes left no temporary behind, and "missing" was not created to make room for
    // its file.
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"fifo", "folder", "read-only"}));
    EXPECT_EQ(test::ReadBytes(At("read-only")), "old");
}

TEST_F(WholeFileTest, AFailedWriteLeavesTheOldFileAndNoTemporary) {
    test::WriteBytes(At("file"), "old");
    {
        // Three bytes of "new" already exceed the limit of 2. The 100000 bytes below are meant to
        // outgrow the stream's buffer, so that writing fails before the final flush. The block
        // ends the limit before the old file is checked.
        const test::FileSizeLimit limit(2);
        EXPECT_EQ(FailureOf(At("file"), FileKind::Batch),
                  "An unknown error occurred while accessing " + At("file") + ".");
        const std::string big(100000, 'x');
        EXPECT_THROW(WriteWholeFile(At("file"), FileKind::Document, Text(big)), FileError);
    }
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"file"});
    EXPECT_EQ(test::ReadBytes(At("file")), "old");
}

TEST_F(WholeFileTest, BatchFilesGetNewFilePermissionsDocumentsKeepTheirs) {
    for (const char* name : {"batch", "document"}) {
        test::WriteBytes(At(name), "old");
        // 0640 differs from what a new file gets under the common mask 022, which is 0666 & ~022 =
        // 0644, so the kept and the fresh permissions can be told apart.
        chmod(At(name).c_str(), 0640);
    }
    WriteWholeFile(At("batch"), FileKind::Batch, Text("new"));
    WriteWholeFile(At("document"), FileKind::Document, Text("new"));
    // The mask can be read only by setting it, so it is set to some value and put back at once.
    const mode_t mask = umask(022);
    umask(mask);
    EXPECT_EQ(ModeOf(At("batch")), 0666 & ~mask);
    EXPECT_EQ(ModeOf(At("document")), 0640u);
    EXPECT_EQ(test::ReadBytes(At("document")), "new");
}

TEST_F(WholeFileTest, DocumentsAreWrittenThroughLinksToTheirTarget) {
    test::WriteBytes(elsewhere.File("target"), "old");
    chmod(elsewhere.File("target").c_str(), 0600);
    fs::create_symlink(elsewhere.File("target"), At("link"));
    // A relative target is resolved from the folder that holds the link, not from the working
    // directory, so this chain mixes a relative and an absolute step.
    fs::create_symlink("link", At("link-to-link"));
    fs::create_symlink(elsewhere.File("new"), At("dangling"));
    WriteWholeFile(At("link-to-link"), FileKind::Document, Text("new"));
    WriteWholeFile(At("dangling"), FileKind::Document, Text("made"));

    EXPECT_TRUE(fs::is_symlink(At("link")));
    EXPECT_TRUE(fs::is_symlink(At("link-to-link")));
    EXPECT_EQ(test::ReadBytes(elsewhere.File("target")), "new");
    EXPECT_EQ(ModeOf(elsewhere.File("target")), 0600u);
    EXPECT_EQ(test::ReadBytes(elsewhere.File("new")), "made");
    // No temporary stays beside the links, and none of them was replaced by a file.
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"dangling", "link", "link-to-link"}));
}

// A folder the user may not add files to: a document that may be written is
// written in place; a batch file fails. Root may add files anywhere, so the
// case runs as an unprivileged user in a child process.
TEST_F(WholeFileTest, DocumentInAFolderThatRefusesNewFilesIsWrittenInPlace) {
    test::WriteBytes(At("document"), "old");
    test::WriteBytes(At("batch"), "old");
    chmod(At("document").c_str(), 0666);
    chmod(At("batch").c_str(), 0666);
    // Without write permission on the folder no name can be added, renamed or removed, while the
    // two files with mode 0666 can still be opened for writing.
    chmod(folder.Path().c_str(), 0555);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first, since a process that has given up root may no longer change it.
        // Exit code 10 cannot be mistaken for a sum of the failure values below, which reaches 5
        // at most.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(10);
        // Each outcome adds its own value, so the exit code tells them apart: 1 the document was
        // refused, 2 the batch file was written, 4 it failed for a reason other than EACCES.
        int failures = 0;
        try {
            WriteWholeFile(At("document"), FileKind::Document, Text("new"));
        } catch (const FileError&) {
            failures += 1;
        }
        try {
            WriteWholeFile(At("batch"), FileKind::Batch, Text("new"));
            failures += 2;
        } catch (const FileError& error) {
            if (error.Cause() != EACCES) failures += 4;
        }
        // _exit skips exit handlers and leaves the stream buffers inherited from the parent
        // unflushed, so the child does not repeat the parent's output or cleanup.
        _exit(failures);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Restored before the first assertion that can leave the test, so that the folder's contents
    // can be removed again.
    chmod(folder.Path().c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(test::ReadBytes(At("document")), "new");
    EXPECT_EQ(test::ReadBytes(At("batch")), "old");
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"batch", "document"}));
}

TEST_F(WholeFileTest, PendingTemporaryCanBeRemovedMidWrite) {
    test::WriteBytes(At("file"), "old");
    std::vector<std::string> namesDuringWrite;
    std::vector<std::string> namesAfterRemoval;
    EXPECT_THROW(WriteWholeFile(At("file"), FileKind::Batch,
                                [&](std::FILE* file) {
                                    std::fputs("part", file);
                                    namesDuringWrite = folder.Names();
                                    // Called while the stream is still open. The callback then
                                    // returns 0, so the write goes on as if it had succeeded and
                                    // fails only when the temporary is to take the file's name.
                                    RemovePendingTemporary();
                                    namesAfterRemoval = folder.Names();
                                    return 0;
                                }),
                 FileError);  // the rename finds its file gone
    EXPECT_EQ(namesDuringWrite.size(), 2u);
    EXPECT_EQ(namesAfterRemoval, std::vector<std::string>{"file"});
    EXPECT_EQ(test::ReadBytes(At("file")), "old");
    RemovePendingTemporary();  // nothing pending: nothing happens
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"file"});
}

}  // namespace
}  // namespace brindle
