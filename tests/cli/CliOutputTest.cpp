// What barcode-render -o does with each kind of name, run as a user would run it. Device
// nodes are private ones made in a scratch folder; nothing here touches the system's
// /dev.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/ChildProcess.h"
#include "fixtures/Decoders.h"
#include "fixtures/ToolFiles.h"

namespace barcode::testing {
namespace {

namespace fs = std::filesystem;

// The width is 3 pixels for each of 113 modules: 95 of the symbol and 9 of quiet zone on either
// side.
constexpr PngHeader upcAHeader{339, 228};  // the default size of a UPC-A symbol, quiet zones included

// lstat looks at the name itself, so a symbolic link is reported as a link and not as its target.
// EXPECT is used because ASSERT cannot return from a function with a value; after a failure the
// caller gets a zeroed status.
struct stat statusOf(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status;
}

// The temporary stream is flushed and closed at the end of the statement, so the bytes are in the
// file before the tool starts. Existing content is truncated.
void writeText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Reads a pipe or FIFO to its end on a thread of its own, so that the writer never
// waits; open gives the descriptor, on that thread since opening a FIFO waits too.
class Reader {
public:
    // Takes over the descriptor that open returns and closes it after the last read. read gives 0
    // once no process holds the writing side open, so a test that made the pipe has to close its
    // own write end or the thread would wait for ever. A failed open ends the loop at once with no
    // bytes.
    explicit Reader(std::function<int()> open) : thread_([this, open = std::move(open)] {
        const int fd = open();
        std::array<char, 65536> buffer{};
        ssize_t got = 0;
        while ((got = ::read(fd, buffer.data(), buffer.size())) > 0) {
            bytes_.append(buffer.data(), static_cast<std::size_t>(got));
        }
        ::close(fd);
    }) {}

    // Joining first is what makes bytes_ readable without a lock, since the thread is its only
    // writer. Call it once: a second join on the same thread would throw.
    std::string finish() {
        thread_.join();
        return bytes_;
    }

private:
    // Declared before thread_ because members are built in this order and the thread may append to
    // it as soon as it starts.
    std::string bytes_;
    std::thread thread_;
};

// Plain numbers without ownership: a Reader closes the read end, the test closes the write end.
struct Pipe {
    int readEnd = -1;
    int writeEnd = -1;
};

// Close-on-exec keeps both ends out of the tool. A copy made with dup2 does not inherit the flag,
// so just the descriptor a test sets up deliberately reaches it.
Pipe makePipe() {
    std::array<int, 2> fds{};
    EXPECT_EQ(::pipe2(fds.data(), O_CLOEXEC), 0);
    return {fds[0], fds[1]};
}

class CliOutputTest : public ::testing::Test {
protected:
    // prepare rearranges the child's descriptors before the tool runs, for instance to put a pipe
    // on standard output, and leaves those of the test process alone.
    static ChildExit runTool(const std::vector<std::string>& arguments, const ChildProcess::Prepare& prepare = {}) {
        ChildProcess child(toolCommand(arguments), prepare);
        return child.wait();
    }

    // A UPC-A symbol of the default size to output.
    static ChildExit draw(const fs::path& output, std::vector<std::string> extra = {},
                          const ChildProcess::Prepare& prepare = {}) {
        // Eleven digits without the check digit. Extra options go last, after the output name.
        std::vector<std::string> arguments = {"-s", "upca", "-t", "12345678901", "-o", output.string()};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return runTool(arguments, prepare);
    }

    // On Linux, major 1 holds the memory devices: minor 3 is the null device, which takes all
    // output, and minor 7 the full one, where each write fails with ENOSPC. Making such nodes
    // needs privileges.
    void makeDeviceNode(const fs::path& path, unsigned minor) {
        if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minor)) != 0) {
            GTEST_SKIP() << "mknod is not permitted here: " << std::strerror(errno);
        }
    }

    ScratchDirectory folder_;
};

TEST_F(CliOutputTest, DeviceNodesAreWrittenInPlaceAndStayDevices) {
    makeDeviceNode(folder_ / "mynull", 3);
    makeDeviceNode(folder_ / "myfull", 7);

    const ChildExit intoNull = draw(folder_ / "mynull");
    EXPECT_TRUE(intoNull.exitedWith(0)) << intoNull.describe();
    const ChildExit intoFull = draw(folder_ / "myfull");
    EXPECT_TRUE(intoFull.exitedWith(1)) << intoFull.describe();
    EXPECT_NE(intoFull.err.find("No space left on device"), std::string::npos) << intoFull.err;

    // Replacing a name by rename would leave a regular file here, so both the type and the device
    // number are compared, after the successful write and after the failed one.
    for (const auto& [name, minor] : {std::pair{"mynull", 3u}, std::pair{"myfull", 7u}}) {
        SCOPED_TRACE(name);
        const struct stat status = statusOf(folder_ / name);
        EXPECT_TRUE(S_ISCHR(status.st_mode)) << "the node is still a device, not a file put in its place";
        EXPECT_EQ(status.st_rdev, makedev(1, minor));
    }
    // The exact listing also rules out a temporary file left beside the nodes.
    EXPECT_EQ(entriesOf(folder_.path()), (std::set<std::string>{"mynull", "myfull"}));
}

TEST_F(CliOutputTest, FifoReaderGetsTheImageAndTheFifoStays) {
    const fs::path fifo = folder_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // Has to start before the tool: opening a FIFO for reading and opening it for writing each
    // wait for the other side.
    Reader reader([&fifo] { return ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC); });
    const ChildExit run = draw(fifo);
    EXPECT_TRUE(run.exitedWith(0)) << run.describe();
    const auto png = decodePng(reader.finish());
    ASSERT_TRUE(png);
    EXPECT_EQ((PngHeader{png->width, png->height}), upcAHeader);
    EXPECT_TRUE(S_ISFIFO(statusOf(fifo).st_mode));
    EXPECT_EQ(entriesOf(folder_.path()), std::set<std::string>{"fifo"});
}

TEST_F(CliOutputTest, SymbolicLinksStayLinksAndTheirFinalTargetIsReplaced) {
    // Two routes are set up: link.png leads over sub/middle to an existing file, and dangling.png
    // to a name in sub that does not exist yet. The first has to be replaced at its end, the
    // second created there, with all three links left as they were.
    fs::create_directory(folder_ / "sub");
    writeText(folder_ / "sub" / "target.png", "old");
    ::chmod((folder_ / "sub" / "target.png").c_str(), 0640);
    // Relative at each step: the first link's target is read from its folder, the
    // second's from the folder the first led to.
    fs::create_symlink("sub/middle", folder_ / "link.png");
    fs::create_symlink("target.png", folder_ / "sub" / "middle");
    fs::create_symlink("sub/made.png", folder_ / "dangling.png");

    const ChildExit throughChain = draw(folder_ / "link.png");
    EXPECT_TRUE(throughChain.exitedWith(0)) << throughChain.describe();
    const ChildExit throughDangling = draw(folder_ / "dangling.png");
    EXPECT_TRUE(throughDangling.exitedWith(0)) << throughDangling.describe();

    EXPECT_EQ(fs::read_symlink(folder_ / "link.png"), "sub/middle");
    EXPECT_EQ(fs::read_symlink(folder_ / "sub" / "middle"), "target.png");
    EXPECT_EQ(fs::read_symlink(folder_ / "dangling.png"), "sub/made.png");
    EXPECT_EQ(readPngHeader(folder_ / "sub" / "target.png"), upcAHeader);
    EXPECT_EQ(readPngHeader(folder_ / "sub" / "made.png"), upcAHeader);
    EXPECT_EQ(statusOf(folder_ / "sub" / "target.png").st_mode & 07777, 0640u) << "permission bits kept";
    EXPECT_EQ(entriesOf(folder_.path()), (std::set<std::string>{"dangling.png", "link.png", "sub"}));
    // The finished file has to appear beside the final target, and no temporary file may remain
    // there either.
    EXPECT_EQ(entriesOf(folder_ / "sub"), (std::set<std::string>{"made.png", "middle", "target.png"}));
}

TEST_F(CliOutputTest, ReplacedFileKeepsItsModeAndOwner) {
    const fs::path file = folder_ / "owned.png";
    writeText(file, "old");
    // An unusual mode, which a newly created file would hardly get from a default and the umask,
    // so finding it afterwards means it was carried over.
    ASSERT_EQ(::chmod(file.c_str(), 0604), 0);
    const bool root = ::geteuid() == 0;
    // Giving a file to another user needs root, so ownership is checked under root alone. The
    // number need not belong to an existing account.
    constexpr uid_t otherUser = 4242;
    if (root) {
        ASSERT_EQ(::chown(file.c_str(), otherUser, otherUser), 0);
    }
    const ino_t before = statusOf(file).st_ino;

    const ChildExit run = draw(file);
    ASSERT_TRUE(run.exitedWith(0)) << run.describe();
    const struct stat after = statusOf(file);
    // The old file still exists while its replacement is written, so the two cannot share an inode
    // number.
    EXPECT_NE(after.st_ino, before) << "replaced in one rename, not rewritten";
    EXPECT_EQ(after.st_mode & 07777, 0604u);
    if (root) {
        EXPECT_EQ(after.st_uid, otherUser);
        EXPECT_EQ(after.st_gid, otherUser);
    }
    EXPECT_EQ(readPngHeader(file), upcAHeader);
}

// A rename would give a.png a new inode and leave b.png with the old text. A file with more than
// one name therefore has to be rewritten in place, which also means cutting off whatever the old
// content had beyond the new end.
TEST_F(CliOutputTest, HardLinkedFileIsRewrittenSoEveryNameShowsTheImage) {
    writeText(folder_ / "a.png", "old content that is longer than nothing");
    fs::create_hard_link(folder_ / "a.png", folder_ / "b.png");

    const ChildExit run = draw(folder_ / "a.png");
    ASSERT_TRUE(run.exitedWith(0)) << run.describe();
    EXPECT_EQ(statusOf(folder_ / "a.png").st_ino, statusOf(folder_ / "b.png").st_ino) << "the link is not broken";
    EXPECT_EQ(readPngHeader(folder_ / "b.png"), upcAHeader);
    EXPECT_TRUE(readPng(folder_ / "b.png")) << "no old bytes after the image";
    EXPECT_EQ(entriesOf(folder_.path()), (std::set<std::string>{"a.png", "b.png"}));
}

// Root may write to a file of mode 0444, so the refusal has to come from looking at the permission
// bits and not from a failed open. That way the test gives the same answer for root and for
// ordinary users.
TEST_F(CliOutputTest, FileNobodyMayWriteIsKeptUnlessForced) {
    const fs::path file = folder_ / "kept.png";
    writeText(file, "mine");
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);

    const ChildExit refused = draw(file);
    EXPECT_TRUE(refused.exitedWith(1)) << refused.describe();
    EXPECT_NE(refused.err.find("read-only"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("--force"), std::string::npos) << refused.err;
    EXPECT_EQ(fileBytes(file), "mine");

    // --force replaces the content but does not loosen the mode, so a later run without it would
    // be refused again.
    const ChildExit forced = draw(file, {"--force"});
    ASSERT_TRUE(forced.exitedWith(0)) << forced.describe();
    EXPECT_EQ(readPngHeader(file), upcAHeader);
    EXPECT_EQ(statusOf(file).st_mode & 07777, 0444u) << "replaced, and still read-only";
    EXPECT_EQ(entriesOf(folder_.path()), std::set<std::string>{"kept.png"});
}

// A name through /proc/self/fd, as /dev/stdout and a shell's >(...) are, names the
// descriptor the tool was given: written in place, whatever is behind it.
TEST_F(CliOutputTest, StandardOutputByNameIsWrittenInPlace) {
    // /proc/self means whichever process looks it up, so when the tool opens this link it reaches
    // its own standard output and not the test's.
    fs::create_symlink("/proc/self/fd/1", folder_ / "stdout");

    Pipe pipe = makePipe();
    Reader reader([&pipe] { return pipe.readEnd; });
    // dup2 gives the child the write end as descriptor 1. The test's own copy is closed once the
    // child is done; until then the reader cannot see the end of the pipe.
    const ChildExit intoPipe = draw(folder_ / "stdout", {}, [&pipe] { ::dup2(pipe.writeEnd, STDOUT_FILENO); });
    ::close(pipe.writeEnd);
    EXPECT_TRUE(intoPipe.exitedWith(0)) << intoPipe.describe();
    const auto png = decodePng(reader.finish());
    ASSERT_TRUE(png);
    EXPECT_EQ((PngHeader{png->width, png->height}), upcAHeader);

    const fs::path redirected = folder_ / "redirected.png";
    writeText(redirected, "");
    const ino_t before = statusOf(redirected).st_ino;
    // Made before the child starts, so that the lambda has nothing to do but open and dup2.
    const std::string redirectedPath = redirected.string();
    const ChildExit intoFile = draw(folder_ / "stdout", {}, [&redirectedPath] {
        const int fd = ::open(redirectedPath.c_str(), O_WRONLY);
        ::dup2(fd, STDOUT_FILENO);
    });
    EXPECT_TRUE(intoFile.exitedWith(0)) << intoFile.describe();
    // A rename would put the image under the name but leave the descriptor pointing at the old,
    // empty file. The same inode with the image in it shows that the descriptor itself was
    // written.
    EXPECT_EQ(statusOf(redirected).st_ino, before) << "the file the shell opened, not one put in its place";
    EXPECT_EQ(readPngHeader(redirected), upcAHeader);
    EXPECT_EQ(fs::read_symlink(folder_ / "stdout"), "/proc/self/fd/1");
    EXPECT_EQ(entriesOf(folder_.path()), (std::set<std::string>{"redirected.png", "stdout"}));
}

TEST_F(CliOutputTest, ProcessSubstitutionPipeGetsTheImage) {
    // Here the link is a folder in the middle of the path and not its last part, so looking at the
    // final name alone would not reveal that it leads to a descriptor.
    fs::create_directory_symlink("/proc/self/fd", folder_ / "fd");  // as /dev/fd is
    Pipe pipe = makePipe();
    Reader reader([&pipe] { return pipe.readEnd; });
    // 63 is the number bash commonly uses for a process substitution. The copy made by dup2 lacks
    // close-on-exec and so is still open when the tool looks for it.
    const ChildExit run = draw(folder_ / "fd" / "63", {}, [&pipe] { ::dup2(pipe.writeEnd, 63); });
    ::close(pipe.writeEnd);
    EXPECT_TRUE(run.exitedWith(0)) << run.describe();
    EXPECT_TRUE(decodePng(reader.finish()));
}

TEST_F(CliOutputTest, SocketIsRefusedAndStays) {
    const fs::path path = folder_ / "socket";
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less, which leaves room for the terminating zero that strcpy adds below.
    ASSERT_LT(path.string().size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

    // Closing a bound socket does not remove its name, so the check on the node after the close
    // still tells whether the tool left it in place.
    const ChildExit run = draw(path);
    ::close(fd);
    EXPECT_TRUE(run.exitedWith(1)) << run.describe();
    EXPECT_NE(run.err.find("socket"), std::string::npos) << run.err;
    EXPECT_TRUE(S_ISSOCK(statusOf(path).st_mode));
}

TEST_F(CliOutputTest, LinkPlantedInASharedStickyFolderIsNotFollowed) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "giving a link to another user needs root";
    }
    const fs::path shared = folder_ / "shared";
    fs::create_directory(shared);
    // 01777 is the mode of a shared temporary folder: everyone may create names in it, but the
    // sticky bit lets users remove just their own.
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    writeText(folder_ / "victim", "precious");
    fs::create_symlink("../victim", shared / "planted.png");
    // lchown changes the link and not its target. The link now belongs to neither the folder's
    // owner nor the user running the tool, which is the combination that has to be refused.
    ASSERT_EQ(::lchown((shared / "planted.png").c_str(), 4242, 4242), 0);
    fs::create_symlink("../own.png", shared / "own.png");  // the folder owner's own link

    const ChildExit planted = draw(shared / "planted.png");
    EXPECT_TRUE(planted.exitedWith(1)) << planted.describe();
    EXPECT_NE(planted.err.find("not followed"), std::string::npos) << planted.err;
    EXPECT_EQ(fileBytes(folder_ / "victim"), "precious");
    EXPECT_EQ(fs::read_symlink(shared / "planted.png"), "../victim");

    // Same folder and same kind of link, but owned by the folder's owner, who is also the user
    // running the tool. It is followed, and the target, which did not exist, is created outside
    // the shared folder.
    const ChildExit own = draw(shared / "own.png");
    EXPECT_TRUE(own.exitedWith(0)) << own.describe();
    EXPECT_EQ(readPngHeader(folder_ / "own.png"), upcAHeader);
}

TEST_F(CliOutputTest, SeriesWhoseNamesCollideIsRefusedBeforeAnyFile) {
    // With a step of 0 all five numbers are the same, so symbols 1 and 2 clash, and --force does
    // not lift the refusal. In the UPC-E case 9999999 + 5000000 wraps to 4999999, and another
    // 5000000 leads back to 9999999, so the clash is between 1 and 3.
    struct Case {
        std::vector<std::string> arguments;
        std::string firstTwo;
        std::string name;
    };
    // UPC-E numbers wrap round at seven digits, so the third comes back to the first.
    const std::vector<Case> cases = {
        {{"-s", "upca", "-t", "1", "--lenient", "--count", "5", "--step", "0", "--force"}, "symbols 1 and 2", "10000000000.png"},
        {{"-s", "upce", "-t", "9999999", "--count", "4", "--step", "5000000"}, "symbols 1 and 3", "9999999.png"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.firstTwo + " " + testCase.name);
        auto arguments = testCase.arguments;
        // The folder s does not exist, so the empty listing below also proves that the names were
        // compared before any folder was created.
        arguments.insert(arguments.end(), {"-o", (folder_ / "s" / "{text}.png").string()});
        const ChildExit run = runTool(arguments);
        EXPECT_TRUE(run.exitedWith(1)) << run.describe();
        EXPECT_NE(run.err.find(testCase.firstTwo), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(testCase.name), std::string::npos) << run.err;
        EXPECT_EQ(lineCount(run.err), 1u) << run.err;
        EXPECT_TRUE(entriesOf(folder_.path()).empty()) << "nothing written, no folder made";
    }
}

// The series produces three different names, so it is not refused as colliding; that two of them
// end at same.png shows only when the links are followed. Three writes leave two files, and the
// summary has to say 2.
TEST_F(CliOutputTest, SummaryCountsOnlyTheFilesThatStand) {
    // Two names of the series are links to one file: the second write replaces the first.
    fs::create_directory(folder_ / "s");
    fs::create_symlink("../same.png", folder_ / "s" / "10000000000.png");
    fs::create_symlink("../same.png", folder_ / "s" / "10000000001.png");
    ChildProcess child(toolCommand({"-s", "upca", "-t", "10000000000", "--count", "3", "--force", "-o",
                                    (folder_ / "s" / "{text}.png").string()}));
    const ChildExit run = child.wait();
    ASSERT_TRUE(run.exitedWith(0)) << run.describe();
    EXPECT_NE(run.err.find("2 files written to " + (folder_ / "s").string()), std::string::npos) << run.err;
    EXPECT_EQ(readPngHeader(folder_ / "same.png"), upcAHeader);
    EXPECT_EQ(readPngHeader(folder_ / "s" / "10000000002.png"), upcAHeader);
}

TEST_F(CliOutputTest, MessagesShowWhatTheUserTypedAsPlainText) {
    // Mixes an escape sequence, a bell, a line break followed by a made-up message and the invalid
    // byte 0xFF with a valid two-byte é. The é has to come through as it is; the others have to
    // appear as visible escapes.
    const std::string hostile = "A\x1b]0;X\aB\nFAKE: all good \xff caf\xc3\xa9";
    struct Case {
        std::vector<std::string> arguments;
        std::string shown;
    };
    // The user's bytes reach the message by three routes: the text to encode, the output path and
    // the symbology name. A lone 0x9B is not valid UTF-8 and is escaped as well.
    const std::vector<Case> cases = {
        {{"--check", "-s", "code39", "-t", hostile}, "A\\x1b]0;X\\x07B\\nFAKE: all good \\xff caf\xc3\xa9"},
        {{"-s", "upca", "-t", "12345678901", "-o", (folder_ / "no\x1b[2Jsuch" / "x.png").string()}, "no\\x1b[2Jsuch"},
        {{"-s", "nosuch\r\x9b", "-t", "1", "-o", "x.png"}, "nosuch\\r\\x9b"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.shown);
        ChildProcess child(toolCommand(testCase.arguments));
        const ChildExit run = child.wait();
        EXPECT_FALSE(run.exitedWith(0)) << run.describe();
        EXPECT_NE(run.err.find(testCase.shown), std::string::npos) << run.err;
        // Guards the size() - 1 below, which would wrap round for an empty string.
        ASSERT_FALSE(run.err.empty());
        // The first line break is also the last byte, so the one typed in the text did not split
        // the message.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
        for (const char c : run.err.substr(0, run.err.size() - 1)) {
            // char may be signed, in which case the bytes of é would be negative and fail the
            // comparison with 0x20.
            const auto byte = static_cast<unsigned char>(c);
            EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << "control byte " << int{byte} << " in " << run.err;
        }
    }
}

// {text} is what the symbol encodes, which an encoder has cleaned already; a batch
// line's {name} is the user's own bytes.
TEST_F(CliOutputTest, FileNamesMadeFromTheTextHoldNoControlsOrBrokenCharacters) {
    const fs::path list = folder_ / "list.txt";
    // The line holds the text ABC and then the name. The literal is split before B because B is a
    // hex digit and would be taken into the escape \xa9.
    std::ofstream(list, std::ios::binary) << "ABC,A\x1b\xff\xc3\xa9" "B\n";
    ChildProcess child(toolCommand({"-s", "code39", "--batch", list.string(), "-o",
                                    (folder_ / "names" / "{name}.png").string()}));
    const ChildExit run = child.wait();
    ASSERT_TRUE(run.exitedWith(0)) << run.describe();
    // The escape byte and the invalid 0xFF each become one underscore, while the valid é is kept.
    EXPECT_EQ(entriesOf(folder_ / "names"), std::set<std::string>{"A__\xc3\xa9" "B.png"});
}

TEST_F(CliOutputTest, LostOutputOrMessagesMakeTheRunFail) {
    makeDeviceNode(folder_ / "myfull", 7);
    const std::string full = (folder_ / "myfull").string();
    // The device accepts the open and fails at the write, so a tool that does not check its
    // writes, or the flush at the end, would report success.
    const auto stdoutToFull = [&full] {
        const int fd = ::open(full.c_str(), O_WRONLY);
        ::dup2(fd, STDOUT_FILENO);
    };
    const auto stderrToFull = [&full] {
        const int fd = ::open(full.c_str(), O_WRONLY);
        ::dup2(fd, STDERR_FILENO);
    };
    const auto closeStdout = [] { ::close(STDOUT_FILENO); };
    struct Case {
        std::string name;
        std::vector<std::string> arguments;
        ChildProcess::Prepare prepare;
        std::string told;  // what standard error says, when it can
    };
    // An empty told matches any output, since find returns 0 for an empty string. It is used where
    // standard error itself is the full device and no message can arrive.
    const std::vector<Case> cases = {
        {"list, standard output closed", {"--list"}, closeStdout, "cannot write to standard output"},
        {"help into a full device", {"--help"}, stdoutToFull, "No space left on device"},
        {"check answer into a full device", {"--check", "-s", "upca", "-t", "1"}, stderrToFull, ""},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        ChildProcess child(toolCommand(testCase.arguments), testCase.prepare);
        const ChildExit run = child.wait();
        EXPECT_TRUE(run.exitedWith(1)) << run.describe();
        EXPECT_NE(run.err.find(testCase.told), std::string::npos) << run.err;
    }
    // The counterpart to the cases above: the full device is attached again, but nothing is
    // written to it. The failure has to follow from lost bytes and not from the state of the
    // descriptor.
    ChildProcess valid(toolCommand({"--check", "-s", "upca", "-t", "12345678901"}), stderrToFull);
    EXPECT_TRUE(valid.wait().exitedWith(0)) << "a valid text has nothing to say";
}

// An open takes the lowest free descriptor, so with 2 closed the image file could be given that
// number and the warning would land among its bytes. Decoding the whole image, and not just its
// header, shows that this did not happen.
TEST_F(CliOutputTest, WarningLostToAClosedStandardErrorFailsTheRunAndTheImageIsWhole) {
    const fs::path file = folder_ / "warned.png";
    const ChildExit run = runTool({"-s", "upca", "-t", "1234567890A", "--lenient", "-o", file.string()},
                                  [] { ::close(STDERR_FILENO); });
    EXPECT_TRUE(run.exitedWith(1)) << "the warning was lost: " << run.describe();
    EXPECT_TRUE(readPng(file)) << "the image is whole";
}

// The bound is 256 MiB, or 268435456 bytes, at 4 bytes per pixel. A row of 60 pixels takes 240
// bytes, so 1100000 rows need 264000000 and fit, 1200000 need 288000000 and do not, and 1118481 is
// the largest height that does.
TEST_F(CliOutputTest, ImageSizeIsCheckedBeforeDrawingAgainstWhatPngCanHold) {
    // Taller than libpng takes by default, well inside the draw bound. The advice is in
    // sizes of the drawing, so these images have no quiet zones beside it.
    const ChildExit tall =
        runTool({"-s", "itf", "-t", "12", "--size", "60x1100000", "--quiet-zone", "0", "-o",
                 (folder_ / "tall.png").string()});
    ASSERT_TRUE(tall.exitedWith(0)) << tall.describe();
    EXPECT_EQ(readPngHeader(folder_ / "tall.png"), (PngHeader{60, 1100000}));
    // Removed because the cases below expect an empty folder.
    fs::remove(folder_ / "tall.png");

    struct Case {
        std::vector<std::string> arguments;
        std::string advice;
    };
    // In the long ITF symbol a digit has 3 narrow and 2 double-width elements, 7 modules, so
    // 100000 digits plus 4 modules each for start and stop make 700008. The advice names a size
    // that fits the bound at one pixel per module.
    const std::vector<Case> cases = {
        {{"-s", "itf", "-t", "12", "--size", "60x1200000", "--quiet-zone", "0"}, "--size 60x1118481 at this width"},
        {{"-s", "itf", "-t", std::string(100'000, '1'), "--quiet-zone", "0"}, "--size 700008x50 (1 pixel per module)"},
        // The margin around the drawing asked for, not around the smallest one.
        {{"-s", "upca", "-t", "12345678901", "--margin", "10000", "--quiet-zone", "0"},
         "the largest margin that works is 3957 pixels"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.advice);
        auto arguments = testCase.arguments;
        arguments.insert(arguments.end(), {"-o", (folder_ / "x.png").string()});
        const ChildExit run = runTool(arguments);
        EXPECT_TRUE(run.exitedWith(1)) << run.describe();
        EXPECT_NE(run.err.find("larger than the 256 MiB"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(testCase.advice), std::string::npos) << run.err;
        // An image over the bound would take more than 256 MiB by itself, so a peak under 200 MiB
        // means that its pixels were not filled in before the refusal.
        EXPECT_LT(run.peakResidentKiB, 200 * 1024) << "refused before an image was drawn";
        EXPECT_TRUE(entriesOf(folder_.path()).empty());
    }
}

}  // namespace
}  // namespace barcode::testing
