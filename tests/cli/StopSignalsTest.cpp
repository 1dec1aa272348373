// The stop handler against threads that look for its signal, each in a child process of
// its own: a caught stop signal stays noted for the rest of the process.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <thread>
#include <vector>

#include "StopSignals.h"

namespace barcode {
namespace {

// Exit statuses of the child.
constexpr int allSawTheFirstSignal = 0;
constexpr int aThreadSawAnother = 1;

// Threads poll stopSignal() while signals land on whichever thread the kernel picks;
// every one of them must see the first signal, and only that one.
[[noreturn]] void pollWhileSignalled() {
    catchEndingSignals();
    constexpr int threads = 4;
    std::atomic<int> ready{0};
    std::atomic<int> wrong{0};
    std::vector<std::thread> pollers;
    for (int i = 0; i < threads; ++i) {
        pollers.emplace_back([&] {
            ++ready;
            int seen = 0;
            while ((seen = stopSignal()) == 0) {
            }
            if (seen != SIGTERM) {
                ++wrong;
            }
        });
    }
    while (ready.load() < threads) {
    }
    ::kill(::getpid(), SIGTERM);
    ::kill(::getpid(), SIGINT);
    for (std::thread& poller : pollers) {
        poller.join();
    }
    ::_exit(wrong.load() == 0 && stopSignal() == SIGTERM ? allSawTheFirstSignal : aThreadSawAnother);
}

TEST(StopSignals, EveryThreadSeesTheFirstStopSignal) {
    for (int round = 0; round < 20; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            pollWhileSignalled();
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
        EXPECT_EQ(WEXITSTATUS(status), allSawTheFirstSignal) << "round " << round;
    }
}

}  // namespace
}  // namespace barcode
