// barcode-render ended by signals: each leaves only whole files and no temporary one,
// and exits with 128 + the signal's number.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/ChildProcess.h"
#include "fixtures/Decoders.h"
#include "fixtures/ToolFiles.h"

namespace barcode::testing {
namespace {

namespace fs = std::filesystem;

std::string nameOf(int signal) { return std::string("SIG") + sigabbrev_np(signal); }

// Long enough that no run ends before the signal does.
std::vector<std::string> longSeries(const fs::path& folder, bool force) {
    std::vector<std::string> arguments = {"-s", "ean13", "-t", "400000000000", "--count", "100000", "-o",
                                          (folder / "{text}.png").string()};
    if (force) {
        arguments.push_back("--force");
    }
    return toolCommand(arguments);
}

std::size_t pngFilesIn(const fs::path& folder) {
    std::size_t count = 0;
    for (const auto& name : entriesOf(folder)) {
        count += name.ends_with(".png") ? 1 : 0;
    }
    return count;
}

void expectOnlyWholeFiles(const fs::path& folder) {
    EXPECT_TRUE(temporaryFilesIn(folder).empty()) << "no temporary file stays";
    for (const auto& name : entriesOf(folder)) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(readPng(folder / name)) << "every file is whole";
    }
}

class CliSignalTest : public ::testing::Test {
protected:
    ScratchDirectory folder_;
};

TEST_F(CliSignalTest, EverySignalThatEndsASeriesLeavesOnlyWholeFiles) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGALRM, SIGXFSZ}) {
        SCOPED_TRACE(nameOf(signal));
        // Replacing goes through a temporary name on every file system; keeping may not.
        for (const bool force : {false, true}) {
            const fs::path folder = folder_ / (nameOf(signal) + (force ? "-force" : ""));
            ChildProcess child(longSeries(folder, force));
            ASSERT_TRUE(waitFor([&] { return fs::exists(folder) && pngFilesIn(folder) >= 3; }));
            child.signal(signal);
            const ChildExit run = child.wait();
            EXPECT_TRUE(run.exitedWith(128 + signal)) << run.describe();
            EXPECT_NE(run.err.find("stopped by " + nameOf(signal)), std::string::npos) << run.err;
            const std::size_t files = pngFilesIn(folder);
            EXPECT_NE(run.err.find(std::to_string(files) + " files written"), std::string::npos) << run.err;
            expectOnlyWholeFiles(folder);
        }
    }
}

TEST_F(CliSignalTest, InterruptWhileBlockedOnAFullPipe) {
    std::array<int, 2> pipe{};
    ASSERT_EQ(::pipe2(pipe.data(), O_CLOEXEC), 0);
    const int capacity = ::fcntl(pipe[1], F_SETPIPE_SZ, 4096);
    ASSERT_GT(capacity, 0);
    const int writeEnd = pipe[1];
    // Nobody reads: the image (some 13 kB) is larger than the pipe holds.
    ChildProcess child(toolCommand({"-s", "code39", "-t", std::string(300, 'A'), "-o", "-"}),
                       [writeEnd] { ::dup2(writeEnd, STDOUT_FILENO); });
    ::close(pipe[1]);
    ASSERT_TRUE(waitFor([&] {
        int queued = 0;
        return ::ioctl(pipe[0], FIONREAD, &queued) == 0 && queued == capacity;
    }));
    child.signal(SIGINT);
    const ChildExit run = child.wait();
    ::close(pipe[0]);
    EXPECT_TRUE(run.exitedWith(130)) << run.describe();
    EXPECT_NE(run.err.find("stopped by SIGINT"), std::string::npos) << run.err;
}

// A batch read from a pipe, a terminal or a FIFO that sends nothing still hears a stop.
TEST_F(CliSignalTest, AStopEndsTheWaitForBatchInput) {
    std::array<int, 2> pipe{};
    ASSERT_EQ(::pipe2(pipe.data(), O_CLOEXEC), 0);
    const int readEnd = pipe[0];
    const fs::path fifo = folder_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    for (const std::string& source : {std::string("-"), fifo.string()}) {
        SCOPED_TRACE(source);
        const fs::path folder = folder_ / "f";
        ChildProcess child(toolCommand({"-s", "ean13", "--batch", source, "-o", (folder / "{index}.png").string()}),
                           [readEnd] { ::dup2(readEnd, STDIN_FILENO); });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const auto signalled = std::chrono::steady_clock::now();
        child.signal(SIGINT);
        const ChildExit run = child.wait();
        EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(1));
        EXPECT_TRUE(run.exitedWith(130)) << run.describe();
        EXPECT_EQ(run.err, "barcode-render: stopped by SIGINT while reading the batch; nothing was written\n");
        EXPECT_FALSE(fs::exists(folder));
    }
    ::close(pipe[0]);
    ::close(pipe[1]);
}

TEST_F(CliSignalTest, TerminateWhileWaitingForAFifoReader) {
    const fs::path fifo = folder_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    ChildProcess child(toolCommand({"-s", "upca", "-t", "12345678901", "-o", fifo.string()}));
    // The kernel's name for where an open of a FIFO waits for the other end.
    const fs::path waitChannel = "/proc/" + std::to_string(child.pid()) + "/wchan";
    ASSERT_TRUE(waitFor([&] { return fileBytes(waitChannel) == "wait_for_partner"; }));
    child.signal(SIGTERM);
    const ChildExit run = child.wait();
    EXPECT_TRUE(run.exitedWith(143)) << run.describe();
    struct stat status {};
    ASSERT_EQ(::lstat(fifo.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

TEST_F(CliSignalTest, WritingToAClosedPipeEndsWithSigpipeStatus) {
    std::array<int, 2> pipe{};
    ASSERT_EQ(::pipe2(pipe.data(), O_CLOEXEC), 0);
    ::close(pipe[0]);
    const int writeEnd = pipe[1];
    ChildProcess child(toolCommand({"-s", "upca", "-t", "12345678901", "-o", "-"}),
                       [writeEnd] { ::dup2(writeEnd, STDOUT_FILENO); });
    ::close(pipe[1]);
    const ChildExit run = child.wait();
    EXPECT_TRUE(run.exitedWith(128 + SIGPIPE)) << run.describe();
}

TEST_F(CliSignalTest, FileSizeLimitEndsWithSigxfszStatusAndLeavesNothing) {
    const auto limitTo = [](rlim_t bytes) {
        return [bytes] {
            const rlimit limit{bytes, bytes};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        };
    };
    ChildProcess single(toolCommand({"-s", "upca", "-t", "12345678901", "-o", (folder_ / "x.png").string()}),
                        limitTo(1000));
    const ChildExit singleRun = single.wait();
    EXPECT_TRUE(singleRun.exitedWith(128 + SIGXFSZ)) << singleRun.describe();
    EXPECT_TRUE(entriesOf(folder_.path()).empty());

    // A series claims its names without a temporary one where the file system allows.
    const fs::path folder = folder_ / "series";
    ChildProcess series(longSeries(folder, false), limitTo(1000));
    const ChildExit seriesRun = series.wait();
    EXPECT_TRUE(seriesRun.exitedWith(128 + SIGXFSZ)) << seriesRun.describe();
    expectOnlyWholeFiles(folder);
}

// SIGKILL cannot be caught: what a killed run leaves, the next run that names a
// temporary file in the folder (as one replacing a label does) removes, as long as the
// process it belongs to is gone.
TEST_F(CliSignalTest, NextRunRemovesTheTemporaryFilesOfAKilledOne) {
    const fs::path folder = folder_ / "s";
    ChildProcess killed(longSeries(folder, true));
    ASSERT_TRUE(waitFor([&] { return fs::exists(folder) && pngFilesIn(folder) >= 3; }));
    const pid_t killedPid = killed.pid();
    killed.signal(SIGKILL);
    const ChildExit run = killed.wait();
    ASSERT_TRUE(WIFSIGNALED(run.status)) << run.describe();

    // What the kill leaves where the file system cannot make a file without a name.
    const std::string stale = ".barcode-render-" + std::to_string(killedPid) + "-7-1f.tmp";
    std::ofstream(folder / stale) << "partial";
    const std::string alive = ".barcode-render-" + std::to_string(::getpid()) + "-0-0.tmp";
    std::ofstream(folder / alive) << "in progress";
    const std::string unrelated = ".barcode-render-notes.txt";
    std::ofstream(folder / unrelated) << "mine";

    std::ofstream(folder / "next.png") << "an older label";
    ChildProcess next(toolCommand(
        {"-s", "upca", "-t", "12345678901", "-o", (folder / "next.png").string()}));
    const ChildExit nextRun = next.wait();
    ASSERT_TRUE(nextRun.exitedWith(0)) << nextRun.describe();
    EXPECT_EQ(temporaryFilesIn(folder), (std::set<std::string>{alive, unrelated}));
    fs::remove(folder / alive);
    fs::remove(folder / unrelated);
    expectOnlyWholeFiles(folder);
}

}  // namespace
}  // namespace barcode::testing
