/*
 * Solves whole tables, single positions and yes-or-no questions about a contract, and works out
 * par from a finished table. Work on many deals or positions goes through TableJobs, with results
 * stored by index so that they come back in the order given, whichever finishes first. Table
 * memory below the minimum is refused with InvalidInput, and a stop asked for through the token
 * comes out as Cancelled.
 */
#include <algorithm>
#include <mutex>
#include <sstream>

#include "analysis/ddtable.h"
#include "analysis/par.h"
#include "solver/driver.h"
#include "lib/internal.h"
#include "tenace/game.h"
#include "tenace/jobs.h"
#include "tenace/solve.h"

namespace tenace {

namespace {

ParContract publicContract(const ParResult& contract) {
    return {Contract{contract.level, static_cast<Strain>(contract.strain),
                     contract.score < 0 ? Doubling::Doubled : Doubling::Undoubled},
            static_cast<Seat>(contract.declarer), contract.tricks, contract.score};
}

Par parOf(const DdTable& table, const BoardConditions& conditions) {
    ParResult result;
    // The first search finds the par result, and everyParContract then lists each contract that
    // reaches it.
    findParContract(conditions, table, result);
    Par par;
    par.score = northSouthScore(result);
    for (const ParResult& contract : everyParContract(conditions, table, result)) {
        par.everyContract.push_back(publicContract(contract));
        par.contracts.push_back(par.everyContract.back().toString());
    }
    // A score of 0 means there is no par contract, so lineContract is left unset, while the
    // printed line is still made.
    if (result.score != 0) par.lineContract = publicContract(result);
    std::ostringstream line;
    line << "Par: ";
    printParResult(line, result);
    par.line = line.str();
    return par;
}

// The par of a table; an ending's table has none (a contract counts 13 tricks).
DdTable solverTable(const Table& table) {
    // Table::dealTricks tells a full deal from an ending, so a table must carry it to be usable
    // for par.
    if (table.dealTricks != 13)
        throw InvalidInput("par needs a deal of 13 cards a hand, not an ending of " +
                           std::to_string(table.dealTricks));
    DdTable cells;
    std::copy(table.cells.begin(), table.cells.end(), cells.begin());
    return cells;
}

// The scheduler of a call on `threads` threads; a token already set ends the call at once.
TableJobs startJobs(int threads, const SolveOptions& options) {
    // Checked before the scheduler is built, so a cancelled call starts no threads.
    if (options.cancel && options.cancel->cancelled()) throw Cancelled();
    TableJobsSettings settings;
    settings.threads = threads;
    settings.options = options;
    return TableJobs(settings);
}

}  // namespace

std::string ParContract::toString() const {
    // The solver's result marks a doubled contract by the sign of its score, and none by 0.
    const ParResult solverContract{contract.level, static_cast<::Strain>(contract.strain),
                                   static_cast<::Seat>(declarer), tricks,
                                   contract.doubling == Doubling::Undoubled ? 1 : -1};
    std::ostringstream text;
    printParContract(text, solverContract);
    return text.str();
}

void checkTableBytes(uint64_t tableBytes) {
    if (tableBytes < kMinimumTableBytes)
        throw InvalidInput("the table memory must be at least 1 MiB, not " +
                           std::to_string(tableBytes) + " bytes");
}

Table solveTable(const Deal& deal, const SolveOptions& options) {
    // A single deal is a batch of one. Its strains can still be solved side by side, as the
    // scheduler works strain by strain.
    return solveTables(std::span(&deal, 1), kStrainPoolThreads, options).front();
}

Table solveTable(const Deal& deal, std::span<const Strain> strains, std::span<const Seat> declarers,
                 const SolveOptions& options) {
    checkTableBytes(options.tableBytes);
    std::array<bool, 4> wanted{};
    // Strains and seats become flags, so one named twice is solved once, and their order in the
    // call does not matter.
    for (const Seat seat : declarers) wanted[static_cast<int>(seat)] = true;
    std::array<bool, 5> strainWanted{};
    for (const Strain strain : strains) strainWanted[static_cast<int>(strain)] = true;
    Table table;
    // Strains that were not asked for keep this mark in all four of their cells.
    table.cells.fill(kUnsolvedCell);
    const ::Deal solverDeal = DealAccess::solverDeal(deal);
    for (const Strain strain : kStrains) {
        if (!strainWanted[static_cast<int>(strain)]) continue;
        try {
            const StrainTricks tricks = solveDdSeats(solverDeal, static_cast<::Strain>(strain), wanted,
                                                     options.tableBytes, nullptr, SearchMode::accelerated,
                                                     stopFlagOf(options.cancel));
            for (int seat = 0; seat < 4; ++seat)
                table.cells[seat * 5 + static_cast<int>(strain)] = static_cast<int8_t>(tricks[seat]);
        } catch (const SolveStopped&) {
            throw Cancelled();
        }
    }
    return table;
}

bool makes(const Deal& deal, Strain trumps, Seat declarer, int tricks, const SolveOptions& options) {
    checkTableBytes(options.tableBytes);
    const int dealt = deal.tricks();
    if (tricks < 0 || tricks > dealt)
        throw InvalidInput("a declarer takes 0 to " + std::to_string(dealt) + " tricks in this deal, not " +
                           std::to_string(tricks));
    TranspositionTable table(SearchMode::accelerated, options.tableBytes);
    // The leader's side is to play: the declarer's side needs `tricks`; the defenders, to
    // defeat it, the rest and one more.
    const bool declarerLeads = (static_cast<int>(deal.leaderFor(declarer)) - static_cast<int>(declarer)) % 2 == 0;
    try {
        const bool reached = reachesTarget(DealAccess::playDeal(deal, declarer, trumps), PlayRecord{}, table,
                                           declarerLeads ? tricks : dealt - tricks + 1, stopFlagOf(options.cancel));
        return declarerLeads ? reached : !reached;
    } catch (const SolveStopped&) {
        throw Cancelled();
    }
}

std::vector<PositionValues> solvePositions(std::span<const PositionRequest> positions, int threads,
                                           const SolveOptions& options, const Progress& progress) {
    TableJobs jobs = startJobs(threads, options);
    std::vector<PositionValues> values(positions.size());
    std::mutex reporting;
    size_t done = 0;
    // Each task writes only its own slot in values, so those writes need no lock. The lock covers
    // the count and the callback, so progress is called by one thread at a time and done rises by
    // one with each call.
    for (size_t index = 0; index < positions.size(); ++index)
        jobs.addTask([&, index](const SolveOptions& threadOptions) {
            const PositionRequest& position = positions[index];
            try {
                values[index] = solvePosition(position.deal, position.trumps, position.declarer, position.played,
                                              threadOptions);
            } catch (const InvalidInput& refusal) {
                // The number counts from 1 and goes in front of the text from solvePosition, which
                // may itself name a card: "position 3, played card 2, ...".
                throw InvalidInput("position " + std::to_string(index + 1) + ", " + refusal.what());
            }
            const std::lock_guard lock(reporting);
            ++done;
            if (progress) progress(done, positions.size());
        });
    // Waits for the tasks, which hold references to this function's variables, and throws what
    // went wrong, so values is returned only when each position was solved.
    jobs.finish();
    return values;
}

std::vector<Table> solveTables(std::span<const Deal> deals, int threads,
                               const SolveOptions& options, const Progress& progress) {
    TableJobs jobs = startJobs(threads, options);
    std::vector<Table> tables(deals.size());
    // Set here because the solver's callbacks bring only tricks, and par later needs to know the
    // size of the deal.
    for (size_t index = 0; index < deals.size(); ++index)
        tables[index].dealTricks = static_cast<int8_t>(deals[index].tricks());
    // The strain callbacks come one at a time: the counts need no lock.
    std::vector<int> strainsLeft(deals.size(), 5);
    size_t done = 0;
    for (size_t index = 0; index < deals.size(); ++index)
        jobs.addDeal(deals[index], [&, index](Strain strain, const std::optional<std::array<int, 4>>& tricks) {
            for (int seat = 0; seat < 4; ++seat)
                tables[index].cells[seat * 5 + static_cast<int>(strain)] = static_cast<int8_t>((*tricks)[seat]);
            // A deal counts as done with its fifth strain, so progress is told of deals rather
            // than strains.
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
    // The pair is North-South first, then East-West; Both sets the two.
    conditions.vulnerable = {vulnerable == Vulnerability::NorthSouth || vulnerable == Vulnerability::Both,
                             vulnerable == Vulnerability::EastWest || vulnerable == Vulnerability::Both};
    return parOf(solverTable(table), conditions);
}

PositionValues solvePosition(const Deal& deal, Strain trumps, Seat declarer,
                             std::span<const Card> played, const SolveOptions& options) {
    // Each call has a game and a table of its own, so calls on different threads share neither.
    // The cards go through Game::play, which refuses an illegal one, and with none played the
    // opening position is solved.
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
