// Long calls of the Python module: run on a thread of their own while the calling thread, with
// the GIL released, waits for them and looks for signals.
#pragma once

#include <pybind11/pybind11.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cxxabi.h>
#include <exception>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "tenace/solve.h"

namespace python_support {

// How often the waiting thread looks for signals and progress.
constexpr auto kPollInterval = std::chrono::milliseconds(20);

// Ctrl-C as the package's SIGINT handler notes it (tenace/__init__.py): every call under way,
// on whichever thread, sees the count change and stops.
inline std::atomic<uint64_t> interruptsNoted{0};

// The seconds a call may take: none, or a positive number.
using Timeout = std::optional<double>;

// Takes back the GIL that PyEval_SaveThread released. While the interpreter shuts down, Python
// ends a thread that asks for the GIL by unwinding its stack (glibc's forced unwind); the frames
// above, pybind11's dispatcher among them, would then release Python objects without the GIL (a
// keyword-argument dict it copied, say) and abort the process. So such a thread runs
// `beforeParking` (which stops what it waits for) and stays parked, as later Pythons do with
// such threads themselves; the process's exit ends it.
template <typename BeforeParking>
void takeGilBack(PyThreadState* state, BeforeParking&& beforeParking) {
    try {
        PyEval_RestoreThread(state);
    } catch (abi::__forced_unwind&) {
        beforeParking();
        for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
    }
}

// Runs `work()` with the GIL released, and returns its result or throws its exception with the
// GIL held again (taken back through takeGilBack, never by a destructor).
template <typename Work>
auto withoutGil(Work&& work) {
    PyThreadState* const state = PyEval_SaveThread();
    std::optional<decltype(work())> result;
    std::exception_ptr failure;
    try {
        result.emplace(work());
    } catch (...) {
        failure = std::current_exception();
    }
    takeGilBack(state, [] {});
    if (failure) std::rethrow_exception(failure);
    return std::move(*result);
}

// Runs `work(token)` on its own thread and returns its result. Meanwhile the calling thread,
// without the GIL, calls `poll` (with the GIL) every interval and checks for signals; a
// signal's exception (KeyboardInterrupt for Ctrl-C), one `poll` raises, a Ctrl-C noted while
// the call runs on another thread than the main one (KeyboardInterrupt), or the end of the
// `timeout` (TimeoutError) cancels the work and is raised once the work has ended.
//
// The GIL is taken back through takeGilBack, so a thread that asks for it while the
// interpreter shuts down stops the work, waits for it, and is parked.
template <typename Work>
auto runInterruptibly(Work work, const std::function<void()>& poll = {}, Timeout timeout = {}) {
    if (timeout && !(*timeout > 0)) throw pybind11::value_error("timeout must be a positive number of seconds");
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const auto deadline = timeout ? start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                                std::min(*timeout, 1e9)))
                                  : Clock::time_point::max();
    const uint64_t interruptsBefore = interruptsNoted.load();
    tenace::CancelToken token;
    auto task = std::async(std::launch::async, [&work, &token] { return work(token); });
    struct CancelOnLeaving {
        tenace::CancelToken& token;
        ~CancelOnLeaving() { token.cancel(); }
    } const cancelOnLeaving{token};
    std::exception_ptr failure;
    for (bool ready = false; !ready;) {
        PyThreadState* const state = PyEval_SaveThread();
        const auto wait = std::min<Clock::duration>(kPollInterval, std::max(deadline - Clock::now(), Clock::duration{0}));
        ready = task.wait_for(wait) == std::future_status::ready;
        takeGilBack(state, [&] {
            token.cancel();
            task.wait();
        });
        if (ready || failure) continue;
        try {
            if (PyErr_CheckSignals() != 0) throw pybind11::error_already_set();
            if (interruptsNoted.load() != interruptsBefore) {
                PyErr_SetNone(PyExc_KeyboardInterrupt);
                throw pybind11::error_already_set();
            }
            if (Clock::now() >= deadline) {
                const std::string seconds = pybind11::repr(pybind11::float_(*timeout)).cast<std::string>();
                PyErr_SetString(PyExc_TimeoutError, ("the call took longer than its timeout of " + seconds + " s").c_str());
                throw pybind11::error_already_set();
            }
            if (poll) poll();
        } catch (abi::__forced_unwind&) {
            throw;
        } catch (...) {
            failure = std::current_exception();
            token.cancel();
        }
    }
    if (failure) std::rethrow_exception(failure);
    return task.get();
}

}  // namespace python_support
