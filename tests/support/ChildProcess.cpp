/*
 * Starts a program with its standard streams tied to files and reports how it ended. The
 * constructor prepares paths and arguments and forks; the child then resets its signals, opens the
 * streams, runs prepare and calls execve. In the parent, wait reaps the child, sets pid_ to -1 and
 * reads the output files, while the destructor kills and reaps a child that nobody waited for.
 */
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace barcode::testing {
namespace {

std::string contentsOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// In the child: descriptor fd opened on path, or the child ends at once.
void openAs(int fd, const char* path, int flags) {
    const int opened = ::open(path, flags, 0600);
    if (opened < 0 || ::dup2(opened, fd) < 0) {
        ::_exit(127);
    }
    // open may return fd itself if that descriptor was closed, and closing it then would lose the
    // stream just set up.
    if (opened != fd) {
        ::close(opened);
    }
}

// Ignored signals and the blocked mask survive exec, so without this the program would inherit
// them from the test process.
void resetSignals() {
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) {
        if (signal != SIGKILL && signal != SIGSTOP) {
            ::sigaction(signal, &byDefault, nullptr);
        }
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace

bool ChildExit::exitedWith(int code) const { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

std::string ChildExit::describe() const {
    if (WIFEXITED(status)) {
        return "exit " + std::to_string(WEXITSTATUS(status)) + ", stderr: " + err;
    }
    if (WIFSIGNALED(status)) {
        // The abbreviation comes without its prefix, "SEGV" for SIGSEGV, and is null for a number
        // that has no name.
        const char* name = sigabbrev_np(WTERMSIG(status));
        return std::string("killed by SIG") + (name != nullptr ? name : "?") + ", stderr: " + err;
    }
    return "status " + std::to_string(status);
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const Prepare& prepare) {
    // Everything the child needs is made before fork: after it, nothing may allocate.
    const std::string in = (streams_ / "in").string();
    const std::string out = (streams_ / "out").string();
    const std::string err = (streams_ / "err").string();
    std::vector<char*> arguments;
    for (const auto& argument : argv) {
        arguments.push_back(const_cast<char*>(argument.c_str()));
    }
    arguments.push_back(nullptr);
    { std::ofstream created(in); }
    // The input file must exist by now, because the child opens it without O_CREAT.
    pid_ = ::fork();
    if (pid_ < 0) {
        throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    }
    if (pid_ == 0) {
        resetSignals();
        openAs(STDIN_FILENO, in.c_str(), O_RDONLY);
        openAs(STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
        openAs(STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
        // Runs last so that it can override the streams and signals set above.
        if (prepare) {
            prepare();
        }
        ::execve(arguments[0], arguments.data(), environ);
        ::_exit(127);
    }
}

ChildProcess::~ChildProcess() {
    // After wait pid_ is -1, which kill would take as every process it may signal.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

void ChildProcess::signal(int signal) const { ::kill(pid_, signal); }

ChildExit ChildProcess::wait() {
    ChildExit exit;
    rusage usage{};
    while (::wait4(pid_, &exit.status, 0, &usage) < 0) {
        if (errno != EINTR) {
            throw std::runtime_error(std::string("wait4: ") + std::strerror(errno));
        }
    }
    // Once reaped, the process id may be reused, so the destructor must not signal it.
    pid_ = -1;
    exit.peakResidentKiB = usage.ru_maxrss;
    exit.out = contentsOf(streams_ / "out");
    exit.err = contentsOf(streams_ / "err");
    return exit;
}

std::vector<std::string> toolCommand(std::vector<std::string> arguments) {
    // The tool goes first because execve runs arguments[0], without searching PATH.
    arguments.insert(arguments.begin(), BARCODE_RENDER_TOOL);
    return arguments;
}

// The condition is tested before the clock, so it is tried at least once and again after the last
// sleep.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace barcode::testing
