// The search position: hands, cards played, the shape key and the trick in progress.
// The search changes it only by playing cards and taking them back in last-in, first-out order.
#pragma once

#include <array>
#include <cstdint>

#include "model/cards.h"
#include "solver/stop.h"

// Sixteen 4-bit counters: bits 16*seat + 4*suit hold how many cards of the suit the seat holds.
using ShapeKey = uint64_t;

constexpr ShapeKey shapeUnit(Seat seat, Suit suit) { return ShapeKey{1} << (16 * seat + 4 * suit); }

// The trick in progress; meaningful only while a trick is in progress.
struct TrickState {
    Seat leader;
    Seat winner;
    Card winningCard;
    int32_t contested;  // a card of winningSuit followed the card that made it the winning suit
    Suit leadSuit;
    Suit winningSuit;

    void openTrick(Seat seat, Card card) {
        leader = winner = seat;
        winningCard = card;
        contested = false;
        leadSuit = winningSuit = suitOf(card);
    }
    void addToTrick(Seat seat, Card card, Strain trumps) {
        const Suit suit = suitOf(card);
        if (suit == winningSuit) {
            contested = true;
            if (card > winningCard) {
                winner = seat;
                winningCard = card;
            }
        } else if (suit == trumps) {
            contested = false;
            winningSuit = trumps;
            winner = seat;
            winningCard = card;
        }
    }

    bool operator==(const TrickState&) const = default;
};

inline constexpr int kMaxMoves = 13;

// A move list: the card played for each move (the lowest of its group) and the whole group.
struct MoveList {
    std::array<Card, kMaxMoves> moveCards;
    std::array<CardSet, kMaxMoves> moveGroups;
};

// Fields of `width` bits packed from bit 0 up: the field at `index` taken out or put in, the
// fields after it moving down or up one place.
template <typename Word>
constexpr Word removeField(Word fields, int index, int width) {
    const Word before = (Word{1} << index * width) - 1;
    return (fields & before) | (fields >> width & ~before);
}
template <typename Word>
constexpr Word insertField(Word fields, int index, int width, Word value) {
    const Word before = (Word{1} << index * width) - 1;
    return (fields & before) | value << index * width | (fields & ~before) << width;
}

struct Position {
    int32_t trickCount;
    Strain strain;
    int32_t playedCount;
    std::array<Card, kNumCards> playedCards;
    std::array<Seat, kNumCards> playedBy;
    CardSet remaining;
    std::array<CardSet, 4> hands;
    ShapeKey shapeKey;
    // Each suit's cards still to be played in order from the highest down: the seats holding
    // them, two bits a card (the play seen in card order, which is all that decides it), and
    // their ranks, four bits a card.
    std::array<uint32_t, 4> rankSeats;
    std::array<uint64_t, 4> rankOrder;

    void loadDeal(const Deal& deal, const PlayRecord& record);

    void playCard(Card card, Seat seat) {
        playedCards[playedCount] = card;
        playedBy[playedCount] = seat;
        ++playedCount;
        const int above = cardsAbove(card);
        rankSeats[suitOf(card)] = removeField(rankSeats[suitOf(card)], above, 2);
        rankOrder[suitOf(card)] = removeField(rankOrder[suitOf(card)], above, 4);
        hands[seat] ^= cardBit(card);
        remaining ^= cardBit(card);
        shapeKey -= shapeUnit(seat, suitOf(card));
    }
    void unplayCard() {
        --playedCount;
        const Card card = playedCards[playedCount];
        const Seat seat = playedBy[playedCount];
        hands[seat] ^= cardBit(card);
        remaining ^= cardBit(card);
        shapeKey += shapeUnit(seat, suitOf(card));
        enterInOrder(card, seat);
    }
    // The suit's cards from the top down to its `count`-th highest card still to be played
    // (none for a count of 0), played cards among them.
    CardSet topCards(Suit suit, int count) const {
        if (count == 0) return 0;
        const auto rank = static_cast<Rank>(rankOrder[suit] >> 4 * (count - 1) & 15);
        return cardsAtOrAbove(makeCard(rank, suit));
    }
    // Cards of the suit of `card` still to be played and ranked above it.
    int cardsAbove(Card card) const {
        return __builtin_popcountll(remaining & cardsAtOrAbove(card) & ~cardBit(card));
    }
    // Enters `card`, already among the remaining cards, held by `seat`, in the card order.
    void enterInOrder(Card card, Seat seat) {
        const int above = cardsAbove(card);
        rankSeats[suitOf(card)] = insertField(rankSeats[suitOf(card)], above, 2, uint32_t(seat));
        rankOrder[suitOf(card)] =
            insertField(rankOrder[suitOf(card)], above, 4, uint64_t(rankOf(card)));
    }

    // How many cards of the suit the seat holds.
    int length(Seat seat, Suit suit) const {
        return static_cast<int>(shapeKey >> (16 * seat + 4 * suit) & 15);
    }

    // Tricks still to be played, the trick in progress counted whole.
    int32_t tricksLeft() const { return trickCount - playedCount / 4; }

    // The cards that were in play when the trick in progress began: they alone separate
    // cards of one hand into different moves.
    CardSet inPlayAtTrickStart() const {
        CardSet inPlay = remaining;
        for (int32_t i = playedCount & ~3; i < playedCount; ++i) inPlay |= cardBit(playedCards[i]);
        return inPlay;
    }

    // Moves of `seat` on lead; returns their number.
    int leadMoves(Seat seat, MoveList& moves) const;
    // Moves of `seat` following to `trick`; returns their number.
    int followMoves(Seat seat, const TrickState& trick, MoveList& moves) const;
};

class TranspositionTable;
struct OwnCashing;

// How much the search prunes. Both modes answer every question alike. The reference mode
// visits exactly the nodes of the plain search, pruned by nothing but the table and the card
// grouping, so its node count is the benchmark's signature; the accelerated mode adds pruning
// that never changes an answer and is what the program uses.
enum class SearchMode { accelerated, reference };

#ifdef TENACE_SEARCH_NODE_LIMIT
// Thrown by the search once it has visited TENACE_SEARCH_NODE_LIMIT nodes in one solver call;
// only builds that bound the work of the search (the fuzzing build) define the limit.
struct SearchLimitReached {};
#endif

// Work counters of the search, for benchmarks; they never steer it.
struct SearchCounters {
    uint64_t leaderNodes = 0;
    uint64_t followerNodes = 0;
    uint64_t lastTricks = 0;

    SearchCounters& operator+=(const SearchCounters& other) {
        leaderNodes += other.leaderNodes;
        followerNodes += other.followerNodes;
        lastTricks += other.lastTricks;
        return *this;
    }
};

// The search context for one position of one deal.
struct Solver {
    SearchMode mode;  // the table's mode
    Strain trumps;
    Position position;
    TranspositionTable* transTable;
    Seat seatToPlay;
    TrickState trick;
    SearchCounters counters;
    const StopFlag* stop = nullptr;  // when set, the search ends with SolveStopped

    // Throws SolveStopped when the stop flag is set.
    void checkStop() const {
        if (stop != nullptr && stop->load(std::memory_order_relaxed)) throw SolveStopped{};
    }

    void setUp(const Deal& deal, const PlayRecord& record, TranspositionTable* table);

    // Moves of the seat to play at the root; sets `seat` to it.
    int rootMoves(MoveList& moves, Seat& seat) const;

    // Answers whether `side` can take at least `target` tricks from the trick in progress
    // on, after the seat to play plays `card`. Leaves the Solver as it found it.
    bool canReach(int32_t side, int32_t target, Card card);

    // Answers whether `side` can take at least `target` tricks from the trick in progress
    // on, the seat to play choosing its card. Leaves the Solver as it found it.
    bool canReachFromHere(int32_t side, int32_t target);

  private:
    bool searchLeader(int32_t target, Seat seat, CardSet& relevant);
    // Second or third hand: tries each move and hands the trick on to the node `Next`.
    template <bool (Solver::*Next)(int32_t, Seat, CardSet&, const TrickState&)>
    bool searchFollower(int32_t target, Seat seat, CardSet& relevant, const TrickState& trick);
    bool searchSecond(int32_t target, Seat seat, CardSet& relevant, const TrickState& trick);
    bool searchThird(int32_t target, Seat seat, CardSet& relevant, const TrickState& trick);
    bool searchFourth(int32_t target, Seat seat, CardSet& relevant, const TrickState& trick);
    bool winsLastTrick(Seat seat, CardSet& relevant);
    // Accelerated mode: +1 when sure tricks show that the side of `seat`, on lead, reaches
    // `target`, -1 when they show it does not, else 0; ORs the cards they rest on into
    // `relevant` when they decide. Top trumps, the leader's own winners and the other side's
    // highest cards: the counts cheaper than a probe. When it answers 0, `own` holds the
    // leader's own winners, for the count through partner.
    int sureTricksAnswer(int32_t target, Seat seat, CardSet& relevant, OwnCashing& own) const;
    // Accelerated mode: puts first the follower's likeliest best move. With the trick held by
    // partner for good, or when no card can take it, the lowest cards come first and trumps
    // last; when a card can take it, the usual order stands, the highest first. The moves stay
    // the same.
    void orderFollowerMoves(Seat seat, const TrickState& trick, MoveList& moves, int count) const;
    // Second or third hand: whether the side of `seat` surely takes the trick in progress,
    // whatever the opponents still to play do; ORs the cards that decide it into `relevant`.
    bool takesTrickInProgress(Seat seat, const TrickState& trick, CardSet& relevant) const;
    // Whether `player`, still to play to `trick`, holds a card that would take it.
    bool canOvertake(Seat player, const TrickState& trick) const;
    // Accelerated mode: the lead that last succeeded in a position of the same table list goes
    // first; then the leader cashes a suit whose highest card it holds, leads low towards a
    // suit whose highest card partner holds, and tries the rest in the usual order.
    void orderLeadMoves(Seat seat, MoveList& moves, int count) const;
};
