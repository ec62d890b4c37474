// The command-line programs' words for names and file errors.
#include "export/command_line_message.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "tests/support/temp_folder.h"

namespace brindle {
namespace {

namespace fs = std::filesystem;

// Valid UTF-8 text passes through. Newline, tab and carriage return get short escapes, and a
// backslash is doubled so that it can't be taken for the start of one. Other rejected bytes become
// one \x escape apiece, so a character cut to two bytes gives two escapes. C2 9B is well-formed
// UTF-8 but decodes to a control, and F4 90 80 80 would be U+110000, one past the last code point.
// The NUL case passes its length, 7, because a plain literal would end at "nul".
TEST(PrintableTest, KeepsPrintableCharactersAndEscapesEverythingElse) {
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"out/rule 30.png", "out/rule 30.png"},
        {"a\nb\tc\rd", "a\\nb\\tc\\rd"},
        {"\x1b[31mred\x07", "\\x1b[31mred\\x07"},
        {std::string("nul\0end", 7), "nul\\x00end"},
        {"back\\slash", "back\\\\slash"},
        {"del\x7f", "del\\x7f"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
        {"csi\xc2\x9b", "csi\\xc2\\x9b"},              // a C1 control
        {"latin1 caf\xe9", "latin1 caf\\xe9"},         // not UTF-8
        {"cut \xe2\x82", "cut \\xe2\\x82"},            // a character cut short
        {"overlong \xc0\xaf", "overlong \\xc0\\xaf"},  // '/' in two bytes
        {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
        {"beyond \xf4\x90\x80\x80", "beyond \\xf4\\x90\\x80\\x80"},
    };
    for (const auto& c : cases) EXPECT_EQ(Printable(c.text), c.shown);
}

// A socket bound at path, left behind when the descriptor closes.
void MakeSocket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The strict comparison leaves room for the terminating NUL that strcpy adds. A failed ASSERT
    // returns from this helper only, so the calling test would carry on without the socket.
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, path.c_str());
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // Binding is what creates the entry in the file system; nothing has to listen or connect for
    // the path to be recognised as a socket.
    EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(fd);
}

// Each case is what the writers throw for a name that holds the thing
// named, or for a cause where nothing is in the way.
TEST(DescribeForCommandLineTest, NamesWhatIsInTheWayOrTheCauseInPlainWords) {
    const test::TempFolder folder;
    const auto at = [&](const std::string& name) { return folder.File(name); };
    fs::create_directory(at("folder"));
    ASSERT_EQ(mkfifo(at("fifo").c_str(), 0644), 0);
    MakeSocket(at("socket"));
    test::WriteBytes(at("plain"), "a file");
    test::WriteBytes(at("read-only"), "old");
    chmod(at("read-only").c_str(), 0444);
    // The link's target is not created anywhere in this test, so the link dangles.
    fs::create_symlink(at("nowhere"), at("broken"));
    fs::create_symlink(at("folder"), at("link"));
    // FIFO, socket and device share EINVAL yet get different words, so the kind must come from
    // looking at the path, not from the cause. Likewise EACCES reads "read-only" for the existing
    // 0444 file but "permission denied" for folder/x.png, which does not exist. For
    // missing/deeper/x.png the message names "missing", the outermost absent folder. An overlong
    // path is cut to its first 60 bytes, followed by the size of the whole path, not just of its
    // 5000-letter last part.
    const struct {
        int cause;
        std::string name;
        Wanted wanted;
        std::string message;
    } cases[] = {
        {EISDIR, at("folder"), Wanted::File, at("folder") + " is a folder, not a file"},
        {EINVAL, at("fifo"), Wanted::File, at("fifo") + " is a FIFO, not a file"},
        {EINVAL, at("socket"), Wanted::File, at("socket") + " is a socket, not a file"},
        {EINVAL, "/dev/null", Wanted::File, "/dev/null is a device, not a file"},
        {ENOENT, at("missing/deeper/x.png"), Wanted::File,
         "cannot write " + at("missing/deeper/x.png") + ": the folder " + at("missing") + " does not exist"},
        {ENOTDIR, at("plain/x.png"), Wanted::File,
         "cannot write " + at("plain/x.png") + ": " + at("plain") + " is not a folder"},
        {ENOENT, at("a\nb/x\x1b.png"), Wanted::File,
         "cannot write " + at("a\\nb/x\\x1b.png") + ": the folder " + at("a\\nb") + " does not exist"},
        {EACCES, at("read-only"), Wanted::File, "cannot write " + at("read-only") + ": the file is read-only"},
        {EACCES, at("folder/x.png"), Wanted::File, "cannot write " + at("folder/x.png") + ": permission denied"},
        {EROFS, at("x.png"), Wanted::File, "cannot write " + at("x.png") + ": the file system is read-only"},
        {ENOSPC, at("x.png"), Wanted::File, "cannot write " + at("x.png") + ": the disk is full"},
        {EFBIG, at("x.png"), Wanted::File, "cannot write " + at("x.png") + ": the file is too large"},
        {EMFILE, at("x.png"), Wanted::File, "cannot write " + at("x.png") + ": too many files are open"},
        {EIO, at("x.png"), Wanted::File, "cannot write " + at("x.png") + ": " + std::strerror(EIO)},
        {ENAMETOOLONG, at(std::string(5000, 'n')), Wanted::File,
         "cannot write " + at(std::string(5000, 'n')).substr(0, 60) + "… (" +
             std::to_string(at(std::string(5000, 'n')).size()) + " characters): the name is too long"},
        {ENOTDIR, at("plain"), Wanted::Folder, at("plain") + " is a file, not a folder"},
        {ENOTDIR, at("fifo"), Wanted::Folder, at("fifo") + " is a FIFO, not a folder"},
        {ENOTDIR, "/dev/null", Wanted::Folder, "/dev/null is a device, not a folder"},
        {ENOTDIR, at("broken"), Wanted::Folder, at("broken") + " is a broken link, not a folder"},
        {ENOTDIR, at("plain/out"), Wanted::Folder,
         "cannot make the folder " + at("plain/out") + ": " + at("plain") + " is not a folder"},
        {EACCES, at("link/out"), Wanted::Folder, "cannot make the folder " + at("link/out") + ": permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The error is built by hand, so causes such as a full disk need not be provoked. The
        // wanted kind changes the wording as well: the same FIFO is "not a file" in one case and
        // "not a folder" in another.
        EXPECT_EQ(DescribeForCommandLine(FileError(c.cause, c.name), c.wanted), c.message);
    }
}

}  // namespace
}  // namespace brindle
