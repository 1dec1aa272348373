#include "StopSignals.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace barcode {
namespace {

// Written by the handler on whichever thread the signal lands on and read by every
// worker, so it must be an atomic that needs no lock: a sig_atomic_t is safe against the
// handler on its own thread only.
std::atomic<int> firstStopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

// A fixed buffer, since a handler may neither allocate nor read a std::string that is
// being changed; pendingNameSet is cleared before the buffer changes.
// One for each thread, since the threads of a run write at once; a fault arrives on the
// thread that caused it, which removes its own. (What other threads had pending, the
// next run in the folder removes.)
thread_local std::array<char, 4096> pendingName{};
thread_local volatile std::sig_atomic_t pendingNameSet = 0;

constexpr std::array faultSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT};

constexpr std::array stopSignals = {SIGHUP,  SIGINT,  SIGQUIT,   SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM,
                                    SIGTERM, SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO, SIGPWR};

// The dispositions found at start, for a fault to fall back on (the sanitizers' reports
// among them).
std::array<struct sigaction, NSIG> previousActions{};

bool isFault(int signal) noexcept {
    for (const int fault : faultSignals) {
        if (fault == signal) {
            return true;
        }
    }
    return false;
}

// With the previous disposition back, the fault takes the course it had before: a
// genuine one recurs as the faulting instruction runs again, one the process raised
// itself (abort) is raised again, to arrive once the handler returns.
void onFault(int signal, bool genuine) noexcept {
    if (pendingNameSet != 0) {
        ::unlink(pendingName.data());
    }
    sigaction(signal, &previousActions[static_cast<std::size_t>(signal)], nullptr);
    if (!genuine) {
        std::raise(signal);
    }
}

extern "C" void onEndingSignal(int signal, siginfo_t* info, void*) {
    const int savedErrno = errno;
    const bool sent = info != nullptr && info->si_code <= 0;
    // A fault signal another process sent with kill is a request to stop like any other.
    if (isFault(signal) && !(sent && info->si_pid != ::getpid())) {
        onFault(signal, !sent);
    } else {
        int none = 0;
        firstStopSignal.compare_exchange_strong(none, signal);
    }
    errno = savedErrno;
}

void catchSignal(int signal) {
    struct sigaction action {};
    action.sa_sigaction = onEndingSignal;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    struct sigaction& previous = previousActions[static_cast<std::size_t>(signal)];
    if (sigaction(signal, &action, &previous) == 0 && previous.sa_handler == SIG_IGN &&
        (previous.sa_flags & SA_SIGINFO) == 0) {
        sigaction(signal, &previous, nullptr);
    }
}

}  // namespace

void catchEndingSignals() {
    for (const int signal : faultSignals) {
        catchSignal(signal);
    }
    for (const int signal : stopSignals) {
        catchSignal(signal);
    }
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        catchSignal(signal);
    }
}

int stopSignal() noexcept { return firstStopSignal.load(); }

std::string signalName(int signal) {
    const char* abbreviation = sigabbrev_np(signal);
    if (abbreviation != nullptr) {
        return std::string("SIG") + abbreviation;
    }
    if (signal >= SIGRTMIN && signal <= SIGRTMAX) {
        return "SIGRTMIN+" + std::to_string(signal - SIGRTMIN);
    }
    return "signal " + std::to_string(signal);
}

void notePendingName(const std::string& path) noexcept {
    pendingNameSet = 0;
    const std::size_t length = path.size() < pendingName.size() ? path.size() : pendingName.size() - 1;
    std::memcpy(pendingName.data(), path.data(), length);
    pendingName[length] = '\0';
    pendingNameSet = length == path.size() ? 1 : 0;
}

void clearPendingName() noexcept { pendingNameSet = 0; }

}  // namespace barcode
