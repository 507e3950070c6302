#include <algorithm>
#include <exception>
#include <mutex>
#include <sstream>
#include <system_error>
#include <thread>

#include "analysis/ddtable.h"
#include "analysis/par.h"
#include "lib/internal.h"
#include "tenace/game.h"
#include "tenace/solve.h"

namespace tenace {

namespace {

// The work of solveTables: the tasks (deal, strain) in input order, taken by the threads in
// turn; the first failure stops the threads at their next task.
class TableRun {
  public:
    TableRun(std::span<const Deal> deals, const SolveOptions& options, const Progress& progress)
        : deals_(deals), options_(options), progress_(progress), tables_(deals.size()),
          strainsLeft_(deals.size()) {
        for (auto& left : strainsLeft_) left.store(5);
    }

    void work() {
        for (;;) {
            const size_t task = nextTask_.fetch_add(1);
            if (task >= deals_.size() * 5 || failed_.load()) return;
            const size_t index = task / 5;
            const auto strain = static_cast<::Strain>(task % 5);
            try {
                const StrainTricks tricks =
                    solveDdStrain(DealAccess::solverDeal(deals_[index]), strain,
                                  options_.tableBytes, nullptr, SearchMode::accelerated,
                                  stopFlagOf(options_.cancel));
                for (int seat = 0; seat < 4; ++seat)
                    tables_[index].cells[seat * 5 + strain] = static_cast<int8_t>(tricks[seat]);
                if (strainsLeft_[index].fetch_sub(1) == 1) dealDone();
            } catch (const SolveStopped&) {
                fail(std::make_exception_ptr(Cancelled()));
            } catch (...) {
                fail(std::current_exception());
            }
        }
    }

    std::vector<Table> result() {
        if (failure_) std::rethrow_exception(failure_);
        return std::move(tables_);
    }

  private:
    void dealDone() {
        std::lock_guard lock(mutex_);
        ++done_;
        if (!progress_ || failure_) return;
        try {
            progress_(done_, deals_.size());
        } catch (...) {
            failLocked(std::current_exception());
        }
    }

    void fail(std::exception_ptr failure) {
        std::lock_guard lock(mutex_);
        failLocked(failure);
    }

    void failLocked(std::exception_ptr failure) {
        if (!failure_) failure_ = failure;
        failed_.store(true);
    }

    std::span<const Deal> deals_;
    const SolveOptions& options_;
    const Progress& progress_;
    std::vector<Table> tables_;
    std::vector<std::atomic<int>> strainsLeft_;
    std::atomic<size_t> nextTask_{0};
    std::atomic<bool> failed_{false};
    std::mutex mutex_;  // guards the fields below
    size_t done_ = 0;
    std::exception_ptr failure_;
};

Par parOf(const DdTable& table, const BoardConditions& conditions) {
    ParResult result;
    findParContract(conditions, table, result);
    Par par;
    par.score = northSouthScore(result);
    if (result.score != 0) {
        std::ostringstream contract;
        printParContract(contract, result);
        par.contracts.push_back(contract.str());
    }
    std::ostringstream line;
    line << "Par: ";
    printParResult(line, result);
    par.line = line.str();
    return par;
}

DdTable solverTable(const Table& table) {
    DdTable cells;
    std::copy(table.cells.begin(), table.cells.end(), cells.begin());
    return cells;
}

}  // namespace

void checkTableBytes(uint64_t tableBytes) {
    if (tableBytes < kMinimumTableBytes)
        throw InvalidInput("the table memory must be at least 1 MiB, not " +
                           std::to_string(tableBytes) + " bytes");
}

Table solveTable(const Deal& deal, const SolveOptions& options) {
    return solveTables(std::span(&deal, 1), kStrainPoolThreads, options).front();
}

std::vector<Table> solveTables(std::span<const Deal> deals, int threads,
                               const SolveOptions& options, const Progress& progress) {
    checkTableBytes(options.tableBytes);
    if (threads < 0)
        throw InvalidInput("the number of threads must be 0 (one per core) or more, not " +
                           std::to_string(threads));
    if (threads == 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    if (options.cancel && options.cancel->cancelled()) throw Cancelled();
    TableRun run(deals, options, progress);
    const size_t helpers = std::min<size_t>(static_cast<size_t>(threads), deals.size() * 5);
    {
        // The calling thread is one of the threads at work; a helper that cannot be started
        // (short of memory) leaves its share to the others.
        std::vector<std::jthread> pool;
        try {
            for (size_t i = 1; i < helpers; ++i) pool.emplace_back([&run] { run.work(); });
        } catch (const std::system_error&) {
        }
        run.work();
    }
    return run.result();
}

Par par(const Table& table, int board) {
    return parOf(solverTable(table), boardConditions(board));
}

Par par(const Table& table, Seat dealer, Vulnerability vulnerable) {
    BoardConditions conditions;
    conditions.dealer = static_cast<::Seat>(dealer);
    conditions.vulnerable = {vulnerable == Vulnerability::NorthSouth || vulnerable == Vulnerability::Both,
                             vulnerable == Vulnerability::EastWest || vulnerable == Vulnerability::Both};
    return parOf(solverTable(table), conditions);
}

PositionValues solvePosition(const Deal& deal, Strain trumps, Seat declarer,
                             std::span<const Card> played, const SolveOptions& options) {
    Game game(deal, trumps, declarer, options.tableBytes);
    for (size_t i = 0; i < played.size(); ++i) {
        try {
            game.play(played[i]);
        } catch (const InvalidInput& refusal) {
            throw InvalidInput("played card " + std::to_string(i + 1) + ", " + refusal.what());
        }
    }
    return game.values(options.cancel);
}

}  // namespace tenace
