#include "solver/driver.h"

#include <algorithm>

namespace {

// Writes `apply` into the pair of the card and of every card of its group.
template <typename Apply>
void forGroup(Card card, CardSet group, TrickBounds& bounds, Apply apply) {
    apply(bounds.cards[card]);
    for (CardSet rest = group; rest; rest &= rest - 1) apply(bounds.cards[lowestCard(rest)]);
}

// Whether the fourth card `card` surely wins the trick in progress for `side`.
bool winsAsFourth(const Solver& solver, int32_t side, Card card) {
    const TrickState& trick = solver.rootTrick;
    if (sideOf(trick.winner) == side) return true;
    if (suitOf(card) == trick.winningSuit) return card > trick.winningCard;
    return suitOf(card) == solver.trumps;
}

}  // namespace

void markReached(Card card, CardSet group, TrickBounds& bounds, int32_t tricks) {
    forGroup(card, group, bounds, [tricks](BoundPair& pair) { pair.lower = tricks; });
    if (bounds.overall.lower < tricks) bounds.overall.lower = tricks;
}

void markUnreached(Card card, CardSet group, TrickBounds& bounds, int32_t tricks) {
    forGroup(card, group, bounds, [tricks](BoundPair& pair) { pair.upper = tricks; });
}

bool reachesTarget(const Deal& deal, const PlayRecord& record, TranspositionTable& table, int32_t target,
                   const StopFlag* stop) {
    Solver solver;
    solver.setUp(deal, record, &table);
    solver.stop = stop;
    solver.checkStop();
    MoveList moves;
    Seat seat;
    solver.rootMoves(moves, seat);
    return solver.canReachFromHere(sideOf(seat), target);
}

TrickBounds solveBounds(const Deal& deal, const PlayRecord& record, TranspositionTable& table,
                        const BoundsRequest& request) {
    Solver solver;
    solver.setUp(deal, record, &table);
    solver.stop = request.stop;
    solver.checkStop();
    TrickBounds bounds{};
    bounds.overall = {solver.position.tricksLeft() + 1, 0};
    MoveList moves;
    Seat seat;
    const int count = solver.rootMoves(moves, seat);
    const int32_t side = sideOf(seat);
    const bool fourthCard = record.numPlayed % 4 == 3;

    for (int i = 0; i < count; ++i) {
        const Card card = moves.moveCards[i];
        const bool wins = fourthCard && winsAsFourth(solver, side, card);
        markReached(card, moves.moveGroups[i], bounds, wins ? 1 : 0);
        markUnreached(card, moves.moveGroups[i], bounds, bounds.overall.upper);
    }

    // Answers false when the report asked to stop.
    const auto report = [&]() { return !request.report || request.report(bounds); };
    const auto finish = [&]() {
        if (request.work) *request.work += solver.counters;
        return bounds;
    };

    BoundPair& overall = bounds.overall;
    const bool stepping = !request.report && request.guess > 0;
    // When only the overall bound is wanted, the accelerated search takes the position as a
    // whole: its cutoffs and table then answer for the position itself, not card by card.
    const bool wholePosition =
        !request.report && !request.refineEach && table.mode() == SearchMode::accelerated;
    int32_t next = request.guess;
    while (overall.lower + 1 < overall.upper) {
        const int32_t mid = stepping ? std::clamp(next, overall.lower + 1, overall.upper - 1)
                                     : (overall.upper + overall.lower) / 2;
        bool reached = false;
        if (wholePosition) {
            reached = solver.canReachFromHere(side, mid);
            if (reached) overall.lower = mid;
        } else {
            for (int i = 0; i < count && !reached; ++i) {
                const Card card = moves.moveCards[i];
                if (mid >= bounds.cards[card].upper) continue;
                if (solver.canReach(side, mid, card)) {
                    markReached(card, moves.moveGroups[i], bounds, mid);
                    reached = true;
                } else {
                    markUnreached(card, moves.moveGroups[i], bounds, mid);
                    if (!report()) return finish();
                }
            }
        }
        if (!reached) overall.upper = mid;
        next = reached ? mid + 1 : mid - 1;
        if (!report()) return finish();
    }

    if (request.refineEach) {
        for (int i = 0; i < count; ++i) {
            const Card card = moves.moveCards[i];
            BoundPair& pair = bounds.cards[card];
            while (pair.lower + 1 < pair.upper) {
                const int32_t mid = (pair.lower + pair.upper) / 2;
                if (solver.canReach(side, mid, card))
                    markReached(card, moves.moveGroups[i], bounds, mid);
                else
                    markUnreached(card, moves.moveGroups[i], bounds, mid);
                if (!report()) return finish();
            }
        }
    }
    return finish();
}
