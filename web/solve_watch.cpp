#include "web/solve_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

SolveWatch::SolveWatch(int socket, std::chrono::milliseconds limit)
    : wake_(eventfd(0, EFD_CLOEXEC)) {
    thread_ = std::thread(&SolveWatch::watch, this, socket, std::chrono::steady_clock::now() + limit);
}

SolveWatch::~SolveWatch() {
    ending_ = true;
    const uint64_t one = 1;
    // Should the wake-up fail, the watch sees `ending_` within its next slice.
    [[maybe_unused]] const ssize_t woken = wake_ >= 0 ? ::write(wake_, &one, sizeof(one)) : -1;
    thread_.join();
    if (wake_ >= 0) close(wake_);
}

void SolveWatch::watch(int socket, std::chrono::steady_clock::time_point deadline) {
    // POLLRDHUP: the client has closed its end (or shut down its writing, which no client
    // waiting for an answer does). Data it sends meanwhile is no sign, so POLLIN is not asked.
    pollfd watched[2] = {{wake_, POLLIN, 0}, {socket, POLLRDHUP, 0}};
    while (!ending_) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            timedOut_ = true;
            cancel_.cancel();
            return;
        }
        // Slices of a second at most, should the wake-up fail.
        const int ready = poll(watched, 2, static_cast<int>(std::min<int64_t>(left, 1000)));
        if (ready < 0 && errno != EINTR) return;
        if (watched[0].revents != 0) return;
        if (watched[1].revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) {
            cancel_.cancel();
            return;
        }
    }
}
