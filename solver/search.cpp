#include "solver/position.h"
#include "solver/transtable.h"

// Every node answers whether the side of `seat` can take at least `target` of the T tricks
// left (the trick in progress counted whole), and ORs into `relevant` the cards whose ranks
// decided the answer. Passing the turn to the other side asks T - target + 1 and negates.

bool Solver::searchLeader(int32_t target, Seat seat, CardSet& relevant) {
    ++counters.leaderNodes;
#ifdef TENACE_SEARCH_NODE_LIMIT
    if (counters.leaderNodes + counters.followerNodes > TENACE_SEARCH_NODE_LIMIT)
        throw SearchLimitReached{};
#endif
    if (target == 0) return true;
    const int32_t tricks = position.tricksLeft();
    if (target > tricks) return false;
    if (tricks == 1) return winsLastTrick(seat, relevant);
    if (const int known = transTable->probe(position, seat, target, relevant)) return known > 0;

    MoveList moves;
    const int count = position.leadMoves(seat, moves);
    const int32_t nextTarget = tricks - target + 1;
    const Seat next = nextSeat(seat);
    CardSet failed = 0;
    for (int i = 0; i < count; ++i) {
        const Card card = moves.moveCards[i];
        CardSet child = 0;
        position.playCard(card, seat);
        TrickState trick;
        trick.openTrick(seat, card);
        const bool ok = !searchSecond(nextTarget, next, child, trick);
        position.unplayCard();
        // A card of the group decided: so may every card above the one played.
        if (child & moves.moveGroups[i]) child |= cardsAtOrAbove(card);
        if (ok) {
            transTable->storeSuccess(position, seat, child, target);
            relevant |= child;
            return true;
        }
        failed |= child;
    }
    transTable->storeFailure(position, seat, failed, target);
    relevant |= failed;
    return false;
}

// Second or third hand: tries each move and hands the trick to `Next`.
template <bool (Solver::*Next)(int32_t, Seat, CardSet&, const TrickState&)>
static bool followerNode(Solver& solver, int32_t target, Seat seat, CardSet& relevant,
                         const TrickState& trick) {
    ++solver.counters.followerNodes;
    Position& position = solver.position;
    MoveList moves;
    const int count = position.followMoves(seat, trick, moves);
    const int32_t nextTarget = position.tricksLeft() - target + 1;
    const Seat next = nextSeat(seat);
    CardSet failed = 0;
    for (int i = 0; i < count; ++i) {
        const Card card = moves.moveCards[i];
        CardSet child = 0;
        position.playCard(card, seat);
        TrickState after = trick;
        after.addToTrick(seat, card, solver.trumps);
        const bool ok = !(solver.*Next)(nextTarget, next, child, after);
        position.unplayCard();
        if (child & moves.moveGroups[i]) child |= cardsAtOrAbove(card);
        if (ok) {
            relevant |= child;
            return true;
        }
        failed |= child;
    }
    relevant |= failed;
    return false;
}

bool Solver::searchSecond(int32_t target, Seat seat, CardSet& relevant, const TrickState& trick) {
    return followerNode<&Solver::searchThird>(*this, target, seat, relevant, trick);
}

bool Solver::searchThird(int32_t target, Seat seat, CardSet& relevant, const TrickState& trick) {
    return followerNode<&Solver::searchFourth>(*this, target, seat, relevant, trick);
}

bool Solver::searchFourth(int32_t target, Seat seat, CardSet& relevant, const TrickState& trick) {
    ++counters.followerNodes;
    MoveList moves;
    const int count = position.followMoves(seat, trick, moves);
    const int32_t tricks = position.tricksLeft();
    CardSet failed = 0;
    for (int i = 0; i < count; ++i) {
        const Card card = moves.moveCards[i];
        CardSet child = 0;
        position.playCard(card, seat);
        TrickState after = trick;
        after.addToTrick(seat, card, trumps);
        const Seat winner = after.winner;
        const bool ok = sideOf(winner) == sideOf(seat)
                            ? searchLeader(target - 1, winner, child)
                            : !searchLeader(tricks - target, winner, child);
        // A trick decided on rank depends on every card of its suit from the winner up.
        if (after.contested) child |= cardsAtOrAbove(after.winningCard);
        if (child & moves.moveGroups[i]) child |= cardsAtOrAbove(card);
        position.unplayCard();
        if (ok) {
            relevant |= child;
            return true;
        }
        failed |= child;
    }
    relevant |= failed;
    return false;
}

bool Solver::winsLastTrick(Seat seat, CardSet& relevant) {
    ++counters.lastTricks;
    // lowestCard keeps every lookup inside the tables even if a hand is not a single card.
    TrickState trick;
    trick.openTrick(seat, lowestCard(position.hands[seat]));
    for (Seat other = nextSeat(seat); other != seat; other = nextSeat(other))
        trick.addToTrick(other, lowestCard(position.hands[other]), trumps);
    if (trick.contested) relevant |= cardsAtOrAbove(trick.winningCard);
    return sideOf(trick.winner) == sideOf(seat);
}

bool Solver::searchFromHere(int32_t side, int32_t target) {
    if (target == 0) return true;
    const Seat seat = seatToPlay;
    const bool ownSide = sideOf(seat) == side;
    const int32_t asked = ownSide ? target : position.tricksLeft() - target + 1;
    CardSet relevant = 0;
    bool answer = false;
    switch (position.playedCount % 4) {
        case 0: answer = searchLeader(asked, seat, relevant); break;
        case 1: answer = searchSecond(asked, seat, relevant, trick); break;
        case 2: answer = searchThird(asked, seat, relevant, trick); break;
        default: answer = searchFourth(asked, seat, relevant, trick); break;
    }
    return ownSide ? answer : !answer;
}

bool Solver::canReach(int32_t side, int32_t target, Card card) {
    if (target <= 0) return true;
    if (target > position.tricksLeft()) return false;
    const TrickState savedTrick = trick;
    const Seat savedSeat = seatToPlay;

    position.playCard(card, seatToPlay);
    if (position.playedCount % 4 == 1) {
        trick.openTrick(seatToPlay, card);
        seatToPlay = nextSeat(seatToPlay);
    } else {
        trick.addToTrick(seatToPlay, card, trumps);
        seatToPlay = nextSeat(seatToPlay);
        if (position.playedCount % 4 == 0) {
            if (sideOf(trick.winner) == side) --target;
            seatToPlay = trick.winner;
        }
    }
    const bool answer = searchFromHere(side, target);

    trick = savedTrick;
    position.unplayCard();
    seatToPlay = savedSeat;
    return answer;
}
