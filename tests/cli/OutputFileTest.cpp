// The output file's own ways, called directly: temporary files with a name from the
// start (as on file systems that cannot make one without), what Keep keeps, the
// clean-up after killed runs and the probe for letter case.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "OutputFile.h"
#include "StopSignals.h"
#include "fixtures/ChildProcess.h"
#include "fixtures/Decoders.h"
#include "fixtures/ToolFiles.h"

namespace barcode::testing {
namespace {

namespace fs = std::filesystem;

// Writes one byte at a time until a stop signal cuts the stream off.
std::string writeUntilStopped(std::FILE* stream) {
    // Flushing after each byte makes a cut-off stream show at once instead of filling a buffer.
    // The loop has no other way out, so the child is still writing when the parent's signal
    // arrives, and the pause keeps the file small until then.
    while (std::fputc('x', stream) != EOF && std::fflush(stream) == 0) {
        ::usleep(1000);
    }
    // A writer that is content returns an empty string. The child's exit status puts a caught
    // signal ahead of the write's result, so this wording does not reach the tests.
    return "cut off";
}

// Gives each test a fresh scratch folder and a way to run one write in a forked child. A test
// starts the child with writeInChild, may wait for its temporary name, collects its end with
// waitForStatus and then lists the folder. The listing is the real check, so whatever a test
// creates for its own use has to be in the expected set or in another folder.
class OutputFileTest : public ::testing::Test {
protected:
    [[nodiscard]] std::string target() const { return (folder_ / "out.png").string(); }

    // The way the tool writes, in a child process: whatever ends the write, the child
    // exits as the tool would. The test process has one thread, so the child may do
    // whatever the parent could.
    template <typename Content>
    pid_t writeInChild(Content content, const ChildProcess::Prepare& prepare = {}) {
        const std::string path = target();
        const pid_t pid = ::fork();
        if (pid == 0) {
            // A child that dies of a fault would otherwise leave a core file behind wherever the
            // system puts it.
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            if (prepare) {
                // Runs in the child alone, so a file size limit or a reopened stderr does not
                // reach the test process or later children.
                prepare();
            }
            // The handlers stand before the write starts. A parent that has seen the temporary
            // name therefore knows its signal will meet them.
            catchEndingSignals();
            OutputPolicy policy;
            policy.namedTemporary = true;
            // The status tells three ends apart: 128 plus the number of a caught signal, 0 for a
            // written file, 1 for a refusal. Leaving by _exit keeps the child from returning into
            // the test body, flushing output buffers copied from the parent or running the test
            // program's exit handlers.
            const OutputResult result = writeOutputFile(path, policy, content);
            ::_exit(stopSignal() != 0 ? 128 + stopSignal() : result ? 0 : 1);
        }
        return pid;
    }

    [[nodiscard]] bool temporaryNameExists(pid_t pid) const {
        for (const auto& name : temporaryFilesIn(folder_.path())) {
            // The dash after the number ends it: without it, the name of process 1234 would also
            // match a search for process 123.
            if (name.starts_with(std::string(temporaryNamePrefix) + std::to_string(pid) + "-")) {
                return true;
            }
        }
        return false;
    }

    static int waitForStatus(pid_t pid) {
        int status = 0;
        // A signal to the test process may interrupt the wait, which is then simply taken up
        // again. On another error the status stays 0, which reads as a normal exit with 0, an end
        // that the callers' checks reject.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return status;
    }

    // GoogleTest builds a new fixture object per test, so the folder starts out empty each time.
    ScratchDirectory folder_;
};

// The child has to exit by itself with 128 plus the signal, for example 143 for SIGTERM (15).
// Being killed by the signal would fail WIFEXITED, even if the folder were empty.
TEST_F(OutputFileTest, NamedTemporaryGoesWithWhicheverSignalEndsTheWrite) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGALRM, SIGXFSZ}) {
        SCOPED_TRACE(sigabbrev_np(signal));
        const pid_t pid = writeInChild(writeUntilStopped);
        // Without this wait the signal could arrive before the handlers are set or before there is
        // a file to remove, and the test would prove nothing.
        ASSERT_TRUE(waitFor([&] { return temporaryNameExists(pid); })) << "the write goes through a named file";
        ::kill(pid, signal);
        const int status = waitForStatus(pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + signal) << "status " << status;
        EXPECT_TRUE(entriesOf(folder_.path()).empty()) << "neither the temporary file nor a partial one";
    }
}

// Going past the limit makes the kernel raise SIGXFSZ in the child itself, so the parent sends
// nothing and needs no wait for the temporary name.
TEST_F(OutputFileTest, FileSizeLimitRemovesTheNamedTemporary) {
    const pid_t pid = writeInChild(
        [](std::FILE* stream) {
            // A hundred times the limit of 1000 bytes. The writer ignores the short count and
            // reports no problem, so the failure has to be noticed by the code around it.
            const std::string bytes(100'000, 'x');
            std::fwrite(bytes.data(), 1, bytes.size(), stream);
            return std::string();
        },
        [] {
            const rlimit limit{1000, 1000};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
    const int status = waitForStatus(pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGXFSZ) << "status " << status;
    EXPECT_TRUE(entriesOf(folder_.path()).empty());
}

// After a fault nothing may go on: the handler removes the name itself and the fault
// takes its course (under the sanitizers, their report).
TEST_F(OutputFileTest, FaultWhileWritingRemovesTheNamedTemporary) {
    // The volatile access keeps the compiler from dropping a store whose result is not used.
    const auto storeToReadOnlyPage = [] {
        // A store the sanitizers let through and the kernel refuses.
        void* page = ::mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        *static_cast<volatile char*>(page) = 1;
    };
    const std::vector<std::pair<std::string, void (*)()>> faults = {
        {"segmentation fault", storeToReadOnlyPage},
        {"abort", [] { std::abort(); }},
    };
    for (const auto& [name, fault] : faults) {
        SCOPED_TRACE(name);
        // The child's stderr goes to a folder of its own, since a report file in folder_ would
        // spoil the check that nothing is left there.
        const ScratchDirectory reports;
        const std::string errors = (reports / "stderr").string();
        const pid_t pid = writeInChild(
            [fault](std::FILE* stream) {
                std::fputs("partial", stream);
                // Puts the bytes into the file before the fault, so there is a partial file to
                // clean up and not just an empty one.
                std::fflush(stream);
                fault();
                return std::string();
            },
            [&errors] { static_cast<void>(std::freopen(errors.c_str(), "w", stderr)); });
        const int status = waitForStatus(pid);
        // The exact end differs: death by the signal in a plain build, possibly an exit with an
        // error status under a sanitizer. Just a clean exit with 0 is wrong.
        EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        EXPECT_TRUE(entriesOf(folder_.path()).empty()) << ::testing::PrintToString(entriesOf(folder_.path()));
    }
}

// The dangling link is the subtle case: a check that follows links would find no file and go on to
// write. The fifo would block a writer that opened it, as nobody reads from it.
TEST_F(OutputFileTest, KeepLeavesEveryKindOfExistingNameAlone) {
    std::ofstream(folder_ / "file") << "mine";
    fs::create_symlink("file", folder_ / "link");
    fs::create_symlink("missing", folder_ / "dangling");
    ASSERT_EQ(::mkfifo((folder_ / "fifo").c_str(), 0644), 0);
    // Taken before the first attempt, so the comparison at the end also catches temporary files
    // left by a refused write.
    const auto before = entriesOf(folder_.path());
    for (const auto& name : before) {
        SCOPED_TRACE(name);
        const OutputResult result = writeOutputFile((folder_ / name).string(), {ExistingFile::Keep},
                                                    [](std::FILE* stream) {
                                                        std::fputs("new", stream);
                                                        return std::string();
                                                    });
        EXPECT_FALSE(result);
        EXPECT_TRUE(result.forceWouldReplace);
        EXPECT_TRUE(result.alreadyExists) << "what --skip-existing may count as skipped";
        EXPECT_NE(result.reason.find("already exists"), std::string::npos) << result.reason;
    }
    EXPECT_EQ(entriesOf(folder_.path()), before);
    EXPECT_EQ(fileBytes(folder_ / "file"), "mine");
    EXPECT_EQ(fs::read_symlink(folder_ / "dangling"), "missing");
}

// Names are judged without writing: problem returns an empty string for a usable name and
// otherwise the reason. The cases sit on both sides of the limit for one part, where 255 bytes
// pass and 256 do not.
TEST_F(OutputFileTest, RunNamesNoFileCanHaveAreNamedBeforeAnyWrite) {
    std::ofstream(folder_ / "file") << "mine";
    const std::string folder = folder_.path().string();
    struct Case {
        std::string name;
        std::string problem;  // empty: a good name
    };
    // The path of slashes is too long without having a long part: the folder, one slash and 4096
    // more make folder.size() + 4097 bytes, so a 20-byte folder gives 4117. That way the limit on
    // the whole path is what refuses it.
    const std::vector<Case> cases = {
        {folder + "/new/deeper/" + std::string(255, 'a'), ""},
        {"relative.png", ""},
        {folder + "/" + std::string(256, 'a'), "a part of the file name has 256 bytes, more than the 255 a name may have"},
        {folder + "/" + std::string(4096, '/'), "the file name has " + std::to_string(folder.size() + 4097) +
                                                    " bytes, more than the 4095 a path may have"},
        {folder + "/file/x.png", "'" + folder + "/file' is not a folder"},
        {folder + "/file/a/b/x.png", "'" + folder + "/file' is not a folder"},
        {folder + "/new/", "the file name names a folder, not a file"},
        {folder + "/..", "the file name names a folder, not a file"},
        {folder + "/tab\t.png", "the file name holds a control character or a byte that is not UTF-8"},
        {folder + "/\xff.png", "the file name holds a control character or a byte that is not UTF-8"},
        {"-", "'-' would be standard output, which takes a single label"},
    };
    // One object judges the whole list, so what it learns from one name must not change the
    // verdict on the next. Two cases share the same file in place of a folder.
    RunNameCheck check;
    for (const Case& c : cases) {
        // Cut short because one of the names is over 4096 bytes long.
        SCOPED_TRACE(c.name.substr(0, 200));
        EXPECT_EQ(check.problem(c.name), c.problem);
    }
    EXPECT_FALSE(fs::exists(folder_ / "new")) << "judging makes no folder";
}

TEST_F(OutputFileTest, WriteRemovesOnlyTheTemporaryFilesOfProcessesThatAreGone) {
    ChildProcess finished(toolCommand({"--help"}));
    const pid_t gone = finished.pid();
    // Waiting also reaps the child. Until then its number would still belong to a process, and the
    // file named after it would not count as left behind.
    ASSERT_TRUE(finished.wait().exitedWith(0));
    const std::string prefix(temporaryNamePrefix);
    const std::string stale = prefix + std::to_string(gone) + "-0-a1.tmp";
    const std::string alive = prefix + std::to_string(::getpid()) + "-0-a1.tmp";
    // Has the prefix but no process number directly after it, so it cannot be attributed to a
    // process that is gone.
    const std::string notOurs = prefix + "x" + std::to_string(gone) + "-0-a1.tmp";
    const std::string folderNamedLikeOne = prefix + std::to_string(gone) + "-1-a1.tmp";
    for (const auto& name : {stale, alive, notOurs}) {
        std::ofstream(folder_ / name) << "left";
    }
    fs::create_directory(folder_ / folderNamedLikeOne);

    // Covers both kinds of temporary file. The second round also replaces the out.png of the
    // first, which the default policy allows.
    for (const bool named : {false, true}) {
        OutputPolicy policy;
        policy.namedTemporary = named;
        ASSERT_TRUE(writeOutputFile(target(), policy, [](std::FILE* stream) {
            std::fputs("image", stream);
            return std::string();
        }));
    }
    // Of the names made above, just the stale file is missing. The folder stays although its name
    // carries the number of a finished process.
    EXPECT_EQ(entriesOf(folder_.path()), (std::set<std::string>{alive, notOurs, folderNamedLikeOne, "out.png"}));
    EXPECT_EQ(fileBytes(target()), "image");
}

// Expects the scratch folder to lie on a file system that tells upper from lower case; on one that
// does not, this test fails. For a folder that does not exist yet the probe has to use an existing
// one above it, and neither call may leave a file or create the missing folders.
TEST_F(OutputFileTest, CaseProbeFindsThisFileSystemCaseSensitiveAndLeavesNothing) {
    EXPECT_FALSE(folderIgnoresCase(folder_.path().string()));
    EXPECT_FALSE(folderIgnoresCase((folder_ / "not" / "made" / "yet").string())) << "probed in the folder above";
    EXPECT_TRUE(entriesOf(folder_.path()).empty());
}

}  // namespace
}  // namespace barcode::testing
