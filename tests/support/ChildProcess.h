#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "support/Decoders.h"

namespace barcode::testing {

// How a child process ended.
struct ChildExit {
    int status = 0;               // as waitpid reports it
    long peakResidentKiB = 0;     // the child's largest resident set
    std::string out;              // what it wrote to its own standard output file
    std::string err;              // what it wrote to standard error

    [[nodiscard]] bool exitedWith(int code) const;
    // "exit 1", "killed by SIGSEGV": for assertion messages.
    [[nodiscard]] std::string describe() const;
};

// A program run in a child process. Standard input is an empty file, standard output
// and standard error files of the child's own, and every signal has its default
// disposition; prepare then runs in the child just before exec, to change any of that
// (redirect a descriptor, close one, set a limit). Between fork and exec only
// async-signal-safe calls are allowed, so prepare must stick to system calls.
class ChildProcess {
public:
    using Prepare = std::function<void()>;

    explicit ChildProcess(const std::vector<std::string>& argv, const Prepare& prepare = {});
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();  // a child still running is killed and reaped

    [[nodiscard]] pid_t pid() const noexcept { return pid_; }
    void signal(int signal) const;
    [[nodiscard]] ChildExit wait();

private:
    ScratchDirectory streams_;
    pid_t pid_ = -1;
};

// The tool under test, run as a ChildProcess.
[[nodiscard]] std::vector<std::string> toolCommand(std::vector<std::string> arguments);

// Polls condition until it holds or timeout passes; whether it held.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(60));

}  // namespace barcode::testing
