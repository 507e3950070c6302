/*
 * Turns JSON request bodies into double-dummy solves and the results back into JSON replies. Each
 * request is read and given a solve slot first, and only then leases a game or starts work, so
 * refused requests cost little. Position solves and simulations come in two halves, prepare and
 * run: a refusal can go out as a plain reply before a stream begins, and the prepared object owns
 * the slot until its last holder lets go. Position, table and review solves run under a
 * SolveWatch, whose token ends them by throwing Cancelled.
 */
#include "web/service.h"

#include <nlohmann/json.hpp>
#include <algorithm>
#include <array>
#include <sstream>
#include <thread>
#include <string_view>
#include <vector>

#include "analysis/ddtable.h"
#include "analysis/par.h"
#include "batch/review_json.h"
#include "web/requests.h"
#include "tenace/game.h"
#include "tenace/solve.h"
#include "web/solve_watch.h"

using nlohmann::json;

namespace {

std::string seatName(Seat seat) { return std::string(1, seatChar(seat)); }

// A range as the console prints it, from `low` to `high` tricks.
json rangeJson(const tenace::TrickRange& range) { return {{"low", range.lower}, {"high", range.upper}}; }

// The position a solve is of: the game's deal, the play so far and whose turn it is.
json positionJson(const tenace::Game& game) {
    const tenace::Deal& deal = game.deal();
    json played = json::array(), trick = json::array();
    for (const tenace::Card card : game.played()) played.push_back(card.toString());
    // The deal's holder of a card is the seat that played it, so no seat has to be stored with the
    // trick.
    for (const tenace::Card card : game.currentTrick())
        trick.push_back({{"seat", tenace::toString(deal.holder(card))}, {"card", card.toString()}});
    const std::array<int, 2> won = game.tricksWon();
    const std::optional<tenace::Seat> toPlay = game.seatToPlay();
    // "tricksLeft" counts a trick in progress as still left, as the division drops a part trick:
    // with 6 cards played in a 13-trick deal, 6 / 4 = 1 and 12 are left.
    return {
        {"deal", deal.toString()},
        {"trumps", std::string(1, strainChar(static_cast<Strain>(game.trumps())))},
        {"declarer", tenace::toString(game.declarer())},
        {"played", played},
        {"trick", trick},
        {"tricksWon", {{"NS", won[0]}, {"EW", won[1]}}},
        {"tricksLeft", deal.tricks() - static_cast<int>(game.played().size()) / 4},
        {"seatToPlay", toPlay ? json(tenace::toString(*toPlay)) : json(nullptr)},
    };
}

// A narrowing step: the position with the ranges so far of its legal cards.
std::string stepJson(const json& position, const tenace::PositionBounds& bounds) {
    json cards = json::array();
    for (const tenace::CardRange& card : bounds.cards) {
        json entry = rangeJson(card.tricks);
        entry["card"] = card.card.toString();
        cards.push_back(entry);
    }
    // A copy, since the caller passes the same position to every step.
    json step = position;
    step["overall"] = rangeJson(bounds.overall);
    step["cards"] = cards;
    return step.dump();
}

// The position with its settled values; a finished deal has none.
json resultJson(json position, const tenace::PositionValues& values) {
    json cards = json::array(), best = json::array();
    // Null rather than 0 when no seat is to play, so that a finished deal differs from a position
    // worth no tricks.
    position["overall"] = values.seat ? json(values.tricks) : json(nullptr);
    for (const tenace::CardValue& value : values.cards)
        cards.push_back({{"card", value.card.toString()}, {"tricks", value.tricks}});
    for (const tenace::Card card : values.best) best.push_back(card.toString());
    position["cards"] = cards;
    position["best"] = best;
    return position;
}

// The cache's game of the position's deal under its trumps and declarer.
TableCache::Lease leasedGame(TableCache& cache, const PositionRequest& position) {
    // The played cards are not in the key: requests at different points of one deal, trumps and
    // declarer share a key, and whoever leases the game must set up the play.
    return cache.acquire(TableCache::keyOf(position.deal, position.trumps, position.declarer),
                         position.deal, position.trumps, position.declarer);
}

// A request read and holding a solve slot, or its refusal: 400 for a body `read` refuses, 503
// when every slot is taken.
template <typename Request>
struct Admitted {
    Request request{};
    std::unique_ptr<SolveSlots::Slot> slot;  // none when refused
    Reply refusal{};
};

// Request is deduced from the reader's signature, and is a std::optional for the position, table
// and review readers. The body is read before a slot is tried, so a bad body gets its 400 even
// when the server is busy and never holds a slot. Callers test `slot` to know whether they were
// admitted.
template <typename Request>
Admitted<Request> admit(const std::string& body, SolveSlots& slots,
                        std::string (*read)(const std::string&, Request&)) {
    Admitted<Request> admitted;
    if (const std::string why = read(body, admitted.request); !why.empty())
        admitted.refusal = errorReply(400, why);
    else if (!(admitted.slot = slots.tryTake()))
        admitted.refusal = errorReply(503, "busy: too many solves are running; try again shortly");
    return admitted;
}


// The board's vulnerability as the API names it: as PBN does, but "Both" for "All".
std::string vulnerabilityWord(int32_t board) {
    const BoardConditions conditions = boardConditions(board);
    const bool both = conditions.vulnerable[0] && conditions.vulnerable[1];
    return both ? "Both" : vulnerabilityName(conditions);
}

}  // namespace

// Both cases are a 503 and differ in the message only. `what` starts the sentence, as in "the
// solve ran past the server's time limit of 120 s and was stopped".
Reply stoppedReply(const char* what, bool timedOut, std::chrono::seconds limit) {
    if (!timedOut)
        return errorReply(503, std::string(what) + " was stopped: the client closed the connection");
    return errorReply(503, std::string(what) + " ran past the server's time limit of " +
                               std::to_string(limit.count()) + " s and was stopped");
}

// Building the body through the JSON library escapes quotes and control characters in the message.
Reply errorReply(int status, const std::string& message) {
    return {status, json{{"error", message}}.dump()};
}

// Keeps only the played cards of the request, as the leased game already has the deal, trumps and
// declarer.
PositionSolve::PositionSolve(const PositionRequest& position,
                             std::unique_ptr<SolveSlots::Slot> slot, TableCache::Lease lease,
                             std::chrono::seconds timeLimit)
    : played_(position.played), slot_(std::move(slot)), lease_(std::move(lease)),
      timeLimit_(timeLimit) {}

// Gives a 200 with the values, a 503 after the time limit, or nothing when the run was stopped for
// another reason, such as a step that could not be written.
std::optional<Reply> PositionSolve::run(const StepSink& step, int clientSocket) {
    // The leased game may still stand where an earlier solve left it, so it is rewound to the full
    // deal before this request's cards are played.
    tenace::Game& game = lease_.game();
    while (!game.played().empty()) game.undo();
    for (const tenace::Card card : played_) game.play(card);
    const json position = positionJson(game);
    SolveWatch watch(clientSocket, timeLimit_);
    bool stopped = false;
    tenace::Game::BoundsStep report;
    if (step)
        report = [&](const tenace::PositionBounds& bounds) {
            // Bounds may still arrive between the cancel and the solve's end; once stopped they
            // are dropped, not written to a sink that has failed.
            if (stopped || step(stepJson(position, bounds))) return;
            stopped = true;
            watch.cancel();
        };
    tenace::PositionValues values;
    try {
        values = game.values(watch.token(), report);
    } catch (const tenace::Cancelled&) {
        stopped = true;
    }
    // Tested before `stopped`, which a timeout sets too through Cancelled; the other order would
    // lose the time limit's reply.
    if (watch.timedOut()) return stoppedReply("the solve", true, timeLimit_);
    if (stopped) return std::nullopt;
    return Reply{200, resultJson(position, values).dump()};
}

WebService::WebService(const ServiceLimits& limits)
    : limits_(limits),
      slots_(limits.solves),
      cache_(limits.idleTableBytes(), limits.solveTableBytes()) {}

// The lease is taken only with a slot in hand, so the slots also bound how many games are leased
// at once. The 200 beside a prepared solve is a filler: callers look at the pointer, and the real
// status comes from run.
WebService::Prepared WebService::preparePosition(const std::string& body) {
    Admitted admitted = admit(body, slots_, readPositionRequest);
    if (!admitted.slot) return {admitted.refusal, nullptr};
    const PositionRequest& request = *admitted.request;
    return {{200, {}},
            std::make_shared<PositionSolve>(request, std::move(admitted.slot),
                                            leasedGame(cache_, request), limits_.solveTime)};
}

// With no step sink, an empty result can only mean a cancel other than the timeout, which is
// answered as a closed connection.
Reply WebService::solvePosition(const std::string& body, int clientSocket) {
    const Prepared prepared = preparePosition(body);
    if (!prepared.solve) return prepared.refusal;
    return prepared.solve->run(nullptr, clientSocket)
        .value_or(stoppedReply("the solve", false, limits_.solveTime));
}

Reply WebService::solveTable(const std::string& body, int clientSocket) {
    const Admitted admitted = admit(body, slots_, readTableRequest);
    if (!admitted.slot) return admitted.refusal;
    const TableRequest& request = *admitted.request;
    const int32_t board = request.board;
    tenace::Table table;
    {
        // The inner scope ends the watch with the solve, before the reply is built.
        const SolveWatch watch(clientSocket, limits_.solveTime);
        try {
            // The table's strain threads, each with a table, keep to the solve's share together.
            table = tenace::solveTable(
                request.deal, {watch.token(), limits_.solveTableBytes() / kStrainPoolThreads});
        } catch (const tenace::Cancelled&) {
            return stoppedReply("the table", watch.timedOut(), limits_.solveTime);
        }
    }
    json tricks = json::object(), rows = json::object(), leaders = json::object();
    for (Seat seat = 0; seat < 4; ++seat) {
        std::array<int32_t, 5> row, led;
        for (Strain strain = 0; strain < 5; ++strain) {
            // Cells lie five to a seat: seat 2 in strain 3 is cell 2 * 5 + 3 = 13.
            row[strain] = table.cells[seat * 5 + strain];
            led[strain] = table.leaderTricks(static_cast<tenace::Seat>(seat),
                                             static_cast<tenace::Strain>(strain));
        }
        tricks[seatName(seat)] = row;
        leaders[seatName(seat)] = led;
        std::ostringstream levels;
        printDdRow(levels, row);
        rows[seatName(seat)] = levels.str();
    }
    json reply{{"deal", request.deal.toString()},
               {"board", board},
               {"dealer", seatName(boardDealer(board))},
               {"vulnerable", vulnerabilityWord(board)},
               {"tricks", tricks}};
    // Only endings carry "dealTricks" and "leaders"; "rows" and "par" stay present as null.
    if (table.dealTricks != 13) {
        // An ending has no contracts: each leader's tricks instead of levels and par.
        reply["dealTricks"] = table.dealTricks;
        reply["leaders"] = leaders;
        reply["rows"] = nullptr;
        reply["par"] = nullptr;
        return {200, reply.dump()};
    }
    constexpr std::string_view kParLabel = "Par: ";
    reply["rows"] = rows;
    // Drops the five characters of the label, so the line must start with exactly "Par: ".
    reply["par"] = tenace::par(table, board).line.substr(kParLabel.size());
    return {200, reply.dump()};
}

// The played cards go to the game's review as they are, with no replay here. The lease is declared
// after the slot's holder and so is released first: the game is back before another request can
// take the slot.
Reply WebService::solveReview(const std::string& body, int clientSocket) {
    const Admitted admitted = admit(body, slots_, readReviewRequest);
    if (!admitted.slot) return admitted.refusal;
    const ReviewRequest& request = *admitted.request;
    TableCache::Lease lease = leasedGame(cache_, request.position);
    tenace::PlayReview review;
    {
        const SolveWatch watch(clientSocket, limits_.solveTime);
        try {
            review = lease.game().review(request.position.played, request.claim, watch.token());
        } catch (const tenace::Cancelled&) {
            return stoppedReply("the review", watch.timedOut(), limits_.solveTime);
        } catch (const tenace::InvalidInput& refusal) {
            // The library can still refuse a play or claim that the reader accepted; its own
            // message then becomes the 400.
            return errorReply(400, refusal.what());
        }
    }
    return {200, reviewJson<json>(review).dump()};
}

// Threads are the cores divided by the slots: 16 cores and 4 solves give 4 each. The lower bound
// of 1 covers fewer cores than slots, and a hardware_concurrency of 0, which means unknown.
WebService::PreparedSimulation WebService::prepareSimulation(const std::string& body) {
    Admitted admitted = admit(body, slots_, readSimulationRequest);
    if (!admitted.slot) return {admitted.refusal, nullptr};
    // Each slot's share of the cores, so that the solves at once keep to the machine.
    const int threads = std::max(1, static_cast<int>(std::thread::hardware_concurrency()) / limits_.solves);
    // The job takes over both the request and the slot, so `admitted` must not be used after this.
    return {{200, {}},
            std::make_shared<SimulationJob>(std::move(admitted.request), std::move(admitted.slot),
                                            limits_.solveTime, threads)};
}
