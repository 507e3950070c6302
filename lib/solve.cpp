#include <algorithm>
#include <sstream>

#include "analysis/ddtable.h"
#include "analysis/par.h"
#include "lib/internal.h"
#include "tenace/game.h"
#include "tenace/jobs.h"
#include "tenace/solve.h"

namespace tenace {

namespace {

Par parOf(const DdTable& table, const BoardConditions& conditions) {
    ParResult result;
    findParContract(conditions, table, result);
    Par par;
    par.score = northSouthScore(result);
    for (const ParResult& contract : everyParContract(conditions, table, result)) {
        std::ostringstream text;
        printParContract(text, contract);
        par.contracts.push_back(text.str());
    }
    std::ostringstream line;
    line << "Par: ";
    printParResult(line, result);
    par.line = line.str();
    return par;
}

// The par of a table; an ending's table has none (a contract counts 13 tricks).
DdTable solverTable(const Table& table) {
    if (table.dealTricks != 13)
        throw InvalidInput("par needs a deal of 13 cards a hand, not an ending of " +
                           std::to_string(table.dealTricks));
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
    TableJobsSettings settings;
    settings.threads = threads;
    settings.options = options;
    TableJobs jobs(settings);
    if (options.cancel && options.cancel->cancelled()) throw Cancelled();
    std::vector<Table> tables(deals.size());
    for (size_t index = 0; index < deals.size(); ++index)
        tables[index].dealTricks = static_cast<int8_t>(deals[index].tricks());
    // The strain callbacks come one at a time: the counts need no lock.
    std::vector<int> strainsLeft(deals.size(), 5);
    size_t done = 0;
    for (size_t index = 0; index < deals.size(); ++index)
        jobs.addDeal(deals[index], [&, index](Strain strain, const std::optional<std::array<int, 4>>& tricks) {
            for (int seat = 0; seat < 4; ++seat)
                tables[index].cells[seat * 5 + static_cast<int>(strain)] = static_cast<int8_t>((*tricks)[seat]);
            if (--strainsLeft[index] > 0) return;
            ++done;
            if (progress) progress(done, deals.size());
        });
    jobs.finish();
    return tables;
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
