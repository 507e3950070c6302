#include <algorithm>

#include "solver/position.h"
#include "solver/small_cards.h"
#include "solver/sure_tricks.h"
#include "solver/transtable.h"

// Every node answers whether the side of `seat` can take at least `target` of the T tricks
// left (the trick in progress counted whole), and ORs into `relevant` the cards whose ranks
// decided the answer. Passing the turn to the other side asks T - target + 1 and negates.

namespace {

// Tries the moves in order until `tryMove(card, childRelevant)` answers true; answers whether
// one did. `decided` receives the relevant set of the move that succeeded, or else the union
// over all moves tried: each move's set, widened to every card above the one played when it
// holds a card of the move's group (then the group's ranks decided, not just the card's).
// With `skipProven`, a move that fails for a reason a failed move already proved (see
// SmallCardsProven) is not tried; its proof is already in the union.
template <typename TryMove>
bool firstSuccess(const MoveList& moves, int count, bool skipProven, CardSet& decided,
                  TryMove tryMove) {
    CardSet failed = 0;
    SmallCardsProven proven;
    for (int i = 0; i < count; ++i) {
        const Card card = moves.moveCards[i];
        const CardSet group = moves.moveGroups[i];
        if (skipProven && proven.covers(group)) continue;
        CardSet child = 0;
        const bool ok = tryMove(card, child);
        if (child & group) child |= cardsAtOrAbove(card);
        if (ok) {
            decided = child;
            return true;
        }
        failed |= child;
        proven.noteFailure(card, group, child);
    }
    decided = failed;
    return false;
}

// Sorts the moves by their keys, smallest first; equal keys keep the order move generation
// gave them.
void sortByKeys(MoveList& moves, int count, std::array<int, kMaxMoves>& keys) {
    for (int i = 1; i < count; ++i) {
        const Card card = moves.moveCards[i];
        const CardSet group = moves.moveGroups[i];
        const int key = keys[i];
        int j = i;
        for (; j > 0 && keys[j - 1] > key; --j) {
            moves.moveCards[j] = moves.moveCards[j - 1];
            moves.moveGroups[j] = moves.moveGroups[j - 1];
            keys[j] = keys[j - 1];
        }
        moves.moveCards[j] = card;
        moves.moveGroups[j] = group;
        keys[j] = key;
    }
}

}  // namespace

void Solver::orderFollowerMoves(Seat seat, const TrickState& trick, MoveList& moves,
                                int count) const {
    if (count < 2) return;
    // A card's rank, a trump counting above every other suit.
    const auto lowness = [&](Card card) {
        return rankOf(card) + (suitOf(card) == trumps ? 13 : 0);
    };
    // Third hand counts partner's card as holding the trick only if fourth hand cannot beat it.
    const bool thirdHand = position.playedCount % 4 == 2;
    const bool partnerHolds = sideOf(trick.winner) == sideOf(seat) &&
                              !(thirdHand && canOvertake(nextSeat(seat), trick));
    std::array<int, kMaxMoves> keys;
    for (int i = 0; i < count; ++i) {
        const Card card = moves.moveCards[i];
        if (!partnerHolds) {
            // A card that takes the trick keeps the usual order, the highest first.
            TrickState after = trick;
            after.addToTrick(seat, card, trumps);
            if (after.winner == seat) return;
        }
        keys[i] = lowness(card);
    }
    sortByKeys(moves, count, keys);
}

bool Solver::canOvertake(Seat player, const TrickState& trick) const {
    const CardSet hand = position.hands[player];
    const CardSet above = cardsAtOrAbove(trick.winningCard) & ~cardBit(trick.winningCard);
    if (hand & suitMask(trick.leadSuit))
        return trick.winningSuit == trick.leadSuit && (hand & above);
    return trumps != kNoTrumps && (hand & suitMask(trumps)) &&
           (trick.winningSuit != trumps || (hand & above));
}

void Solver::orderLeadMoves(Seat seat, MoveList& moves, int count) const {
    if (count < 2) return;
    // The lead that last succeeded in a position of the same list goes first.
    const Card known = transTable->successfulLead(position, seat);
    std::array<int, kMaxMoves> keys;
    for (int i = 0; i < count; ++i) {
        const Card card = moves.moveCards[i];
        const Seat topHolder = static_cast<Seat>(position.rankSeats[suitOf(card)] & 3);
        const bool highestGroup =
            (cardsAtOrAbove(card) & ~moves.moveGroups[i] & position.hands[seat]) == 0;
        if (known >= 0 && (moves.moveGroups[i] & cardBit(known)))
            keys[i] = -1;
        else if (topHolder == seat && highestGroup)
            keys[i] = 0;
        else if (topHolder == partnerOf(seat) && !highestGroup)
            keys[i] = 1;
        else
            keys[i] = 2;
    }
    sortByKeys(moves, count, keys);
}

int Solver::sureTricksAnswer(int32_t target, Seat seat, CardSet& relevant,
                             OwnCashing& own) const {
    const int32_t tricks = position.tricksLeft();
    const bool trumpsLeft = trumps != kNoTrumps && (position.remaining & suitMask(trumps));
    if (trumpsLeft) {
        const TopTrumps top = topTrumps(position, trumps);
        const bool onLeadSide = sideOf(top.holder) == sideOf(seat);
        const int needed = onLeadSide ? target : tricks - target + 1;
        if (top.tricks >= needed) {
            relevant |= topTrumpProof(position, trumps, top, needed);
            return onLeadSide ? 1 : -1;
        }
    }
    own = ownCashing(position, trumps, seat);
    CardSet cashed = 0;
    if (cashesOwnWinners(position, trumps, seat, own, target, cashed)) {
        relevant |= cashed;
        return 1;
    }
    // Whatever the leader leads, the other side wins that trick with its highest card.
    if (!trumpsLeft && target == tricks && defendersHoldEveryLedSuit(position, seat, relevant))
        return -1;
    return 0;
}

bool Solver::searchLeader(int32_t target, Seat seat, CardSet& relevant) {
    ++counters.leaderNodes;
    if (counters.leaderNodes % kStopCheckNodes == 0) checkStop();
#ifdef TENACE_SEARCH_NODE_LIMIT
    if (counters.leaderNodes + counters.followerNodes > TENACE_SEARCH_NODE_LIMIT)
        throw SearchLimitReached{};
#endif
    if (target == 0) return true;
    const int32_t tricks = position.tricksLeft();
    if (target > tricks) return false;
    if (tricks == 1) return winsLastTrick(seat, relevant);
    OwnCashing own;
    if (mode == SearchMode::accelerated)
        if (const int known = sureTricksAnswer(target, seat, relevant, own)) return known > 0;
    if (const int known = transTable->probe(position, seat, target, relevant)) return known > 0;
    // Cashing through partner costs more to count than most probes: it waits for the table.
    CardSet cashed = 0;
    if (mode == SearchMode::accelerated &&
        cashesThroughPartner(position, trumps, seat, own, target, cashed)) {
        relevant |= cashed;
        return true;
    }

    MoveList moves;
    const int count = position.leadMoves(seat, moves);
    if (mode == SearchMode::accelerated) orderLeadMoves(seat, moves, count);
    const int32_t nextTarget = tricks - target + 1;
    CardSet decided;
    Card succeeded = -1;
    const bool skipProven = mode == SearchMode::accelerated;
    const bool ok = firstSuccess(moves, count, skipProven, decided, [&](Card card, CardSet& child) {
        position.playCard(card, seat);
        TrickState trick;
        trick.openTrick(seat, card);
        const bool reached = !searchSecond(nextTarget, nextSeat(seat), child, trick);
        position.unplayCard();
        if (reached) succeeded = card;
        return reached;
    });
    if (ok)
        transTable->storeSuccess(position, seat, decided, target);
    else
        transTable->storeFailure(position, seat, decided, target);
    if (ok && mode == SearchMode::accelerated)
        transTable->noteSuccessfulLead(position, seat, succeeded);
    relevant |= decided;
    return ok;
}

bool Solver::takesTrickInProgress(Seat seat, const TrickState& trick, CardSet& relevant) const {
    // The next seat is the only opponent still to play: second hand's partner plays last.
    const Seat last = nextSeat(seat);
    // The winning card's rank decides only if another card of its suit may fall in the trick.
    const auto decidedBy = [&](const TrickState& after, CardSet stillToPlay) {
        if (after.contested || (stillToPlay & suitMask(after.winningSuit)))
            relevant |= cardsAtOrAbove(after.winningCard);
        return true;
    };
    // Third hand: partner's card holds the trick against fourth hand.
    if (sideOf(trick.winner) == sideOf(seat) && !canOvertake(last, trick))
        return decidedBy(trick, position.hands[seat] | position.hands[last]);
    // Its highest card of the suit led, or else its highest trump, takes the trick and the
    // opponent still to play cannot beat it.
    const CardSet hand = position.hands[seat];
    CardSet pool = hand & suitMask(trick.leadSuit);
    if (!pool && trumps != kNoTrumps) pool = hand & suitMask(trumps);
    if (!pool) return false;
    const Card best = 63 - __builtin_clzll(pool);
    TrickState after = trick;
    after.addToTrick(seat, best, trumps);
    if (after.winner != seat || canOvertake(last, after)) return false;
    const CardSet laterHands = position.hands[last] |
                               (last == trick.leader ? 0 : position.hands[nextSeat(last)]);
    return decidedBy(after, laterHands);
}

template <bool (Solver::*Next)(int32_t, Seat, CardSet&, const TrickState&)>
bool Solver::searchFollower(int32_t target, Seat seat, CardSet& relevant,
                            const TrickState& trick) {
    ++counters.followerNodes;
    // Taking the trick in progress reaches a target of one.
    if (mode == SearchMode::accelerated && target == 1 &&
        takesTrickInProgress(seat, trick, relevant))
        return true;
    MoveList moves;
    const int count = position.followMoves(seat, trick, moves);
    if (mode == SearchMode::accelerated) orderFollowerMoves(seat, trick, moves, count);
    const int32_t nextTarget = position.tricksLeft() - target + 1;
    CardSet decided;
    const bool skipProven = mode == SearchMode::accelerated;
    const bool ok = firstSuccess(moves, count, skipProven, decided, [&](Card card, CardSet& child) {
        position.playCard(card, seat);
        TrickState after = trick;
        after.addToTrick(seat, card, trumps);
        const bool reached = !(this->*Next)(nextTarget, nextSeat(seat), child, after);
        position.unplayCard();
        return reached;
    });
    relevant |= decided;
    return ok;
}

bool Solver::searchSecond(int32_t target, Seat seat, CardSet& relevant, const TrickState& trick) {
    return searchFollower<&Solver::searchThird>(target, seat, relevant, trick);
}

bool Solver::searchThird(int32_t target, Seat seat, CardSet& relevant, const TrickState& trick) {
    return searchFollower<&Solver::searchFourth>(target, seat, relevant, trick);
}

bool Solver::searchFourth(int32_t target, Seat seat, CardSet& relevant, const TrickState& trick) {
    ++counters.followerNodes;
    MoveList moves;
    const int count = position.followMoves(seat, trick, moves);
    if (mode == SearchMode::accelerated) orderFollowerMoves(seat, trick, moves, count);
    const int32_t tricks = position.tricksLeft();
    CardSet decided;
    const bool skipProven = mode == SearchMode::accelerated;
    const bool ok = firstSuccess(moves, count, skipProven, decided, [&](Card card, CardSet& child) {
        position.playCard(card, seat);
        TrickState after = trick;
        after.addToTrick(seat, card, trumps);
        // The winner leads the next trick; the trick just won counts for its side.
        const Seat winner = after.winner;
        const bool reached = sideOf(winner) == sideOf(seat)
                                 ? searchLeader(target - 1, winner, child)
                                 : !searchLeader(tricks - target, winner, child);
        // A trick decided on rank depends on every card of its suit from the winner up.
        if (after.contested) child |= cardsAtOrAbove(after.winningCard);
        position.unplayCard();
        return reached;
    });
    relevant |= decided;
    return ok;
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

bool Solver::canReachFromHere(int32_t side, int32_t target) {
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
    const bool answer = canReachFromHere(side, target);

    trick = savedTrick;
    position.unplayCard();
    seatToPlay = savedSeat;
    return answer;
}
