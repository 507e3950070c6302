#include <algorithm>
#include <cassert>

#include "solver/search.h"
#include "solver/bottom_run.h"
#include "solver/cutoffs.h"
#include "solver/small_cards.h"
#include "solver/sure_tricks.h"
#include "solver/transtable.h"
#include "solver/two_tricks.h"

// Every node answers whether the side of `seat` can take at least `target` of the T tricks
// left (the trick in progress counted whole), and ORs into `relevant` the cards whose ranks
// decided the answer. Passing the turn to the other side asks T - target + 1 and negates.

namespace {

constexpr int kRanks = 13;

// Suits void in one hand, over the four hands, from which the hands of a deal hold two suits
// each, on average.
constexpr int kTwoSuitedDeal = 8;

// Tries the moves in order until `tryMove(card, childRelevant)` answers true; answers whether
// one did. `decided` receives the relevant set of the move that succeeded, or else the union
// over all moves tried: each move's set, widened to every card above the one played when it
// holds a card of the move's group (then the group's ranks decided, not just the card's).
// With `skipProven`, a move that fails for a reason a failed move already proved (see
// SmallCardsProven) is not tried; its proof is already in the union. `orderRest()` runs once
// the first move has failed, before the second is read: it may reorder the moves after the
// first.
template <typename TryMove, typename OrderRest>
bool firstSuccess(MoveList& moves, int count, bool skipProven, CardSet& decided,
                  TryMove tryMove, OrderRest orderRest) {
    CardSet failed = 0;
    SmallCardsProven proven;
    for (int i = 0; i < count; ++i) {
        if (i == 1) orderRest();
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

// Sorts the moves from `first` on by their keys, smallest first; equal keys keep the order
// they had.
void sortByKeys(MoveList& moves, int first, int count, std::array<int, kMaxMoves>& keys) {
    for (int i = first + 1; i < count; ++i) {
        const Card card = moves.moveCards[i];
        const CardSet group = moves.moveGroups[i];
        const int key = keys[i];
        int j = i;
        for (; j > first && keys[j - 1] > key; --j) {
            moves.moveCards[j] = moves.moveCards[j - 1];
            moves.moveGroups[j] = moves.moveGroups[j - 1];
            keys[j] = keys[j - 1];
        }
        moves.moveCards[j] = card;
        moves.moveGroups[j] = group;
        keys[j] = key;
    }
}

// Moves the move whose group holds `card` to the front, the others keeping their order;
// answers the card of that move, or -1 when no move holds `card` (or it is -1).
Card putFirst(MoveList& moves, int count, Card card) {
    if (card < 0) return -1;
    for (int i = 0; i < count; ++i) {
        if (!(moves.moveGroups[i] & cardBit(card))) continue;
        const Card first = moves.moveCards[i];
        const CardSet group = moves.moveGroups[i];
        for (int j = i; j > 0; --j) {
            moves.moveCards[j] = moves.moveCards[j - 1];
            moves.moveGroups[j] = moves.moveGroups[j - 1];
        }
        moves.moveCards[0] = first;
        moves.moveGroups[0] = group;
        return first;
    }
    return -1;
}

}  // namespace

void Solver::orderFollowerMoves(Seat seat, const TrickState& trick, MoveList& moves, int first,
                                int count) const {
    if (count - first < 2) return;
    const CardSet hand = position.hands[seat];
    const bool lastHand = position.playedCount % 4 == 3;
    const bool secondHand = position.playedCount % 4 == 1;
    const Seat lho = nextSeat(seat), partner = partnerOf(seat);
    const CardSet ledSuit = suitMask(trick.leadSuit);
    const CardSet lhoLed = lastHand ? 0 : position.hands[lho] & ledSuit;
    const bool lhoHoldsTrumps =
        !lastHand && trumps != kNoTrumps && (position.hands[lho] & suitMask(trumps));
    const bool partnerWinning = trick.winner == partner;
    const auto above = [](Card card) { return cardsAtOrAbove(card) & ~cardBit(card); };
    std::array<int, kMaxMoves> keys;
    if (hand & ledSuit) {
        const CardSet mine = hand & ledSuit;
        const Card myTop = highestCard(mine);
        // Low when no card of ours can matter to who takes the trick: none beats the winning
        // card; partner's card holds it, or the next hand beats our top card with the same
        // cards it beats partner's with; or, second hand, partner last to play beats the card
        // led and the next hand, or beats it with the same cards as ours.
        bool low = trick.winningSuit != trick.leadSuit || myTop < trick.winningCard;
        if (!low && partnerWinning)
            low = lastHand || (lhoLed & above(trick.winningCard)) == (lhoLed & above(myTop));
        const CardSet partnerLed = position.hands[partner] & ledSuit;
        if (!low && secondHand && partnerLed && highestCard(partnerLed) > trick.winningCard) {
            const Card partnerTop = highestCard(partnerLed);
            low = !lhoLed || partnerTop > highestCard(lhoLed) ||
                  (highestCard(lhoLed) > myTop &&
                   (lhoLed & above(partnerTop)) == (lhoLed & above(myTop)));
        }
        // Otherwise the cards that beat the winning card first: the cheapest first when the
        // next hand cannot beat it (or plays none of the suit), else the highest first; a
        // next hand that may ruff keeps the generator's order, top, bottom, then the middle.
        const CardSet higher = low ? 0 : mine & above(trick.winningCard);
        if (higher && !lhoLed && lhoHoldsTrumps) return;
        const bool cheapest = !lhoLed || lowestCard(higher) > highestCard(lhoLed);
        for (int i = first; i < count; ++i) {
            const Card card = moves.moveCards[i];
            if (!(moves.moveGroups[i] & higher))
                keys[i] = kRanks + rankOf(card);
            else
                keys[i] = cheapest ? rankOf(card) : kRanks - 1 - rankOf(card);
        }
        sortByKeys(moves, first, count, keys);
        return;
    }
    // Void: trumps that take the trick first, unless partner holds it: an overruff with the
    // trumps that beat the winning one, the cheapest first; a ruff with the lowest trump when
    // no later hand may overruff it, else with every trump, the lowest first. Then the lowest
    // card of each side suit, the longest suit first (it keeps the most winners and guards),
    // then the other cards, the lowest first, trumps last. Second hand counts partner, last
    // to play, as holding the trick only on deals rich in voids, where ruffing it wastes most.
    const CardSet myTrumps = trumps != kNoTrumps ? hand & suitMask(trumps) : 0;
    const bool partnerHolds =
        (partnerWinning && !(!lastHand && canOvertake(lho, trick))) ||
        (voidRich && secondHand && fourthHandHolds(seat, trick));
    CardSet ruffs = 0;
    if (myTrumps && !partnerHolds) {
        if (trick.winningSuit != trumps)
            ruffs = lhoLed || !lhoHoldsTrumps ? lowestBit(myTrumps) : myTrumps;
        else if (!partnerWinning)
            ruffs = myTrumps & above(trick.winningCard);
    }
    // In no trumps on a deal of two-suited hands, the lowest cards of the suits the other side
    // heads come first: the hand keeps the suit in which its side holds the winners.
    const bool losersFirst = discardsLosersFirst && trumps == kNoTrumps;
    const auto oursHeads = [&](Suit suit) {
        return sideOf(position.topHolder(suit)) == sideOf(seat);
    };
    constexpr int kSideLows = kRanks, kOthers = 3 * kRanks, kOtherTrumps = 4 * kRanks;
    for (int i = first; i < count; ++i) {
        const Card card = moves.moveCards[i];
        const Suit suit = suitOf(card);
        if (moves.moveGroups[i] & ruffs)
            keys[i] = rankOf(card);
        else if (suit == trumps)
            keys[i] = kOtherTrumps + rankOf(card);
        else if (!(hand & suitMask(suit) & ~cardsAtOrAbove(card)))
            keys[i] = kSideLows + kRanks - position.length(seat, suit) +
                      (losersFirst && oursHeads(suit) ? kRanks : 0);
        else
            keys[i] = kOthers + rankOf(card);
    }
    sortByKeys(moves, first, count, keys);
}

bool Solver::fourthHandHolds(Seat seat, const TrickState& trick) const {
    // Second hand's partner, last to play, beats the card led and every card third hand may
    // play, whatever second hand plays: third hand follows suit, or holds no trumps.
    const Seat third = nextSeat(seat), fourth = partnerOf(seat);
    const CardSet suit = suitMask(trick.leadSuit);
    const CardSet thirdCards = position.hands[third] & suit;
    const CardSet fourthCards = position.hands[fourth] & suit;
    if (trick.winningSuit != trick.leadSuit || !fourthCards) return false;
    if (!thirdCards && trumps != kNoTrumps && (position.hands[third] & suitMask(trumps)))
        return false;
    const Card best = highestCard(fourthCards);
    return best > trick.winningCard && (!thirdCards || best > highestCard(thirdCards));
}

bool Solver::canOvertake(Seat player, const TrickState& trick) const {
    const CardSet hand = position.hands[player];
    const CardSet above = cardsAtOrAbove(trick.winningCard) & ~cardBit(trick.winningCard);
    if (hand & suitMask(trick.leadSuit))
        return trick.winningSuit == trick.leadSuit && (hand & above);
    return trumps != kNoTrumps && (hand & suitMask(trumps)) &&
           (trick.winningSuit != trumps || (hand & above));
}

// Suits void in one hand, over the four hands, from which a lead that does not win the trick
// at once goes from the top of its suit, then the bottom, then the middle. Counted in the
// position, not the deal: on the deal files top first costs nodes where hands hold every
// suit and saves them more the more voids there are; four is the count that saves the most.
constexpr int kManyVoids = 4;

// The weights of a lead's features in its score: each one a reason the lead tends to decide
// the search quickly, or not.
constexpr int kWidthWeight = 11;          // per card an opponent may play to it
constexpr int kOpponentRuffWeight = -12;  // an opponent void in the suit ruffs it
constexpr int kPartnerRuffWeight = 17;    // partner, void, ruffs it over the last opponent
constexpr int kWinningWeight = 40;        // the leader's top card, or partner's above theirs
// The same in no trumps when the leads go by their scores alone: with no ruffs to fear,
// winning the trick at once decides less often than leading toward a tenace or a long suit.
constexpr int kNoTrumpWinningWeight = 20;
constexpr int kIntoTenaceWeight = -10;    // the last opponent holds the top or second card
constexpr int kFinesseWeight = 30;        // to partner's second card, the next opponent's top
constexpr int kNextRoundWeight = 25;      // the side holds the second and third cards
constexpr int kUnderTopWeight = -15;      // a low card of a suit whose top card the leader holds

LeadSuitScore Solver::leadSuitScore(Seat seat, Suit suit) const {
    const Seat partner = partnerOf(seat), lho = nextSeat(seat), rho = nextSeat(partner);
    const Seat top = position.holderAt(suit, 0), second = position.holderAt(suit, 1),
               third = position.holderAt(suit, 2);
    const int lengthPartner = position.length(partner, suit);
    const int lengthLho = position.length(lho, suit), lengthRho = position.length(rho, suit);
    const bool trumpsLeft = trumps != kNoTrumps && (position.remaining & suitMask(trumps));
    const auto ruffs = [&](Seat hand, int length) {
        return trumpsLeft && suit != trumps && length == 0 && position.length(hand, trumps) > 0;
    };
    const bool opponentRuffs = ruffs(lho, lengthLho) || ruffs(rho, lengthRho);
    const auto highest = [&](Seat hand) {
        const CardSet held = position.hands[hand] & suitMask(suit);
        return held ? highestCard(held) : -1;
    };
    const bool partnerTops =
        lengthPartner > 0 && highest(partner) > std::max(highest(lho), highest(rho));
    LeadSuitScore suitScore;
    suitScore.leaderTops = !opponentRuffs && top == seat;
    suitScore.partnerWins = !opponentRuffs && partnerTops;
    // An opponent out of the suit may discard any card: the widest of all.
    const int tricks = position.tricksLeft();
    int base = -kWidthWeight *
               ((lengthLho ? lengthLho : tricks + 1) + (lengthRho ? lengthRho : tricks + 1));
    if (opponentRuffs) base += kOpponentRuffWeight;
    if (ruffs(partner, lengthPartner) && lengthRho > 0) base += kPartnerRuffWeight;
    suitScore.winning =
        base + (trumps == kNoTrumps && !leadsByClass ? kNoTrumpWinningWeight : kWinningWeight);
    int losing = base;
    if ((top == rho || second == rho) && lengthRho != 1)
        losing += kIntoTenaceWeight;
    else if (top == lho && second == partner && lengthPartner != 1)
        losing += kFinesseWeight;
    if (second != kNoSeat && sideOf(second) == sideOf(seat) && third != kNoSeat &&
        sideOf(third) == sideOf(seat) && lengthPartner > 1)
        losing += kNextRoundWeight;
    if (top == seat) losing += kUnderTopWeight;
    suitScore.losing = losing;
    return suitScore;
}

int Solver::leadScore(Seat seat, Card card, CardSet group, bool topFirst,
                      const LeadSuitScore& suitScore) const {
    const CardSet mine = position.hands[seat] & suitMask(suitOf(card));
    const bool highestGroup = (cardsAtOrAbove(card) & ~group & mine) == 0;
    const bool wins = (suitScore.leaderTops && highestGroup) || suitScore.partnerWins;
    const int score = wins ? suitScore.winning : suitScore.losing;
    // Within a suit: first when the trick is won and the leader holds the top card; otherwise
    // the lowest first, or with `topFirst` the top card, then the lowest, then the middle
    // ones, the lowest first.
    if (wins && suitScore.leaderTops) return 16 * score + 15;
    if (!topFirst) return 16 * score - rankOf(card);
    if (highestGroup) return 16 * score;
    if ((mine & ~cardsAtOrAbove(card)) == 0) return 16 * score - 1;
    return 16 * score - 2 - rankOf(card);
}

int Solver::noTrumpLeadClass(Seat seat, Card card, CardSet group) const {
    const Suit suit = suitOf(card);
    const Seat partner = partnerOf(seat), lho = nextSeat(seat);
    const CardSet mine = position.hands[seat] & suitMask(suit);
    // The suit's highest and lowest cards before its middle ones.
    const bool edge = (cardsAtOrAbove(card) & mine & ~group) == 0 ||
                      (mine & ~cardsAtOrAbove(card)) == 0;
    const auto ours = [&](int place) {
        const Seat holder = position.holderAt(suit, place);
        return holder != kNoSeat && sideOf(holder) == sideOf(seat);
    };
    const auto at = [&](int place, Seat hand) { return position.holderAt(suit, place) == hand; };
    // Toward partner's tenace over the next hand: the king over the ace, the ace and queen (or
    // the side's queen and jack) over the king, the king and jack (or the side's jack and ten)
    // over the queen.
    const bool finesse =
        position.length(partner, suit) >= 2 && position.length(lho, suit) >= 2 &&
        ((at(1, partner) && at(0, lho)) ||
         (at(0, partner) && at(1, lho) && (at(2, partner) || (ours(2) && ours(3)))) ||
         (at(1, partner) && at(2, lho) && (at(3, partner) || (ours(3) && ours(4)))));
    // Two of the three highest cards, both opponents following.
    const bool strong = position.length(lho, suit) > 0 &&
                        position.length(nextSeat(partner), suit) > 0 &&
                        int(ours(0)) + int(ours(1)) + int(ours(2)) >= 2;
    return (finesse ? 4 : strong ? 2 : 0) + int(edge);
}

void Solver::orderLeadMoves(Seat seat, MoveList& moves, int first, int count) const {
    if (count - first < 2) return;
    // The highest scores first; when the classes count, by class first, and within a class from the
    // leader's shorter suits, the scores ordering the leads of suits of one length. On the
    // two constructed no-trump deals with a void in every hand, the shorter suits first took
    // 4 % and 13 % fewer nodes than the scores alone, the longer first 1 % and 13 % more.
    constexpr int kLengthStep = 1 << 13;          // above every difference of scores
    constexpr int kClassStep = 14 * kLengthStep;  // above every difference of lengths
    static_assert(16 * (kWinningWeight + kFinesseWeight + kNextRoundWeight + kPartnerRuffWeight -
                        kOpponentRuffWeight - kIntoTenaceWeight - kUnderTopWeight +
                        2 * kWidthWeight * (kMaxMoves + 1) + 1) <
                      kLengthStep,
                  "the leads' scores differ by less than one length step");
    const bool topFirst = position.voids() >= kManyVoids;
    std::array<int, kMaxMoves> keys;
    // A suit's part of the score is counted once, for its first lead.
    std::array<LeadSuitScore, 4> suitScores;
    unsigned scoredSuits = 0;
    for (int i = first; i < count; ++i) {
        const Card card = moves.moveCards[i];
        const CardSet group = moves.moveGroups[i];
        const Suit suit = suitOf(card);
        if (!(scoredSuits & 1u << suit)) {
            suitScores[suit] = leadSuitScore(seat, suit);
            scoredSuits |= 1u << suit;
        }
        const int score = leadScore(seat, card, group, topFirst, suitScores[suit]);
        keys[i] = leadsByClass ? kLengthStep * position.length(seat, suitOf(card)) - score -
                                     kClassStep * noTrumpLeadClass(seat, card, group)
                               : -score;
    }
    sortByKeys(moves, first, count, keys);
}

int Solver::topTrumpsAnswer(const TopTrumps& top, int32_t target, Seat seat,
                            CardSet& relevant) const {
    const bool onLeadSide = sideOf(top.holder) == sideOf(seat);
    const int needed = onLeadSide ? target : position.tricksLeft() - target + 1;
    if (top.tricks < needed) return 0;
    const CardSet proof = topTrumpProof(position, trumps, top, needed);
    assert(isProofOf(position, proof, top.holder));
    // Only trumps the other side cannot hold need no rank.
    assert(proof != 0 || position.length(nextSeat(top.holder), trumps) +
                                 position.length(partnerOf(nextSeat(top.holder)), trumps) ==
                             0);
    relevant |= proof;
    return onLeadSide ? 1 : -1;
}

int Solver::trumpsOverHonoursAnswer(int32_t target, Seat seat, CardSet& relevant) const {
    const int32_t defendersNeed = position.tricksLeft() - target + 1;
    int places = trumpsOverHonours(position, trumps, seat, target);
    if (places == 0 && target == 1) places = honourBehindTopTrumps(position, trumps, seat, seat);
    const int known = places > 0 ? 1 : -1;
    if (places == 0) places = trumpsOverHonours(position, trumps, nextSeat(seat), defendersNeed);
    if (places == 0 && defendersNeed == 1)
        places = honourBehindTopTrumps(position, trumps, nextSeat(seat), seat);
    if (places == 0) return 0;
    const CardSet proof = position.topCards(trumps, places);
    assert(isProofOf(position, proof, kNoSeat));
    relevant |= proof;
    return known;
}

// The leader's ladder. Each step either answers through its named exit, ORing into
// `relevant` the cards its answer rests on, or goes on to the next; only the accelerated mode
// takes the two-trick minimax of step 3 (solver/two_tricks.cpp argues its proofs) and steps 4
// to 8 and 10, whose counts are sure tricks or tricks out of a side's reach
// (solver/sure_tricks.h argues each: they hold whatever the other side plays, so they never
// change an answer).
bool Solver::searchLeader(int32_t target, Seat seat, CardSet& relevant) {
    ++counters.leaderNodes;
    if (counters.leaderNodes % kStopCheckNodes == 0) checkStop();
#ifdef TENACE_SEARCH_NODE_LIMIT
    if (counters.leaderNodes + counters.followerNodes > TENACE_SEARCH_NODE_LIMIT)
        throw SearchLimitReached{};
#endif
    const int32_t tricks = position.tricksLeft();
    // Step 1, noTargetLeft: no trick is needed. Step 2, targetPastTricks: more are needed
    // than are left. Both answer from counts alone, with no cards.
    if (target == 0) return leave(NodeExit::noTargetLeft, true);
    if (target > tricks) return leave(NodeExit::targetPastTricks, false);
    // Step 3, lastTrick: one card a hand, played out. In the accelerated mode, twoTricks: two
    // cards a hand, by a fixed minimax over them (reachesInTwoTricks), which costs less than
    // a probe of the table and answers exactly, so the table neither reads nor keeps these
    // positions.
    if (tricks == 1) return leave(NodeExit::lastTrick, winsLastTrick(seat, relevant));
    const bool accelerated = mode == SearchMode::accelerated;
    if (accelerated && tricks == 2) {
        CardSet proof = 0;
        const bool reached = reachesInTwoTricks(position.hands, trumps, seat, target, proof);
        assert(isProofOf(position, proof, kNoSeat));
        relevant |= proof;
        return leave(NodeExit::twoTricks, reached);
    }
    OwnCashing own;
    bool mayCash = false;
    if (accelerated) {
        const bool trumpsLeft = trumps != kNoTrumps && (position.remaining & suitMask(trumps));
        TopTrumps top{};
        transTable->prefetch(position, seat);
        // Step 4, topTrumpsReach or topTrumpsRefute: the top trumps of one side take a trick
        // each whatever is led (topTrumps); step 6 counts the same run.
        if (trumpsLeft) top = topTrumps(position, trumps);
        if (const int known = trumpsLeft ? topTrumpsAnswer(top, target, seat, relevant) : 0)
            return known > 0 ? leave(NodeExit::topTrumpsReach, true)
                             : leave(NodeExit::topTrumpsRefute, false);
        // Step 5, trumpsOverHonoursReach or trumpsOverHonoursRefute: past the top run, one hand
        // of a side holds more trumps among the highest than the other side does, each of
        // its trumps there winning unless one of those higher trumps falls on it
        // (trumpsOverHonours): the king and queen in one hand against the ace take a trick;
        // so does a guarded honour just below its right-hand opponent's top trumps, in a hand
        // not on lead (honourBehindTopTrumps).
        if (const int known = trumpsLeft ? trumpsOverHonoursAnswer(target, seat, relevant) : 0)
            return known > 0 ? leave(NodeExit::trumpsOverHonoursReach, true)
                             : leave(NodeExit::trumpsOverHonoursRefute, false);
        transTable->prefetchList(position, seat);
        // Step 6, ownWinners or winnersThenTopTrumps: the leader cashes its own winners, suit
        // by suit (cashesOwnWinners), or those of the other suits and then the side's top
        // trumps take their tricks (cashesBeforeTopTrumps). It and step 10 are counted only
        // when the side's suits may hold the target (cashingBound).
        mayCash = cashingBound(position, seat) >= target;
        if (mayCash) own = ownCashing(position, trumps, seat);
        CardSet proof = 0;
        if (mayCash && cashesOwnWinners(position, trumps, seat, own, target, proof)) {
            assert(proof != 0 && isProofOf(position, proof, seat));
            relevant |= proof;
            return leave(NodeExit::ownWinners, true);
        }
        if (mayCash && trumpsLeft &&
            cashesBeforeTopTrumps(position, trumps, seat, own, top, target, proof)) {
            assert(proof != 0 && isProofOf(position, proof, seat));
            relevant |= proof;
            return leave(NodeExit::winnersThenTopTrumps, true);
        }
        // Step 7, defendersHoldTops: with no trumps left, whatever the leader leads the other
        // side wins that trick with its highest card (defendersHoldEveryLedSuit), which
        // refutes a target of every trick; and when one defender holds those cards, it goes
        // on to cash its winners in the other suits (defenderCashesAfterAnyLead).
        const int32_t defendersNeed = tricks - target + 1;
        if (!trumpsLeft &&
            (defendersNeed == 1 ? defendersHoldEveryLedSuit(position, seat, proof)
                                : defenderCashesAfterAnyLead(position, trumps, seat,
                                                             defendersNeed, proof))) {
            assert(proof != 0 && isProofOf(position, proof, nextSeat(seat)));
            relevant |= proof;
            return leave(NodeExit::defendersHoldTops, false);
        }
        // Step 8, shortOfEveryTrick or defendersShortOfEveryTrick: with no trumps left, a side
        // that needs every trick takes them only if the suits it heads hold enough of them
        // (shortOfEveryTrick): the leader's side needing them all fails, and the other side
        // needing them all leaves the leader's side its one trick.
        if (!trumpsLeft && (target == tricks || target == 1)) {
            const bool leadersNeedAll = target == tricks;
            CardSet tops = 0;
            if (shortOfEveryTrick(position, leadersNeedAll ? seat : nextSeat(seat), tops)) {
                assert(isProofOf(position, tops, kNoSeat));
                relevant |= tops;
                return leadersNeedAll ? leave(NodeExit::shortOfEveryTrick, false)
                                      : leave(NodeExit::defendersShortOfEveryTrick, true);
            }
        }
    }
    // Step 9, tableHit: a stored bound of a position agreeing on the stored cards decides
    // (TranspositionTable::probe).
    if (const int known = transTable->probe(position, seat, target, relevant))
        return leave(NodeExit::tableHit, known > 0);
    // The leads' refuting card is read at step 11; most nodes have left by now, so its slot
    // starts loading only here, the count of step 10 hiding the wait.
    const CutoffKey cutoffKey = accelerated ? atTarget(leadCutoffKey(position, seat), target) : 0;
    if (accelerated) cutoffs->prefetch(cutoffKey);
    // Step 10, throughPartner: the leader cashes its winners, then partner's
    // (cashesThroughPartner); it costs more to count than most probes, so it waits for the
    // table.
    if (mayCash) {
        CardSet proof = 0;
        if (cashesThroughPartner(position, trumps, seat, own, target, proof)) {
            assert(proof != 0 && isProofOf(position, proof, seat));
            relevant |= proof;
            return leave(NodeExit::throughPartner, true);
        }
    }
    // Step 11, leadSucceeded or everyLeadFailed: the leads themselves, and the answer stored.
    const bool ok = searchLeads(target, seat, cutoffKey, relevant);
    return leave(ok ? NodeExit::leadSucceeded : NodeExit::everyLeadFailed, ok);
}

bool Solver::searchLeads(int32_t target, Seat seat, CutoffKey cutoffKey, CardSet& relevant) {
    MoveList moves;
    const int count = position.leadMoves(seat, moves);
    const bool accelerated = mode == SearchMode::accelerated;
    // The lead that last refuted a leader of this hand goes first; the others are ordered
    // only if it fails.
    Card refuter = -1;
    if (accelerated && count > 1) {
        refuter = putFirst(moves, count, cutoffs->find(cutoffKey));
        if (refuter < 0) orderLeadMoves(seat, moves, 0, count);
    }
    const int32_t nextTarget = position.tricksLeft() - target + 1;
    CardSet decided;
    Card succeeded = -1;
    const bool skipProven = accelerated;
    const auto tryLead = [&](Card card, CardSet& child) {
        position.playCard(card, seat);
        TrickState trick;
        trick.openTrick(seat, card);
        const bool reached = !searchSecond(nextTarget, nextSeat(seat), child, trick);
        position.unplayCard();
        if (reached) succeeded = card;
        return reached;
    };
    const bool ok = firstSuccess(moves, count, skipProven, decided, tryLead, [&] {
        if (refuter >= 0) orderLeadMoves(seat, moves, 1, count);
    });
    if (ok && accelerated && count > 1 && succeeded != refuter)
        cutoffs->remember(cutoffKey, succeeded);
    if (accelerated) decided = trimBottomRuns(position, decided);
    if (ok)
        transTable->storeSuccess(position, seat, decided, target);
    else
        transTable->storeFailure(position, seat, decided, target);
    relevant |= decided;
    return ok;
}

bool Solver::takesTrickInProgress(Seat seat, const TrickState& trick, CardSet& relevant,
                                  Seat& taker) const {
    // The next seat is the only opponent still to play: second hand's partner plays last.
    const Seat last = nextSeat(seat);
    // The winning card's rank decides only if another card of its suit may fall in the trick.
    const auto decidedBy = [&](const TrickState& after, CardSet stillToPlay) {
        if (after.contested || (stillToPlay & suitMask(after.winningSuit)))
            relevant |= cardsAtOrAbove(after.winningCard);
        return true;
    };
    // Third hand: partner's card holds the trick against fourth hand.
    // A hand of the side still to play may have to overtake its partner's card: the trick is
    // the side's either way, but the lead after it is known only when that hand may play
    // under the card or discard.
    const auto mayPlayUnder = [&](Seat hand, Card card) {
        const CardSet held = position.hands[hand] & suitMask(suitOf(card));
        return !held || (held & ~cardsAtOrAbove(card));
    };
    if (sideOf(trick.winner) == sideOf(seat) && !canOvertake(last, trick)) {
        taker = mayPlayUnder(seat, trick.winningCard) ? trick.winner : kNoSeat;
        return decidedBy(trick, position.hands[seat] | position.hands[last]);
    }
    // Its highest card of the suit led, or else its highest trump, takes the trick and the
    // opponent still to play cannot beat it.
    const CardSet hand = position.hands[seat];
    CardSet pool = hand & suitMask(trick.leadSuit);
    if (!pool && trumps != kNoTrumps) pool = hand & suitMask(trumps);
    if (!pool) return false;
    const Card best = highestCard(pool);
    TrickState after = trick;
    after.addToTrick(seat, best, trumps);
    if (after.winner != seat || canOvertake(last, after)) return false;
    const bool partnerLater = nextSeat(last) != trick.leader;
    const CardSet laterHands = position.hands[last] |
                               (partnerLater ? position.hands[nextSeat(last)] : 0);
    taker = !partnerLater || mayPlayUnder(nextSeat(last), best) ? seat : kNoSeat;
    return decidedBy(after, laterHands);
}

bool Solver::cashesAfterTrick(Seat taker, Suit ledSuit, int32_t needed, CardSet& relevant) const {
    OwnCashing own = ownCashing(position, trumps, taker);
    own.total -= own.suits[ledSuit].tricks;
    own.suits[ledSuit] = {};
    return cashesOwnWinners(position, trumps, taker, own, needed, relevant);
}

template <int place>
bool Solver::searchFollower(int32_t target, Seat seat, CardSet& relevant,
                            const TrickState& trick) {
    static_assert(place >= 1 && place <= 3);
    constexpr bool lastHand = place == 3;
    ++counters.followerNodes;
    const bool accelerated = mode == SearchMode::accelerated;
    // The refuting card's slot is read after the moves are generated; its load starts now.
    // A void hand's situation includes the target, and on a deal rich in voids every
    // follower's; following suit on other deals, that costs nodes.
    CutoffKey cutoffKey = accelerated ? followCutoffKey(position, seat, trick, trumps) : 0;
    if (accelerated && (voidRich || !(position.hands[seat] & suitMask(trick.leadSuit))))
        cutoffKey = atTarget(cutoffKey, target);
    if (accelerated) cutoffs->prefetch(cutoffKey);
    // Second or third hand taking the trick in progress reaches a target of one.
    const bool trumpsLeft = trumps != kNoTrumps && (position.remaining & suitMask(trumps));
    if (!lastHand && accelerated && (target == 1 || !trumpsLeft)) {
        CardSet proof = 0;
        Seat taker = kNoSeat;
        if (takesTrickInProgress(seat, trick, proof, taker) &&
            (target == 1 ||
             (taker != kNoSeat && cashesAfterTrick(taker, trick.leadSuit, target - 1, proof)))) {
            assert(isProofOf(position, proof, kNoSeat));
            relevant |= proof;
            return leave(NodeExit::followerTakesTrick, true);
        }
    }
    MoveList moves;
    const int count = position.followMoves(seat, trick, moves);
    // The card that last refuted a follower in this situation goes first; the others are
    // ordered only if it fails.
    Card refuter = -1;
    if (accelerated && count > 1) {
        refuter = putFirst(moves, count, cutoffs->find(cutoffKey));
        if (refuter < 0) orderFollowerMoves(seat, trick, moves, 0, count);
    }
    const int32_t tricks = position.tricksLeft();
    CardSet decided;
    Card succeeded = -1;
    const bool skipProven = accelerated;
    const auto tryFollow = [&](Card card, CardSet& child) {
        succeeded = card;
        position.playCard(card, seat);
        TrickState after = trick;
        after.addToTrick(seat, card, trumps);
        bool reached;
        if constexpr (lastHand) {
            // The winner leads the next trick; the trick just won counts for its side.
            const Seat winner = after.winner;
            reached = sideOf(winner) == sideOf(seat)
                          ? searchLeader(target - 1, winner, child)
                          : !searchLeader(tricks - target, winner, child);
            if (accelerated) child = trimBottomRuns(position, child);
            // A trick decided on rank depends on every card of its suit from the winner up.
            if (after.contested) child |= cardsAtOrAbove(after.winningCard);
        } else {
            reached = !searchFollower<place + 1>(tricks - target + 1, nextSeat(seat), child, after);
        }
        position.unplayCard();
        return reached;
    };
    const bool ok = firstSuccess(moves, count, skipProven, decided, tryFollow, [&] {
        if (refuter >= 0) orderFollowerMoves(seat, trick, moves, 1, count);
    });
    if (ok && accelerated && count > 1 && succeeded != refuter)
        cutoffs->remember(cutoffKey, succeeded);
    relevant |= decided;
    return ok;
}

bool Solver::searchSecond(int32_t target, Seat seat, CardSet& relevant, const TrickState& trick) {
    return searchFollower<1>(target, seat, relevant, trick);
}

bool Solver::searchThird(int32_t target, Seat seat, CardSet& relevant, const TrickState& trick) {
    return searchFollower<2>(target, seat, relevant, trick);
}

bool Solver::searchFourth(int32_t target, Seat seat, CardSet& relevant, const TrickState& trick) {
    return searchFollower<3>(target, seat, relevant, trick);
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

void Solver::setUp(const Deal& deal, const PlayRecord& record, TranspositionTable* table) {
    trumps = deal.trumps;
    position.loadDeal(deal, record);
    transTable = table;
    cutoffs = &table->cutoffs();
    mode = table->mode();
    int voids = 0;
    for (Seat hand = 0; hand < 4; ++hand)
        for (Suit suit = 0; suit < 4; ++suit) voids += position.length(hand, suit) == 0;
    voidRich = voids >= kVoidRichDeal;
    discardsLosersFirst = voids >= kTwoSuitedDeal;
    counters = {};
    Seat seat = nextSeat(deal.declarer);
    for (int32_t i = 0; i < record.numPlayed; ++i) {
        const Card card = record.played[i];
        if (i % 4 == 0)
            rootTrick.openTrick(seat, card);
        else
            rootTrick.addToTrick(seat, card, trumps);
        seat = i % 4 == 3 ? rootTrick.winner : nextSeat(seat);
    }
    rootSeat = seat;
    leadsByClass = trumps == kNoTrumps && voidRich;
}

int Solver::rootMoves(MoveList& moves, Seat& seat) const {
    seat = rootSeat;
    if (position.playedCount % 4 == 0) return position.leadMoves(seat, moves);
    return position.followMoves(seat, rootTrick, moves);
}

bool Solver::canReachFromHere(int32_t side, int32_t target) {
    if (target == 0) return true;
    // On a deal rich in voids the cards that refuted the search at one target, or from another
    // root, mislead the next search: each search starts with an empty memory there.
    if (voidRich) cutoffs->clear();
    const Seat seat = rootSeat;
    const bool ownSide = sideOf(seat) == side;
    const int32_t asked = ownSide ? target : position.tricksLeft() - target + 1;
    CardSet relevant = 0;
    bool answer = false;
    switch (position.playedCount % 4) {
        case 0: answer = searchLeader(asked, seat, relevant); break;
        case 1: answer = searchSecond(asked, seat, relevant, rootTrick); break;
        case 2: answer = searchThird(asked, seat, relevant, rootTrick); break;
        default: answer = searchFourth(asked, seat, relevant, rootTrick); break;
    }
    return ownSide ? answer : !answer;
}

bool Solver::canReach(int32_t side, int32_t target, Card card) {
    if (target <= 0) return true;
    if (target > position.tricksLeft()) return false;
    const TrickState savedTrick = rootTrick;
    const Seat savedSeat = rootSeat;

    position.playCard(card, rootSeat);
    if (position.playedCount % 4 == 1) {
        rootTrick.openTrick(rootSeat, card);
        rootSeat = nextSeat(rootSeat);
    } else {
        rootTrick.addToTrick(rootSeat, card, trumps);
        rootSeat = nextSeat(rootSeat);
        if (position.playedCount % 4 == 0) {
            if (sideOf(rootTrick.winner) == side) --target;
            rootSeat = rootTrick.winner;
        }
    }
    const bool answer = canReachFromHere(side, target);

    rootTrick = savedTrick;
    position.unplayCard();
    rootSeat = savedSeat;
    return answer;
}
