// The search: the double-dummy question at the root and the alpha-beta search of the nodes
// below it, one leader node at a trick's lead and three follower nodes within the trick.
//
// Adding a rule that answers a node early:
//   1. Give it a NodeExit below, at its place in the ladder, and its name in kNodeExitNames.
//   2. Put it in the node as a numbered step ("Step N", renumbering the later steps), in
//      the accelerated mode only, with the comment arguing that it never changes an answer.
//   3. Let it OR into `relevant` the cards its answer rests on, and assert their shape with
//      isProofOf (solver/sure_tricks.h); a rule answering from suit lengths alone adds none.
//   4. Leave through `leave(NodeExit::..., answer)` so that statistics builds count it.
//   5. Break it on purpose once and see the differential of the two modes
//      (tests/differential_test.cpp) fail; then quote `tenace_bench signature` and the node
//      ratio to the peer library in the commit.
#pragma once

#include <array>
#include <cstdint>
#include <iterator>

#include "model/cards.h"
#include "solver/cutoffs.h"
#include "solver/position.h"
#include "solver/stop.h"
#include "solver/sure_tricks.h"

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

// The named exits of a node, in the order the leader's ladder tries them (its steps in
// searchLeader), then the follower's one early exit. Statistics builds
// (TENACE_SEARCH_STATISTICS) count how often each is taken.
enum class NodeExit {
    noTargetLeft,        // step 1: a target of none is reached
    targetPastTricks,    // step 2: more tricks than are left are not
    lastTrick,           // step 3: the last trick, played out
    twoTricks,           // step 3: the last two tricks, by a fixed minimax
    topTrumpsReach,      // step 4: the side on lead's top trumps reach the target
    topTrumpsRefute,     // step 4: the other side's top trumps refute it
    trumpsOverHonoursReach,   // step 5: a hand of the side on lead outnumbers higher trumps
    trumpsOverHonoursRefute,  // step 5: a hand of the other side does
    ownWinners,          // step 6: the leader cashes its own winners
    winnersThenTopTrumps,  // step 6: the leader's winners, then the side's top trumps
    defendersHoldTops,   // step 7: without trumps, the other side heads every suit led
    shortOfEveryTrick,   // step 8: without trumps, the side on lead cannot take every trick
    defendersShortOfEveryTrick,  // step 8: nor can the other side
    tableHit,            // step 9: a stored bound decides
    throughPartner,      // step 10: the leader cashes its winners, then partner's
    leadSucceeded,       // step 11: a lead reached the target
    everyLeadFailed,     // step 11: no lead did
    followerTakesTrick,  // second or third hand surely takes the one trick it needs
    count                // the number of exits, not an exit
};
inline constexpr int kNodeExits = static_cast<int>(NodeExit::count);
inline constexpr const char* kNodeExitNames[] = {
    "no target left",      "target past the tricks", "last trick",          "two tricks",
    "top trumps reach",    "top trumps refute",      "trumps over honours", "honours outnumbered",
    "own winners",         "winners, top trumps",    "defenders' tops",     "short of every trick",
    "defenders short",     "table hit",              "through partner",     "lead succeeded",
    "every lead failed",   "follower takes trick"};
static_assert(std::size(kNodeExitNames) == kNodeExits, "one name for each NodeExit");

// Work counters of the search, for benchmarks; they never steer it. `exits` stays zero but in
// statistics builds.
struct SearchCounters {
    uint64_t leaderNodes = 0;
    uint64_t followerNodes = 0;
    uint64_t lastTricks = 0;
    std::array<uint64_t, kNodeExits> exits{};

    SearchCounters& operator+=(const SearchCounters& other) {
        leaderNodes += other.leaderNodes;
        followerNodes += other.followerNodes;
        lastTricks += other.lastTricks;
        for (int i = 0; i < kNodeExits; ++i) exits[i] += other.exits[i];
        return *this;
    }
};

// The search context for one position of one deal: the position the search plays cards in,
// and the root's seat to play and trick in progress, which only the root calls change.
// The leader's score of the leads of one suit, before the card: `winning` for a lead that
// wins the trick at once, `losing` for one that does not. A lead wins when partner's top
// card beats the opponents' (`partnerWins`) or, with `leaderTops`, when it is of the
// leader's highest group; an opponent's ruff clears both.
struct LeadSuitScore {
    int winning = 0;
    int losing = 0;
    bool leaderTops = false;
    bool partnerWins = false;
};

struct Solver {
    SearchMode mode;  // the table's mode
    Strain trumps;
    Position position;
    TranspositionTable* transTable;
    CutoffMemory* cutoffs;  // the table's refuting cards (accelerated mode)
    Seat rootSeat;
    TrickState rootTrick;
    SearchCounters counters;
    const StopFlag* stop = nullptr;  // when set, the search ends with SolveStopped
    // Accelerated mode: leads ordered by their class first (noTrumpLeadClass), then from the
    // leader's shorter suits. The scores alone order ordinary deals better, the classes
    // no-trump deals rich in voids, whose opponents' discards the scores count as the widest
    // leads.
    bool leadsByClass = false;
    // A deal with kVoidRichDeal voids or more (cutoffs.h), set at each solve's start.
    bool voidRich = false;
    // A deal with eight voids or more, set at each solve's start: there a void hand in no
    // trumps discards first from the suits the other side heads (orderFollowerMoves).
    bool discardsLosersFirst = false;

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
    // The leader's ladder: the counts that settle the question, the table, the cheaper sure
    // tricks before the probe and the costlier after it, and last the leads themselves; every
    // step that answers leaves through its named exit.
    bool searchLeader(int32_t target, Seat seat, CardSet& relevant);
    // The leader tries its leads and stores the answer. In the accelerated mode the lead that
    // last refuted a leader of the same hand at the same target (the refuting-card memory)
    // goes first, then the others by their scores; `cutoffKey` is the leader's situation
    // there (leadCutoffKey at `target`).
    bool searchLeads(int32_t target, Seat seat, CutoffKey cutoffKey, CardSet& relevant);
    // Second, third or fourth hand (`place` 1, 2 or 3 in the trick): one move loop. Second and
    // third hand hand the trick on to the next hand's node; the last hand's policy is to
    // complete the trick and hand the lead to its winner. In the accelerated mode the card
    // that last refuted a follower in the same situation goes first.
    template <int place>
    bool searchFollower(int32_t target, Seat seat, CardSet& relevant, const TrickState& trick);
    bool searchSecond(int32_t target, Seat seat, CardSet& relevant, const TrickState& trick);
    bool searchThird(int32_t target, Seat seat, CardSet& relevant, const TrickState& trick);
    bool searchFourth(int32_t target, Seat seat, CardSet& relevant, const TrickState& trick);
    bool winsLastTrick(Seat seat, CardSet& relevant);
    // Answers `answer` through `exit`, counting it in statistics builds.
    bool leave(NodeExit exit, bool answer) {
#ifdef TENACE_SEARCH_STATISTICS
        ++counters.exits[static_cast<int>(exit)];
#else
        static_cast<void>(exit);
#endif
        return answer;
    }
    // Accelerated mode, with trumps still to be played, their top run `top` (topTrumps): +1
    // when the top trumps of the side of `seat`, on lead, reach `target`, -1 when the other
    // side's refute it, else 0; ORs the trumps the count rests on into `relevant` when they
    // decide.
    int topTrumpsAnswer(const TopTrumps& top, int32_t target, Seat seat, CardSet& relevant) const;
    // Accelerated mode, with trumps still to be played: the same past the top run, +1 when a
    // hand of the side on lead holds `target` more of the highest trumps than the other side,
    // -1 when a hand of the other side refutes it so (trumpsOverHonours), else 0; ORs those
    // highest trumps into `relevant` when they decide.
    int trumpsOverHonoursAnswer(int32_t target, Seat seat, CardSet& relevant) const;
    // Accelerated mode: puts first the follower's likeliest best move. Following suit, the
    // lowest cards come first when no card of its own can change who takes the trick (none
    // beats the winning card, partner holds it, or the next hand beats our top card with the
    // same cards as partner's); otherwise the cards that beat the winning card, the cheapest
    // first when the next hand cannot beat them, else the highest first, then the others,
    // the lowest first. A void hand ruffs or overruffs first, the cheapest trump first,
    // unless partner holds the trick; then it discards the lowest card of each side suit,
    // the longest suit first (with `discardsLosersFirst`, in no trumps, the suits the other
    // side heads before those its own side heads). The moves stay the same; only those from
    // `first` on move.
    void orderFollowerMoves(Seat seat, const TrickState& trick, MoveList& moves, int first,
                            int count) const;
    // Second or third hand: whether the side of `seat` surely takes the trick in progress,
    // whatever the opponents still to play do; ORs the cards that decide it into `relevant`
    // and sets `taker` to the hand that takes it.
    bool takesTrickInProgress(Seat seat, const TrickState& trick, CardSet& relevant,
                              Seat& taker) const;
    // With no trumps left, after `taker` takes the trick in progress, led in `ledSuit`:
    // whether it cashes `needed` tricks at once with its own winners in the other suits, which
    // the trick cannot touch (every hand still to play in it follows the suit led or discards,
    // and discards only shorten other hands). ORs their cards into `relevant` when it does.
    bool cashesAfterTrick(Seat taker, Suit ledSuit, int32_t needed, CardSet& relevant) const;
    // Whether `player`, still to play to `trick`, holds a card that would take it.
    bool canOvertake(Seat player, const TrickState& trick) const;
    // Second hand `seat`: whether its partner, last to play, surely beats the card led and
    // every card third hand may play.
    bool fourthHandHolds(Seat seat, const TrickState& trick) const;
    // Accelerated mode: the leads by their scores, the highest first, or with `leadsByClass`
    // by class, then from the leader's shorter suits, then by score. Only the moves from
    // `first` on move.
    void orderLeadMoves(Seat seat, MoveList& moves, int first, int count) const;
    // The part of a lead's score that its suit alone decides (see LeadSuitScore).
    LeadSuitScore leadSuitScore(Seat seat, Suit suit) const;
    // How likely the lead of `card` (of the move `group`) is to decide the search quickly:
    // the fewer cards the opponents may play to it, the likelier it wins the trick or sets up
    // the next round, the higher. With `topFirst`, of the leads of a suit that do not win the
    // trick at once, the top card scores highest, then the lowest. `suitScore` is
    // leadSuitScore of the card's suit.
    int leadScore(Seat seat, Card card, CardSet group, bool topFirst,
                  const LeadSuitScore& suitScore) const;
    // With `leadsByClass`, the classes the leads are ordered by before anything else, the
    // highest first: toward a tenace of partner's over the next hand; a suit in which the side
    // holds two of the three highest cards and both opponents follow; the others. Within
    // each, a suit's highest and lowest cards come before its middle ones.
    int noTrumpLeadClass(Seat seat, Card card, CardSet group) const;
};
