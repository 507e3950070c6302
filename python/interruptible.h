// Long calls of the Python module: run on a thread of their own while the calling thread, with
// the GIL released, waits for them and looks for signals.
#pragma once

#include <pybind11/pybind11.h>

#include <chrono>
#include <cxxabi.h>
#include <exception>
#include <functional>
#include <future>

#include "tenace/solve.h"

namespace python_support {

// How often the waiting thread looks for signals and progress.
constexpr auto kPollInterval = std::chrono::milliseconds(20);

// Runs `work(token)` on its own thread and returns its result. Meanwhile the calling thread,
// without the GIL, calls `poll` (with the GIL) every interval and checks for signals; a
// signal's exception (KeyboardInterrupt for Ctrl-C), or one `poll` raises, cancels the work
// and is raised once the work has ended.
//
// The GIL is taken back in plain code, never in a destructor: when the interpreter is shutting
// down, taking it ends this thread by unwinding its stack (glibc's forced unwind), which must
// meet no noexcept frame and no handler that keeps it. On that way out the guard cancels the
// work and the future waits for it, so the thread leaves without touching Python again.
template <typename Work>
auto runInterruptibly(Work work, const std::function<void()>& poll = {}) {
    tenace::CancelToken token;
    auto task = std::async(std::launch::async, [&work, &token] { return work(token); });
    struct CancelOnLeaving {
        tenace::CancelToken& token;
        ~CancelOnLeaving() { token.cancel(); }
    } const cancelOnLeaving{token};
    std::exception_ptr failure;
    for (bool ready = false; !ready;) {
        PyThreadState* const state = PyEval_SaveThread();
        ready = task.wait_for(kPollInterval) == std::future_status::ready;
        PyEval_RestoreThread(state);
        if (ready || failure) continue;
        try {
            if (PyErr_CheckSignals() != 0) throw pybind11::error_already_set();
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
