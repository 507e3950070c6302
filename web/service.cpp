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
#include "analysis/replay.h"
#include "batch/review_json.h"
#include "model/notation.h"
#include "web/requests.h"
#include "tenace/game.h"
#include "tenace/solve.h"
#include "web/solve_watch.h"

using nlohmann::json;

namespace {

std::string seatName(Seat seat) { return std::string(1, seatChar(seat)); }

// A range as the console prints it, from `low` to `high` tricks.
json rangeJson(const tenace::TrickRange& range) { return {{"low", range.lower}, {"high", range.upper}}; }

// The position a solve is of: the deal, the play so far and whose turn it is.
json positionJson(const Deal& deal, const PlayRecord& record, const PlayView& view) {
    json played = json::array(), trick = json::array();
    for (int32_t i = 0; i < record.numPlayed; ++i) {
        const Card card = record.played[i];
        played.push_back(cardName(card));
        if (i >= record.numPlayed / 4 * 4)
            trick.push_back({{"seat", seatName(deal.holder[card])}, {"card", cardName(card)}});
    }
    const bool over = record.numPlayed == dealtCards(deal);
    return {
        {"deal", dealString(deal)},
        {"trumps", std::string(1, strainChar(deal.trumps))},
        {"declarer", seatName(deal.declarer)},
        {"played", played},
        {"trick", trick},
        {"tricksWon", {{"NS", view.tricksWon[0]}, {"EW", view.tricksWon[1]}}},
        {"tricksLeft", dealtTricks(deal) - record.numPlayed / 4},
        {"seatToPlay", over ? json(nullptr) : json(seatName(view.seatToPlay))},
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
    json step = position;
    step["overall"] = rangeJson(bounds.overall);
    step["cards"] = cards;
    return step.dump();
}

// The position with its settled values; a finished deal has none.
json resultJson(json position, const tenace::PositionValues& values) {
    json cards = json::array(), best = json::array();
    position["overall"] = values.seat ? json(values.tricks) : json(nullptr);
    for (const tenace::CardValue& value : values.cards)
        cards.push_back({{"card", value.card.toString()}, {"tricks", value.tricks}});
    for (const tenace::Card card : values.best) best.push_back(card.toString());
    position["cards"] = cards;
    position["best"] = best;
    return position;
}

// The cache's game of the deal under its trumps and declarer.
TableCache::Lease leasedGame(TableCache& cache, const Deal& dealt) {
    const tenace::Deal deal = tenace::Deal::parse(dealString(dealt));
    const auto trumps = static_cast<tenace::Strain>(dealt.trumps);
    const auto declarer = static_cast<tenace::Seat>(dealt.declarer);
    return cache.acquire(TableCache::keyOf(deal, trumps, declarer), deal, trumps, declarer);
}

Reply busyReply() { return errorReply(503, "busy: too many solves are running; try again shortly"); }

// Why a solve's watch stopped it: the time limit, or the client closing its end of the
// connection (a reply then read only by a client that merely stopped sending).
Reply stoppedReply(const char* what, bool timedOut, std::chrono::seconds limit) {
    if (!timedOut)
        return errorReply(503, std::string(what) + " was stopped: the client closed the connection");
    return errorReply(503, std::string(what) + " ran past the server's time limit of " +
                               std::to_string(limit.count()) + " s and was stopped");
}

// The board's vulnerability as the API names it: as PBN does, but "Both" for "All".
std::string vulnerabilityWord(int32_t board) {
    const BoardConditions conditions = boardConditions(board);
    const bool both = conditions.vulnerable[0] && conditions.vulnerable[1];
    return both ? "Both" : vulnerabilityName(conditions);
}

}  // namespace

Reply errorReply(int status, const std::string& message) {
    return {status, json{{"error", message}}.dump()};
}

PositionSolve::PositionSolve(const Deal& deal, const PlayRecord& record,
                             std::unique_ptr<SolveSlots::Slot> slot, TableCache::Lease lease,
                             std::chrono::seconds timeLimit)
    : deal_(deal), record_(record), slot_(std::move(slot)), lease_(std::move(lease)),
      timeLimit_(timeLimit) {}

std::optional<Reply> PositionSolve::run(const StepSink& step, int clientSocket) {
    PlayView view;
    replayPlay(deal_, record_, view);
    const json position = positionJson(deal_, record_, view);
    tenace::Game& game = lease_.game();
    while (!game.played().empty()) game.undo();
    for (int32_t i = 0; i < record_.numPlayed; ++i)
        game.play(tenace::Card::fromIndex(record_.played[i]));
    SolveWatch watch(clientSocket, timeLimit_);
    bool stopped = false;
    tenace::Game::BoundsStep report;
    if (step)
        report = [&](const tenace::PositionBounds& bounds) {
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
    if (watch.timedOut()) return stoppedReply("the solve", true, timeLimit_);
    if (stopped) return std::nullopt;
    return Reply{200, resultJson(position, values).dump()};
}

WebService::WebService(const ServiceLimits& limits)
    : limits_(limits),
      slots_(limits.solves),
      cache_(limits.idleTableBytes(), limits.solveTableBytes()) {}

WebService::Prepared WebService::preparePosition(const std::string& body) {
    PositionRequest request;
    if (const std::string why = readPositionRequest(body, request); !why.empty())
        return {errorReply(400, why), nullptr};
    auto slot = slots_.tryTake();
    if (!slot) return {busyReply(), nullptr};
    return {{200, {}},
            std::make_shared<PositionSolve>(request.deal, request.record, std::move(slot),
                                            leasedGame(cache_, request.deal),
                                            limits_.solveTime)};
}

Reply WebService::solvePosition(const std::string& body, int clientSocket) {
    const Prepared prepared = preparePosition(body);
    if (!prepared.solve) return prepared.refusal;
    return prepared.solve->run(nullptr, clientSocket)
        .value_or(stoppedReply("the solve", false, limits_.solveTime));
}

Reply WebService::solveTable(const std::string& body, int clientSocket) {
    Deal deal;
    if (const std::string why = readTableRequest(body, deal); !why.empty())
        return errorReply(400, why);
    const auto slot = slots_.tryTake();
    if (!slot) return busyReply();
    const tenace::Deal dealt = tenace::Deal::fromHands(
        handString(deal, 0), handString(deal, 1), handString(deal, 2), handString(deal, 3));
    tenace::Table table;
    {
        const SolveWatch watch(clientSocket, limits_.solveTime);
        try {
            // The table's strain threads, each with a table, keep to the solve's share together.
            table = tenace::solveTable(
                dealt, {watch.token(), limits_.solveTableBytes() / kStrainPoolThreads});
        } catch (const tenace::Cancelled&) {
            return stoppedReply("the table", watch.timedOut(), limits_.solveTime);
        }
    }
    json tricks = json::object(), rows = json::object(), leaders = json::object();
    for (Seat seat = 0; seat < 4; ++seat) {
        std::array<int32_t, 5> row, led;
        for (Strain strain = 0; strain < 5; ++strain) {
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
    json reply{{"deal", dealString(deal)},
               {"board", deal.boardNumber},
               {"dealer", seatName(boardDealer(deal.boardNumber))},
               {"vulnerable", vulnerabilityWord(deal.boardNumber)},
               {"tricks", tricks}};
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
    reply["par"] = tenace::par(table, deal.boardNumber).line.substr(kParLabel.size());
    return {200, reply.dump()};
}

Reply WebService::solveReview(const std::string& body, int clientSocket) {
    ReviewRequest request;
    if (const std::string why = readReviewRequest(body, request); !why.empty())
        return errorReply(400, why);
    const auto slot = slots_.tryTake();
    if (!slot) return busyReply();
    const PositionRequest& position = request.position;
    std::vector<tenace::Card> played;
    for (int32_t i = 0; i < position.record.numPlayed; ++i)
        played.push_back(tenace::Card::fromIndex(position.record.played[i]));
    TableCache::Lease lease = leasedGame(cache_, position.deal);
    tenace::PlayReview review;
    {
        const SolveWatch watch(clientSocket, limits_.solveTime);
        try {
            review = lease.game().review(played, request.claim, watch.token());
        } catch (const tenace::Cancelled&) {
            return stoppedReply("the review", watch.timedOut(), limits_.solveTime);
        } catch (const tenace::InvalidInput& refusal) {
            return errorReply(400, refusal.what());
        }
    }
    return {200, reviewJson<json>(review).dump()};
}

WebService::PreparedSimulation WebService::prepareSimulation(const std::string& body) {
    SimulationRequest request;
    if (const std::string why = readSimulationRequest(body, request); !why.empty())
        return {errorReply(400, why), nullptr};
    auto slot = slots_.tryTake();
    if (!slot) return {busyReply(), nullptr};
    // Each slot's share of the cores, so that the solves at once keep to the machine.
    const int threads = std::max(1, static_cast<int>(std::thread::hardware_concurrency()) / limits_.solves);
    return {{200, {}},
            std::make_shared<SimulationJob>(std::move(request), std::move(slot), limits_.solveTime,
                                            threads)};
}
