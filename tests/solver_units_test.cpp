// The solver's parts on hand-made positions: set-up, trick state, moves, table, driver.
#include <gtest/gtest.h>

#include <vector>

#include "solver/bottom_run.h"
#include "solver/cutoffs.h"
#include "solver/driver.h"
#include "solver/sure_tricks.h"
#include "support.h"

namespace {

using testing_support::dealFromHands;

Card card(const char* token) { return parseCardToken(token); }

CardSet cardsOf(std::initializer_list<const char*> tokens) {
    CardSet set = 0;
    for (const char* token : tokens) set |= cardBit(card(token));
    return set;
}

PlayRecord recordOf(std::initializer_list<const char*> tokens) {
    PlayRecord record;
    for (const char* token : tokens) record.played[record.numPlayed++] = card(token);
    return record;
}

// The position before any card is played of a deal given as its four hands, North first.
Position positionOf(const char* const (&hands)[4]) {
    Position position;
    position.loadDeal(dealFromHands(hands[0], hands[1], hands[2], hands[3]), PlayRecord{});
    return position;
}

// A full deal; North declares, so East leads.
Deal fullDeal(Strain trumps) {
    Deal deal = dealFromHands("AKQJ.T98.765.432", "T98.765.432.AKQJ", "765.432.AKQJ.T98",
                              "432.AKQJ.T98.765");
    deal.trumps = trumps;
    deal.declarer = 0;
    return deal;
}

TEST(SolverSetUp, FullDealBeforeAndDuringPlay) {
    const Deal deal = fullDeal(3);
    TranspositionTable table;
    Solver solver;
    solver.setUp(deal, PlayRecord{}, &table);
    EXPECT_EQ(solver.position.trickCount, 13);
    EXPECT_EQ(solver.position.remaining, (CardSet{1} << 52) - 1);
    EXPECT_EQ(solver.rootSeat, 1);
    for (Seat seat = 0; seat < 4; ++seat) {
        int total = 0;
        for (Suit suit = 0; suit < 4; ++suit) total += (solver.position.shapeKey >> (16 * seat + 4 * suit)) & 15;
        EXPECT_EQ(total, 13);
    }

    // A completed trick: its winner (East, with the club ace) is to play, and the trick state
    // still shows the trick.
    const PlayRecord trick = recordOf({"CA", "C8", "C5", "C2"});
    solver.setUp(deal, trick, &table);
    EXPECT_EQ(solver.rootSeat, 1);
    EXPECT_EQ(solver.rootTrick.winningCard, card("CA"));
    EXPECT_EQ(solver.position.inPlayAtTrickStart(), solver.position.remaining);

    // Mid-trick: the trick's cards still count as in play and the next seat clockwise plays.
    const PlayRecord partial = recordOf({"CA", "C8", "C5", "C2", "CK", "C9"});
    solver.setUp(deal, partial, &table);
    EXPECT_EQ(solver.rootSeat, 3);
    EXPECT_EQ(solver.position.inPlayAtTrickStart(),
              solver.position.remaining | cardsOf({"CK", "C9"}));
    EXPECT_EQ(solver.rootTrick.leader, 1);
    EXPECT_EQ(solver.rootTrick.winner, 1);
    EXPECT_TRUE(solver.rootTrick.contested);

    // Twenty dealt cards give five tricks.
    Deal small = deal;
    for (Card c = 20; c < kNumCards; ++c) small.holder[c] = kNoSeat;
    solver.setUp(small, PlayRecord{}, &table);
    EXPECT_EQ(solver.position.trickCount, 5);
}

// The seats of each suit's remaining cards from the highest down, found rank by rank.
std::array<uint32_t, 4> rankSeatsByRanks(const Position& position) {
    std::array<uint32_t, 4> seats{};
    for (Suit suit = 0; suit < 4; ++suit) {
        int place = 0;
        for (Rank rank = 12; rank >= 0; --rank) {
            const Card c = makeCard(rank, suit);
            if (!(position.remaining & cardBit(c))) continue;
            for (Seat seat = 0; seat < 4; ++seat)
                if (position.hands[seat] & cardBit(c)) seats[suit] |= uint32_t(seat) << place;
            place += 2;
        }
    }
    return seats;
}

// Whether each suit's top cards, for every count up to the cards left, are those found rank by
// rank.
bool topCardsAgreeWithRanks(const Position& position) {
    for (Suit suit = 0; suit < 4; ++suit) {
        int count = 0;
        for (Rank rank = 12; rank >= 0; --rank) {
            const Card c = makeCard(rank, suit);
            if (!(position.remaining & cardBit(c))) continue;
            if (position.topCards(suit, ++count) != cardsAtOrAbove(c)) return false;
        }
    }
    return true;
}

TEST(PositionPlay, CardOrderFollowsEveryPlayAndUnplay) {
    Position position;
    position.loadDeal(fullDeal(4), PlayRecord{});
    EXPECT_EQ(position.rankSeats, rankSeatsByRanks(position));
    EXPECT_TRUE(topCardsAgreeWithRanks(position));
    const std::pair<const char*, Seat> plays[] = {{"CT", 2}, {"CA", 1}, {"C2", 0}, {"C6", 3},
                                                 {"HK", 3}, {"H8", 0}, {"SA", 0}, {"H2", 2}};
    for (const auto& [token, seat] : plays) {
        position.playCard(card(token), seat);
        EXPECT_EQ(position.rankSeats, rankSeatsByRanks(position)) << "after " << token;
        EXPECT_TRUE(topCardsAgreeWithRanks(position)) << "after " << token;
    }
    for (int i = 0; i < 8; ++i) {
        position.unplayCard();
        EXPECT_EQ(position.rankSeats, rankSeatsByRanks(position)) << "undo " << i;
        EXPECT_TRUE(topCardsAgreeWithRanks(position)) << "undo " << i;
    }
}

TEST(PositionPlay, PlayAndUnplayRestoreTheShape) {
    const Deal deal = fullDeal(4);
    Position position;
    position.loadDeal(deal, PlayRecord{});
    const Position before = position;
    // North plays its last three clubs: the counter falls to 0.
    EXPECT_EQ(position.voids(), 0);
    for (const char* token : {"C4", "C3", "C2"}) position.playCard(card(token), 0);
    EXPECT_EQ((position.shapeKey >> 0) & 15, 0u);
    EXPECT_EQ(position.hands[0] & suitMask(0), 0u);
    EXPECT_EQ(position.voids(), 1);
    for (int i = 0; i < 3; ++i) position.unplayCard();
    EXPECT_EQ(position.voids(), 0);
    EXPECT_EQ(position.shapeKey, before.shapeKey);
    EXPECT_EQ(position.hands, before.hands);
    EXPECT_EQ(position.remaining, before.remaining);
    EXPECT_EQ(position.playedCount, 0);
}

TEST(PositionPlay, VoidsCountEverySuitAHandLacks) {
    // Suit lengths of every size up to 13, whose counters hold any of their four bits.
    const struct {
        const char* hands[4];
        int voids;
    } cases[] = {
        {{"AKQJT98765432...", ".AKQJT98765432..", "..AKQJT98765432.", "...AKQJT98765432"}, 12},
        {{"AKQJT987.AKQJT..", "6543.9876.AKQ.AK", "2.5432.JT98.QJT9", "..765432.8765432"}, 4},
        {{"..KJ9753.AQT8642", ".AQT8642..KJ9753", "AQT8642.KJ9753..", "KJ9753..AQT8642."}, 8},
    };
    for (const auto& c : cases) {
        const Position position = positionOf(c.hands);
        EXPECT_EQ(position.voids(), c.voids) << c.hands[0];
    }
}

struct TrickCase {
    const char* name;
    Strain trumps;
    std::vector<const char*> cards;  // played by North, East, South, West in turn
    Seat winner;
    bool contested;
    Suit winningSuit;
};

TEST(TrickStateCases, WinnerContestedAndWinningSuit) {
    const std::vector<TrickCase> cases = {
        {"trumps led and followed", 3, {"S5", "SK", "S9"}, 1, true, 3},
        {"ruffed", 3, {"H5", "S2"}, 1, false, 3},
        {"ruffed then over-ruffed", 3, {"H5", "S2", "S4"}, 2, true, 3},
        {"lower trump after a ruff", 3, {"H5", "S4", "S2"}, 1, true, 3},
        {"discard changes nothing", 3, {"H5", "D2"}, 0, false, 2},
        {"no trumps never ruff", 4, {"H5", "S2", "HA"}, 2, true, 2},
        {"suit led after a ruff never wins", 0, {"H5", "C2", "HA"}, 1, false, 0},
    };
    for (const TrickCase& c : cases) {
        TrickState trick;
        trick.openTrick(0, card(c.cards[0]));
        for (size_t i = 1; i < c.cards.size(); ++i)
            trick.addToTrick(static_cast<Seat>(i), card(c.cards[i]), c.trumps);
        EXPECT_EQ(trick.winner, c.winner) << c.name;
        EXPECT_EQ(static_cast<bool>(trick.contested), c.contested) << c.name;
        EXPECT_EQ(trick.winningSuit, c.winningSuit) << c.name;
        EXPECT_EQ(trick.leader, 0) << c.name;
        EXPECT_EQ(trick.leadSuit, suitOf(card(c.cards[0]))) << c.name;
    }
}

struct MoveCase {
    const char* name;
    Strain trumps;
    std::vector<const char*> played;  // cards of completed tricks
    const char* hand;                 // the hand of the seat to move, as hand text
    std::vector<const char*> trick;   // cards already in the trick in progress
    std::vector<std::vector<const char*>> moves;  // expected groups in order, lowest card first
};

TEST(MoveOrder, GroupsAndOrder) {
    const std::vector<MoveCase> cases = {
        {"leader, one suit", 4, {}, "AK53...", {}, {{"SK", "SA"}, {"S3"}, {"S5"}}},
        {"leader, king gone in an earlier trick", 4, {"HK", "C2", "C3", "C4"}, ".AQ..",
         {}, {{"HQ", "HA"}}},
        {"third hand, king led to this trick", 4, {}, ".AQ..", {"HK", "H2"},
         {{"HA"}, {"HQ"}}},
        {"leader, eleven cards gone between two", 4,
         {"SK", "SQ", "SJ", "ST", "S9", "S8", "S7", "S6", "S5", "S4", "S3"}, "A2.3..",
         {}, {{"H3"}, {"S2", "SA"}}},
        {"whole remaining suit", 4, {}, "AKQJT98765432...", {}, {{"S2", "S3", "S4", "S5", "S6",
         "S7", "S8", "S9", "ST", "SJ", "SQ", "SK", "SA"}}},
        {"follower with four groups", 4, {}, ".KJ86..", {"HQ"}, {{"HK"}, {"H6"}, {"HJ"}, {"H8"}}},
        {"leader with five groups and other suits", 4, {}, "AQT86.K.3.J5",
         {}, {{"CJ"}, {"D3"}, {"HK"}, {"SA"}, {"C5"}, {"S6"}, {"S8"}, {"ST"}, {"SQ"}}},
        {"void follower ruffs lowest first", 3, {}, "J76...Q5", {"H4"},
         {{"S6", "S7"}, {"C5"}, {"SJ"}, {"CQ"}}},
        {"void follower without trumps", 3, {}, ".KQ.T9.T63", {"S4"},
         {{"C3"}, {"D9", "DT"}, {"HQ", "HK"}, {"C6"}, {"CT"}}},
        {"void follower in no trumps", 4, {}, "A2..K7.5", {"H3"},
         {{"C5"}, {"D7"}, {"S2"}, {"DK"}, {"SA"}}},
    };
    for (const MoveCase& c : cases) {
        // The seat to move is East; every other card sits with West so that it is in play,
        // the cards of completed tricks are out of play, and the trick's cards were played.
        Deal deal;
        deal.holder.fill(3);
        for (Card held : parseHand(c.hand)) deal.holder[held] = 1;
        for (const char* token : c.played) deal.holder[card(token)] = kNoSeat;
        for (const char* token : c.trick) deal.holder[card(token)] = 2;
        deal.trumps = c.trumps;
        Position position;
        position.loadDeal(deal, PlayRecord{});
        MoveList moves;
        int count;
        if (c.trick.empty()) {
            count = position.leadMoves(1, moves);
        } else {
            TrickState trick;
            trick.openTrick(0, card(c.trick[0]));
            position.playCard(card(c.trick[0]), 2);
            for (size_t i = 1; i < c.trick.size(); ++i) {
                trick.addToTrick(0, card(c.trick[i]), c.trumps);
                position.playCard(card(c.trick[i]), 2);
            }
            count = position.followMoves(1, trick, moves);
        }
        ASSERT_EQ(count, static_cast<int>(c.moves.size())) << c.name;
        for (int i = 0; i < count; ++i) {
            CardSet group = 0;
            for (const char* token : c.moves[i]) group |= cardBit(card(token));
            EXPECT_EQ(moves.moveCards[i], card(c.moves[i][0])) << c.name << " move " << i;
            EXPECT_EQ(moves.moveGroups[i], group) << c.name << " move " << i;
        }
    }
}

TEST(CutoffMemoryCases, OneCardPerSituationUntilCleared) {
    // North leads the heart two; East follows in a fresh copy of the position.
    const Deal deal = dealFromHands("AK.2..A2", "Q3.3.2.K", "54.4.3.Q", "76.5.4.J");
    Position position;
    position.loadDeal(deal, PlayRecord{});
    const CutoffKey lead = leadCutoffKey(position, 0);
    position.playCard(card("H2"), 0);
    TrickState trick;
    trick.openTrick(0, card("H2"));
    const CutoffKey follow = followCutoffKey(position, 1, trick, kNoTrumps);
    // South, void in hearts, is keyed by its hand and the seat now winning.
    const CutoffKey discard = followCutoffKey(position, 2, trick, kNoTrumps);
    EXPECT_NE(lead, follow);
    EXPECT_NE(follow, discard);

    CutoffMemory memory;
    EXPECT_EQ(memory.find(follow), -1);
    memory.remember(follow, card("H3"));
    memory.remember(lead, card("CA"));
    EXPECT_EQ(memory.find(follow), card("H3"));
    EXPECT_EQ(memory.find(lead), card("CA"));
    EXPECT_EQ(memory.find(discard), -1);
    memory.remember(follow, card("H5"));
    EXPECT_EQ(memory.find(follow), card("H5"));
    memory.clear();
    EXPECT_EQ(memory.find(follow), -1);
    EXPECT_EQ(memory.find(lead), -1);
}

TEST(TranspositionTableCases, ProbeAndStore) {
    const Deal deal = fullDeal(4);
    Position position;
    position.loadDeal(deal, recordOf({"CA", "C8", "C5", "C2", "CK", "C9", "C6", "C3"}));
    // Eight cards played: eleven tricks left.
    ASSERT_EQ(position.tricksLeft(), 11);
    const CardSet mask = cardsOf({"SA", "HA"});
    TranspositionTable table(SearchMode::reference);
    CardSet relevant = cardBit(0);
    EXPECT_EQ(table.probe(position, 1, 5, relevant), 0);
    EXPECT_EQ(relevant, cardBit(0));

    table.storeSuccess(position, 1, mask, 5);
    for (int target = 1; target <= 11; ++target) {
        CardSet found = 0;
        EXPECT_EQ(table.probe(position, 1, target, found), target <= 5 ? 1 : 0) << target;
        EXPECT_EQ(found, target <= 5 ? mask : 0) << target;
    }
    // Another seat on lead uses another map.
    CardSet other = 0;
    EXPECT_EQ(table.probe(position, 3, 1, other), 0);

    table.storeFailure(position, 1, 0, 8);
    CardSet found = 0;
    EXPECT_EQ(table.probe(position, 1, 9, found), -1);
    EXPECT_EQ(found, 0u);
    EXPECT_EQ(table.probe(position, 1, 7, found), 0);  // the newer entry passes, nothing decides
    EXPECT_EQ(table.probe(position, 1, 4, found), 1);  // the older entry still answers

    // A position with the same shape that differs on a masked card does not match; one that
    // differs only outside the mask does.
    Position swapped = position;
    swapped.remaining ^= cardBit(card("HA")) | cardBit(card("H2"));
    EXPECT_EQ(table.probe(swapped, 1, 4, found), 0);
    Position outside = position;
    outside.remaining ^= cardBit(card("D2")) | cardBit(card("D3"));
    EXPECT_EQ(table.probe(outside, 1, 4, found), 1);

    table.clearTable();
    EXPECT_EQ(table.probe(position, 1, 1, found), 0);
    EXPECT_EQ(table.entryCount(), 0u);
}

// A table at its budget frees the entries of its deepest positions and keeps the shallow ones.
TEST(TranspositionTableCases, AFullTableDropsItsDeepestEntriesFirst) {
    const Deal deal = fullDeal(kNoTrumps);
    Position shallow, deep;
    shallow.loadDeal(deal, PlayRecord{});
    deep.loadDeal(deal, recordOf({"HT", "HA", "H7", "H4", "ST", "SA", "S7", "S4"}));
    const uint64_t budget = TranspositionTable(SearchMode::accelerated).bytesInUse() + 4096;
    TranspositionTable table(SearchMode::accelerated, budget);
    table.storeSuccess(shallow, 1, cardBit(card("SA")), 3);
    for (int i = 0; table.budgetClears() == 0; ++i) {
        ASSERT_LT(i, 10000);
        table.storeFailure(deep, 0, cardBit(card("SK")), 5);
    }
    EXPECT_LE(table.peakBytes(), budget);
    CardSet found = 0;
    EXPECT_EQ(table.probe(shallow, 1, 3, found), 1);
    EXPECT_EQ(table.entryCount(), 2u);  // the shallow entry and the one stored after the room made
}

// A proof that reaches into a suit's bottom run, the lowest cards all in one hand, keeps the
// suit only from the first card above the run; a suit with no card in play goes.
TEST(BottomRun, ProofsStopAboveTheRun) {
    // Spades from the top: A(N) K(E) Q(S) J(W) 5(N) 4(N); hearts: 7 6 (W) 5 4 (S) 3 2 (E).
    Position position;
    position.loadDeal(dealFromHands("A54..", "K.32..", "Q.54..", "J.76.."), PlayRecord{});
    struct Case {
        CardSet proof;
        CardSet trimmed;
    };
    const Case cases[] = {
        {cardsAtOrAbove(card("S4")), cardsAtOrAbove(card("SJ"))},
        {cardsAtOrAbove(card("S5")), cardsAtOrAbove(card("SJ"))},
        {cardsAtOrAbove(card("SJ")), cardsAtOrAbove(card("SJ"))},
        {cardsAtOrAbove(card("SK")), cardsAtOrAbove(card("SK"))},
        {cardsAtOrAbove(card("H2")), cardsAtOrAbove(card("H4"))},
        {cardsAtOrAbove(card("H6")), cardsAtOrAbove(card("H6"))},
        {cardsAtOrAbove(card("S4")) | cardsAtOrAbove(card("H3")),
         cardsAtOrAbove(card("SJ")) | cardsAtOrAbove(card("H4"))},
        {cardsAtOrAbove(card("DQ")) | cardsAtOrAbove(card("SQ")), cardsAtOrAbove(card("SQ"))},
        {0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(trimBottomRuns(position, c.proof), c.trimmed) << std::hex << c.proof;
}

// Accelerated mode entries hold the seats of each suit's highest cards still to be played, so
// they answer every position with the same card order there, whatever cards were played.
TEST(TranspositionTableCases, AcceleratedEntriesMatchOnCardOrder) {
    const Deal deal = dealFromHands("2.AQ..", "3.KJ..", "4.54..", "5.76..");
    const auto afterTrick = [&](std::initializer_list<const char*> trick) {
        Position position;
        position.loadDeal(deal, recordOf(trick));
        return position;
    };
    // Hearts left from the top: Q(N) J(E) 6(W) 4(S); A(N) K(E) 7(W) 5(S); K(E) Q(N) 6(W) 4(S).
    const Position stored = afterTrick({"HA", "HK", "H5", "H7"});
    const Position sameOrder = afterTrick({"HQ", "HJ", "H4", "H6"});
    const Position otherOrder = afterTrick({"HA", "HJ", "H5", "H7"});
    // The stored answer depended on the two highest hearts.
    const CardSet proof = cardsAtOrAbove(card("HJ"));

    TranspositionTable accelerated(SearchMode::accelerated);
    TranspositionTable reference(SearchMode::reference);
    for (TranspositionTable* table : {&accelerated, &reference}) table->storeSuccess(stored, 0, proof, 2);
    CardSet found = 0;
    EXPECT_EQ(accelerated.probe(stored, 0, 2, found), 1);
    EXPECT_EQ(found, proof);
    found = 0;
    EXPECT_EQ(accelerated.probe(sameOrder, 0, 2, found), 1);
    EXPECT_EQ(found, cardsAtOrAbove(card("HK")));  // the same two places in this position
    EXPECT_EQ(accelerated.probe(otherOrder, 0, 1, found), 0);
    EXPECT_EQ(accelerated.probe(sameOrder, 1, 1, found), 0);  // another seat on lead
    EXPECT_EQ(reference.probe(sameOrder, 0, 1, found), 0);    // other cards under the mask
}

// Sure tricks at the lead, with the trumps or highest cards each count rests on.
TEST(SureTricks, TopTrumpRunsAndTheirProofs) {
    struct Case {
        const char* hands[4];  // North, East, South, West; spades are trumps
        Seat holder;
        int tricks;
        int needed;
        std::initializer_list<const char*> proof;
    };
    const Case cases[] = {
        // North's AQ and South's K: the run AKQ, two tricks in North's hand.
        {{"AQ2.", "J3.2", "K4.3", "T5.4"}, 0, 2, 2, {"SA", "SK", "SQ"}},
        // One trick needs only the ace.
        {{"AQ2.", "J3.2", "K4.3", "T5.4"}, 0, 2, 1, {"SA"}},
        // The run AKQ stops at East's jack; North's two tricks need only its ace and king.
        {{"AK.2", "J.43", "QT.5", "9.76"}, 0, 2, 2, {"SA", "SK"}},
        // The ace and king split between North and South: North's two, played under South's
        // king, keeps them apart.
        {{"A2.6", "Q3.2", "K.43", "J4.5"}, 0, 2, 2, {"SA", "SK"}},
        // Both bare, they may fall together: one trick.
        {{"A.76", "Q3.2", "K.43", "J4.5"}, 0, 1, 1, {"SA"}},
        // East and West hold no trumps: North's three trumps take three tricks, whatever ranks.
        {{"432.", ".AKQ", "5.JT", ".987"}, 2, 3, 3, {}},
    };
    for (const Case& c : cases) {
        const Position position = positionOf(c.hands);
        const TopTrumps top = topTrumps(position, 3);
        EXPECT_EQ(top.holder, c.holder) << c.hands[0];
        EXPECT_EQ(top.tricks, c.tricks) << c.hands[0];
        EXPECT_EQ(topTrumpProof(position, 3, top, c.needed), cardsOf(c.proof)) << c.hands[0];
    }
}

// Trumps past the top run: a hand's trumps among the highest, less the other side's there.
TEST(SureTricks, TrumpsOutnumberingHigherHonours) {
    struct Case {
        const char* hands[4];  // North, East, South, West; spades are trumps
        Seat side;
        int needed;
        int places;  // of the highest trumps the count rests on, 0 when it falls short
    };
    const Case cases[] = {
        // North's king and queen against East's ace: one trick on the top three trumps.
        {{"KQ.2", "A3.4", "54.3", "2.65"}, 0, 1, 3},
        {{"KQ.2", "A3.4", "54.3", "2.65"}, 0, 2, 0},
        // East's ace takes one, but its three, under North's honours, none.
        {{"KQ.2", "A3.4", "54.3", "2.65"}, 1, 1, 1},
        {{"KQ.2", "A3.4", "54.3", "2.65"}, 1, 2, 0},
        // Bare king and queen in different hands may fall together under the ace.
        {{"K.32", "A.76", "Q.54", "J.98"}, 0, 1, 0},
        // North's ace, queen and jack against East's king: two tricks on the top four.
        {{"AQJ.", "K32.", "654.", ".AKQ"}, 0, 2, 4},
        {{"AQJ.", "K32.", "654.", ".AKQ"}, 0, 3, 0},
        // Partner's honour among them neither counts nor costs: West's queen, South's ace.
        {{"76.2", "KJ.3", "A2.4", "Q.65"}, 1, 1, 4},
        // Three trumps under East's ace and king: the queen's length makes one trick.
        {{"Q54.", "AK.2", "32.6", ".543"}, 0, 1, 5},
    };
    for (const Case& c : cases) {
        const Position position = positionOf(c.hands);
        EXPECT_EQ(trumpsOverHonours(position, 3, c.side, c.needed), c.places)
            << c.hands[0] << " side " << int(c.side) << " needed " << c.needed;
    }
}

// A guarded honour just below its right-hand opponent's top trumps, in a hand not on lead.
TEST(SureTricks, HonourBehindTheTopTrumps) {
    struct Case {
        const char* hands[4];  // North, East, South, West; spades are trumps
        Seat side;
        Seat leader;
        int places;  // of the highest trumps the trick rests on, 0 when there is none
    };
    const Case cases[] = {
        // South's king and two behind East's ace.
        {{"54.2", "A3.4", "K2.3", "6.65"}, 0, 3, 2},
        // Not with South on lead, nor for the other side.
        {{"54.2", "A3.4", "K2.3", "6.65"}, 0, 2, 0},
        {{"54.2", "A3.4", "K2.3", "6.65"}, 1, 0, 0},
        // A bare king falls under the ace.
        {{"54.2", "A3.4", "K.32", "6.65"}, 0, 3, 0},
        // South's queen and two behind East's ace and king.
        {{"54.3", "AK.2", "Q32.", "6.54"}, 0, 1, 3},
        // North's king sits in front of East's ace: finessed.
        {{"K6.5", "A3.4", "54.2", "2.63"}, 0, 3, 0},
    };
    for (const Case& c : cases) {
        const Position position = positionOf(c.hands);
        EXPECT_EQ(honourBehindTopTrumps(position, 3, c.side, c.leader), c.places)
            << c.hands[2] << " side " << int(c.side) << " leader " << int(c.leader);
    }
}

// The leader's winners in the other suits, then the side's top trumps in partner's hand.
TEST(SureTricks, WinnersBeforeTopTrumps) {
    struct Case {
        const char* hands[4];  // North, East, South, West; spades are trumps, North leads
        int32_t target;
        bool cashes;
        std::initializer_list<const char*> proof;
    };
    const Case cases[] = {
        // Two hearts while both opponents follow, then South's ace and king.
        {{"2.AK..3", "Q.QJ..2", "AK.2.2.", "4.T9..5"}, 4, true, {"SA", "SK", "HA", "HK"}},
        // West ruffs the second heart: one heart and the two trumps.
        {{"2.AK..3", "Q.QJ..2", "AK.2.2.", "4.T..95"}, 4, false, {}},
        {{"2.AK..3", "Q.QJ..2", "AK.2.2.", "4.T..95"}, 3, true, {"SA", "SK", "HA"}},
    };
    for (const Case& c : cases) {
        const Position position = positionOf(c.hands);
        const OwnCashing own = ownCashing(position, 3, 0);
        CardSet proof = 0;
        EXPECT_EQ(cashesBeforeTopTrumps(position, 3, 0, own, topTrumps(position, 3), c.target,
                                        proof),
                  c.cashes)
            << c.hands[3] << " target " << c.target;
        EXPECT_EQ(proof, cardsOf(c.proof)) << c.hands[3] << " target " << c.target;
    }
}

TEST(SureTricks, CashingAtTheLead) {
    struct Case {
        const char* hands[4];  // North, East, South, West; North leads
        Strain trumps;
        int32_t target;
        bool cashes;
        std::initializer_list<const char*> proof;
    };
    const Case cases[] = {
        // The club ace makes North's two a winner: two tricks resting on one card.
        {{"AK.2..A2", "Q3.3.2.K", "54.4.3.Q", "76.5.4.J"}, 4, 2, true, {"CA"}},
        {{"AK.2..A2", "Q3.3.2.K", "54.4.3.Q", "76.5.4.J"}, 4, 4, true, {"SA", "SK", "CA"}},
        {{"AK.2..A2", "Q3.3.2.K", "54.4.3.Q", "76.5.4.J"}, 4, 5, false, {}},
        // Clubs are trumps and East ruffs the second spade.
        {{"AK...32", "Q..2.54", "43..3.6", "65..4.7"}, 0, 2, false, {}},
        {{"AK...32", "Q..2.54", "43..3.6", "65..4.7"}, 0, 1, true, {"SA"}},
        // A low heart to South's ace and king, then South's spade ace.
        {{"2.Q3.", "3.T9.", "A.AK.", "4.J4."}, 4, 3, true, {"SA", "HA", "HK"}},
        // The heart ace, a low heart to South's king, South's spade ace.
        {{"2.A3.", "3.T9.", "A.K2.", "4.J4."}, 4, 3, true, {"SA", "HA", "HK"}},
        // A low heart to South's jack, above East and West's hearts, North keeping its ace;
        // then South's clubs. Cashing the spade ace first would cost South a card it needs.
        {{"A.A2.3.", "K.T9.K.", ".J..AKQ", "Q.8.QJ."}, 4, 4, true,
         {"HJ", "HQ", "HK", "HA", "CQ", "CK", "CA"}},
        // South, out of spades, discards its minor cards on North's spades and keeps its heart
        // ace for North's low heart.
        {{"AK.2..", "Q.K.3.", ".A.2.2", "J.Q.4."}, 4, 3, true, {"SA", "SK", "HA"}},
        // North's bare heart queen, overtaken by South's ace; South's jack and five follow.
        {{".Q.A2.", ".T.K3.", ".AJ5..", ".98.4."}, 4, 3, true, {"HA", "HK", "HQ", "HJ"}},
        // North's king, South following with its seven (it holds no lower spade), then the
        // six to South's jack: two tricks.
        {{"K6.2..", "5.AK..", "J7.3..", "43.Q.."}, 4, 2, true,
         {"SA", "SK", "SQ", "SJ", "ST", "S9", "S8", "S7"}},
        {{"K6.2..", "5.AK..", "J7.3..", "43.Q.."}, 4, 3, false, {}},
        // A low diamond to South's ace, and South's seven back to North's ten and nine.
        {{"..T94.", ".AK.8.", ".2.A7.", ".QJ3.."}, 4, 3, true,
         {"DA", "DK", "DQ", "DJ", "DT", "D9", "D8"}},
        // The same with South and the opponents out of diamonds after two rounds: North's
        // four wins the third.
        {{"..Q43.", ".A.92.", ".2.A8.", ".KQ.5."}, 4, 3, true,
         {"DA", "DK", "DQ", "DJ", "DT", "D9"}},
        // South's singleton king falls under North's ace: no third trick.
        {{"2.A3.", "3.T.9", "A.K.2", "4.J4."}, 4, 3, false, {}},
        {{"2.A3.", "3.T.9", "A.K.2", "4.J4."}, 4, 2, true, {"SA", "HA"}},
    };
    for (const Case& c : cases) {
        const Position position = positionOf(c.hands);
        CardSet proof = 0;
        const OwnCashing own = ownCashing(position, c.trumps, 0);
        const bool cashes = cashesOwnWinners(position, c.trumps, 0, own, c.target, proof) ||
                            cashesThroughPartner(position, c.trumps, 0, own, c.target, proof);
        EXPECT_EQ(cashes, c.cashes)
            << c.hands[0] << " target " << c.target;
        EXPECT_EQ(proof, cardsOf(c.proof)) << c.hands[0] << " target " << c.target;
    }
}

TEST(SureTricks, DefendersHeadingEveryLedSuit) {
    struct Case {
        const char* hands[4];  // North, East, South, West; East leads
        bool holds;
        std::initializer_list<const char*> tops;
    };
    const Case cases[] = {
        {{"A2...K", "43...Q", "65...A", "87...J"}, true, {"SA", "CA"}},
        // West's club ace heads a suit East can lead.
        {{"A2...K", "43...Q", "65...J", "87...A"}, false, {}},
    };
    for (const Case& c : cases) {
        const Position position = positionOf(c.hands);
        CardSet tops = 0;
        EXPECT_EQ(defendersHoldEveryLedSuit(position, 1, tops), c.holds) << c.hands[1];
        EXPECT_EQ(tops, cardsOf(c.tops)) << c.hands[1];
    }
}

TEST(SureTricks, OneDefenderCashingAfterAnyLead) {
    struct Case {
        const char* hands[4];  // North, East, South, West; East leads in no trumps
        int32_t needed;
        bool cashes;
        std::initializer_list<const char*> proof;
    };
    const Case cases[] = {
        // North wins a spade lead with the ace and cashes both clubs, or a club lead and
        // cashes the spade ace: two tricks, not three.
        {{"A2...AK", "43...QJ", "65...32", "87...T9"}, 2, true, {"SA", "CA"}},
        {{"A2...AK", "43...QJ", "65...32", "87...T9"}, 3, false, {}},
        // East has only clubs: North wins the club and cashes every other trick.
        {{"AK..A.A", "...QJ32", "43.2..K", "65.3.K."}, 4, true, {"SA", "SK", "DA", "CA"}},
        // The two tops are split between the defenders: neither holds every lead.
        {{"A2...K2", "43...QJ", "65...A3", "87...T9"}, 2, false, {}},
    };
    for (const Case& c : cases) {
        const Position position = positionOf(c.hands);
        CardSet proof = 0;
        EXPECT_EQ(defenderCashesAfterAnyLead(position, kNoTrumps, 1, c.needed, proof), c.cashes)
            << c.hands[1] << " needing " << c.needed;
        EXPECT_EQ(proof, cardsOf(c.proof)) << c.hands[1] << " needing " << c.needed;
    }
}

// East leads against North in no trumps holding the club king and queen (one move) and the
// spade six; the brute-force reference gives two tricks after the clubs and one after the six.
Deal driverExample() {
    Deal deal = dealFromHands(".4.K.4", "6...KQ", "K..A.6", ".A.9.J");
    deal.trumps = 4;
    deal.declarer = 0;
    return deal;
}

struct Shown {
    BoundPair overall, clubQueen, clubKing, spadeSix;
    bool operator==(const Shown& o) const {
        auto same = [](BoundPair a, BoundPair b) { return a.upper == b.upper && a.lower == b.lower; };
        return same(overall, o.overall) && same(clubQueen, o.clubQueen) &&
               same(clubKing, o.clubKing) && same(spadeSix, o.spadeSix);
    }
};

std::vector<Shown> shown;
int32_t stopAfter = -1;

bool recordShown(const TrickBounds& bounds) {
    shown.push_back({bounds.overall, bounds.cards[card("CQ")], bounds.cards[card("CK")],
                     bounds.cards[card("S6")]});
    return static_cast<int32_t>(shown.size()) != stopAfter;
}

// Solves the example after `record`, recording every report in `shown` and stopping at report
// number `stop` (never when -1); answers the bounds at the end.
TrickBounds solveExample(const PlayRecord& record, bool refineEach, int32_t stop = -1) {
    TranspositionTable table;
    shown.clear();
    stopAfter = stop;
    return solveBounds(driverExample(), record, table,
                       {.refineEach = refineEach, .report = recordShown});
}

TEST(Driver, NarrowsStepByStepWithAReportAfterEachStep) {
    // From 0 to every trick left: three.
    solveExample(PlayRecord{}, true);
    // {upper, lower} pairs: overall, the club queen and king (one group), the spade six.
    const std::vector<Shown> expected = {
        {{4, 2}, {4, 2}, {4, 2}, {4, 0}},  // mid 2: the clubs reach it
        {{4, 2}, {3, 2}, {3, 2}, {4, 0}},  // mid 3: the clubs fail
        {{4, 2}, {3, 2}, {3, 2}, {3, 0}},  //        the six fails
        {{3, 2}, {3, 2}, {3, 2}, {3, 0}},  //        so overall drops
        {{3, 2}, {3, 2}, {3, 2}, {3, 1}},  // per card: the six reaches 1
        {{3, 2}, {3, 2}, {3, 2}, {2, 1}},  //           and not 2
    };
    EXPECT_EQ(shown, expected);
}

TEST(Driver, StopsWhenTheReportAnswersFalse) {
    const TrickBounds bounds = solveExample(PlayRecord{}, true, 1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(bounds.overall.lower, 2);
    EXPECT_EQ(bounds.overall.upper, 4);
}

TEST(Driver, InitialPassAtTheFourthCard) {
    // After East's club queen, South's club six and West's club jack, North plays the fourth
    // card with East winning: East cashes the club king, and North's side takes only the last
    // trick, South's spade king over East's six.
    const TrickBounds bounds = solveExample(recordOf({"CQ", "C6", "CJ"}), true);
    EXPECT_EQ(bounds.overall.lower, 1);
    EXPECT_EQ(bounds.cards[card("C4")].lower, 1);
    EXPECT_EQ(bounds.cards[card("C4")].upper, 2);

    // East leads the spade six, South wins it with the king, West discards: North, void in
    // spades with the partner winning, takes the trick whatever it plays. The first pass says
    // so before any search: at the first report, which follows the search of one card, every
    // card is credited the trick.
    const TrickBounds partner = solveExample(recordOf({"S6", "SK", "CJ"}), false, 1);
    ASSERT_EQ(shown.size(), 1u);
    for (const char* token : {"C4", "DK", "H4"}) EXPECT_GE(partner.cards[card(token)].lower, 1);
}

}  // namespace
