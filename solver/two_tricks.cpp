#include "solver/two_tricks.h"

// Why the proofs hold. A proof is, suit by suit, a run of cards from some card X up to the
// ace; a position P' with the same suit lengths per hand and the same holders of every card of
// the proof as this position P. Each hand of P' then holds, in each suit, the same cards from X
// up and as many below X as in P, so every line of play of P' has a line of P that plays the
// same cards from X up and a card below X wherever P' plays one; legality rests on suit
// lengths alone. Along such a pair of lines:
// - a trick whose winning suit (trumps if any fell, else the suit led) was played by one hand
//   only is won by that hand in both;
// - one whose winning card is in the proof, with the suit's cards above it, is won by the
//   same hand in both: the cards of that suit below it in the trick are below it in P' too;
// - one whose winning suit only one side played is won by that side in both, whatever the
//   ranks; which hand of the side wins is then left open, so the proof then also holds the
//   last trick as led by either hand of the side.
// A hand's choice reaching its side's goal rests on the proof of that one card's lines; a hand
// whose every card fails its side rests on the union of all their proofs, so that each card of
// P' is answered by a line of P.

namespace {

struct Line {
    bool reached;  // the leader's side takes its target
    CardSet proof;
};

// The cards of the trick that can win it: its trumps, or else the cards of the suit led.
CardSet winningPool(CardSet trick, Suit ledSuit, CardSet trumpMask) {
    const CardSet ruffs = trick & trumpMask;
    return ruffs ? ruffs : trick & suitMask(ledSuit);
}

struct Trick {
    int winner;          // the winning hand's place, counted from the first trick's leader
    CardSet seatProof;   // what settles which hand wins it
    CardSet sideProof;   // what settles which side wins it
};

// The trick in which the hand at `place` i plays `played[i]` (one card each), led from
// `leaderPlace`.
Trick playTrick(const std::array<CardSet, 4>& played, int leaderPlace, CardSet trumpMask) {
    const CardSet trick = played[0] | played[1] | played[2] | played[3];
    const CardSet pool = winningPool(trick, suitOf(highestCard(played[leaderPlace])), trumpMask);
    const Card top = highestCard(pool);
    int winner = 0;
    while (!(played[winner] & cardBit(top))) ++winner;
    const CardSet rank = cardsAtOrAbove(top);
    const bool sideOfLeaderPlays = pool & (played[0] | played[2]);
    const bool otherSidePlays = pool & (played[1] | played[3]);
    return {winner, (pool & (pool - 1)) ? rank : 0,
            sideOfLeaderPlays && otherSidePlays ? rank : 0};
}

struct Ending {
    std::array<CardSet, 4> hands;  // by place from the leader
    CardSet trumpMask;
    CardSet remaining;
    int32_t target;
};

// The first trick played: its outcome, then the last trick, which plays itself.
Line afterFirstTrick(const Ending& ending, const std::array<CardSet, 4>& played) {
    const Trick first = playTrick(played, 0, ending.trumpMask);
    const bool firstOurs = first.winner % 2 == 0;
    if (firstOurs == (ending.target == 1)) return {firstOurs, first.sideProof};
    const std::array<CardSet, 4> last = {ending.hands[0] ^ played[0], ending.hands[1] ^ played[1],
                                         ending.hands[2] ^ played[2], ending.hands[3] ^ played[3]};
    const Trick byWinner = playTrick(last, first.winner, ending.trumpMask);
    const bool reached = byWinner.winner % 2 == 0;
    if (!first.sideProof && first.seatProof) {
        // Only the winner's side played the first trick's winning suit: either hand of the
        // side may lead the last trick, so it must go the same way from both.
        const Trick byPartner = playTrick(last, (first.winner + 2) % 4, ending.trumpMask);
        if ((byPartner.winner % 2 == 0) == reached)
            return {reached, byWinner.sideProof | byPartner.sideProof};
    }
    return {reached, first.seatProof | byWinner.sideProof};
}

// The hand at `place` chooses its card; those from `place` on play their best.
template <int place>
Line bestLine(const Ending& ending, std::array<CardSet, 4>& played) {
    if constexpr (place == 4) {
        return afterFirstTrick(ending, played);
    } else {
        constexpr bool leadersSide = place % 2 == 0;
        CardSet options = ending.hands[place];
        if constexpr (place > 0) {
            const CardSet following = options & suitMask(suitOf(highestCard(played[0])));
            if (following) options = following;
        }
        CardSet failures = 0;
        CardSet bestProof = 0;
        int bestCount = -1;
        for (; options; options &= options - 1) {
            played[place] = lowestBit(options);
            const Line line = bestLine<place + 1>(ending, played);
            if (line.reached != leadersSide) {
                failures |= line.proof;
                continue;
            }
            const int count = __builtin_popcountll(line.proof & ending.remaining);
            if (bestCount < 0 || count < bestCount) {
                bestCount = count;
                bestProof = line.proof;
                if (count == 0) break;
            }
        }
        if (bestCount >= 0) return {leadersSide, bestProof};
        return {!leadersSide, failures};
    }
}

}  // namespace

bool reachesInTwoTricks(const std::array<CardSet, 4>& hands, Strain trumps, Seat leader,
                        int32_t target, CardSet& relevant) {
    Ending ending;
    for (int place = 0; place < 4; ++place) ending.hands[place] = hands[(leader + place) & 3];
    ending.trumpMask = trumps == kNoTrumps ? 0 : suitMask(trumps);
    ending.remaining = hands[0] | hands[1] | hands[2] | hands[3];
    ending.target = target;
    std::array<CardSet, 4> played{};
    const Line line = bestLine<0>(ending, played);
    relevant |= line.proof;
    return line.reached;
}
