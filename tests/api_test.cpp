// The public library as a program outside the tree sees it: answers against the trusted
// results in tests/data, the errors' messages, threads and cancellation.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "api_support.h"
#include "tenace/tenace.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace api_support;

// The sample deal of the par report: board 1 gives "Par: 5HX-1 N. E/W +100".
const tenace::Deal kSample = tenace::Deal::parse(
    "N:KQ76.642.T86.764 T.J95.A952.AKJT5 AJ94.AKQ873.J3.3 8532.T.KQ74.Q982");

// The cheaper questions against the trusted tables: some cells only, a target for one cell,
// many positions on threads.
TEST(Library, PartsOfTablesTargetsAndPositionsAgreeWithTheKnownTables) {
    const std::vector<KnownTable> known = knownTables("tables.txt", 2);
    const std::array strains = {tenace::Strain::Hearts, tenace::Strain::NoTrumps};
    const std::array declarers = {tenace::Seat::East, tenace::Seat::South};
    std::vector<tenace::PositionRequest> requests;
    for (const KnownTable& entry : known) {
        const tenace::Table part = tenace::solveTable(entry.deal, strains, declarers);
        for (const tenace::Seat seat : tenace::kSeats)
            for (const tenace::Strain strain : tenace::kStrains) {
                const bool asked = std::ranges::count(strains, strain) && std::ranges::count(declarers, seat);
                EXPECT_EQ(part.tricks(seat, strain), asked ? entry.table.tricks(seat, strain) : tenace::kUnsolvedCell);
                const int tricks = entry.table.tricks(seat, strain);
                EXPECT_TRUE(tenace::makes(entry.deal, strain, seat, tricks));
                if (tricks < 13) {
                    EXPECT_FALSE(tenace::makes(entry.deal, strain, seat, tricks + 1));
                }
            }
        requests.push_back({entry.deal, tenace::Strain::Spades, tenace::Seat::West, {}});
    }
    const std::vector<tenace::PositionValues> values = tenace::solvePositions(requests, 2);
    ASSERT_EQ(values.size(), requests.size());
    for (size_t i = 0; i < requests.size(); ++i)
        EXPECT_EQ(values[i].tricks, 13 - known[i].table.tricks(tenace::Seat::West, tenace::Strain::Spades));
    EXPECT_THROW(tenace::makes(kSample, tenace::Strain::Spades, tenace::Seat::North, 14), tenace::InvalidInput);
    requests.push_back({kSample, tenace::Strain::Spades, tenace::Seat::North,
                        {tenace::Card::parse("D2"), tenace::Card::parse("S4")}});
    try {
        tenace::solvePositions(requests, 2);
        ADD_FAILURE() << "an illegal card was solved";
    } catch (const tenace::InvalidInput& refusal) {
        EXPECT_STREQ(refusal.what(), "position 3, played card 2, S4 cannot be played: South must follow suit");
    }
}

TEST(Library, TablesComeInInputOrderOnAnyNumberOfThreads) {
    const std::vector<KnownTable> known = knownTables("tables.txt", 6);
    std::vector<tenace::Deal> deals;
    for (const KnownTable& entry : known) deals.push_back(entry.deal);
    std::vector<size_t> doneSeen;
    const auto tables = tenace::solveTables(deals, 4, {}, [&](size_t done, size_t total) {
        EXPECT_EQ(total, deals.size());
        doneSeen.push_back(done);
    });
    ASSERT_EQ(tables.size(), known.size());
    for (size_t i = 0; i < known.size(); ++i) EXPECT_EQ(tables[i], known[i].table) << "deal " << i + 1;
    EXPECT_EQ(doneSeen, (std::vector<size_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(tenace::solveTable(known[1].deal), known[1].table);
    EXPECT_TRUE(tenace::solveTables({}, 3).empty());
}

TEST(Library, AnExceptionFromProgressEndsTheCallAndIsPassedOn) {
    const std::vector<tenace::Deal> deals(6, kSample);
    size_t calls = 0;
    EXPECT_THROW(tenace::solveTables(deals, 2, {}, [&](size_t, size_t) {
        ++calls;
        throw std::runtime_error("enough");
    }), std::runtime_error);
    EXPECT_EQ(calls, 1u);
}

// Deals streamed in: every strain of every deal comes once, under its own strain with the
// tricks by declarer seat, and the caller's tasks run beside them with the thread's budget.
TEST(Library, TableJobsHandOverEachStrainAndRunTheCallersTasks) {
    const std::vector<KnownTable> known = knownTables("tables.txt", 4);
    constexpr uint64_t kBudget = uint64_t{48} << 20;
    tenace::TableJobsSettings settings;
    settings.threads = 3;
    settings.options.tableBytes = kBudget;
    tenace::TableJobs jobs(settings);
    std::vector<tenace::Table> tables(known.size());
    std::vector<std::array<int, 5>> calls(known.size());
    std::vector<uint64_t> taskBudgets;
    std::mutex taskMutex;  // the tasks run on any of the threads, some at once
    for (size_t index = 0; index < known.size(); ++index) {
        jobs.addDeal(known[index].deal, [&, index](tenace::Strain strain,
                                                   const std::optional<std::array<int, 4>>& tricks) {
            ASSERT_TRUE(tricks.has_value());
            ++calls[index][static_cast<int>(strain)];
            for (const tenace::Seat seat : tenace::kSeats)
                tables[index].cells[static_cast<int>(seat) * 5 + static_cast<int>(strain)] =
                    static_cast<int8_t>((*tricks)[static_cast<int>(seat)]);
        });
        jobs.addTask([&](const tenace::SolveOptions& options) {
            const std::lock_guard lock(taskMutex);
            taskBudgets.push_back(options.tableBytes);
        });
    }
    jobs.finish();
    for (size_t i = 0; i < known.size(); ++i) {
        EXPECT_EQ(tables[i], known[i].table) << "deal " << i + 1;
        EXPECT_EQ(calls[i], (std::array<int, 5>{1, 1, 1, 1, 1})) << "deal " << i + 1;
    }
    EXPECT_EQ(taskBudgets, std::vector<uint64_t>(known.size(), kBudget));
}

TEST(Library, TableJobsPassOnTheFirstFailureAndRefuseBadSettings) {
    tenace::TableJobsSettings settings;
    settings.threads = 2;
    tenace::TableJobs jobs(settings);
    jobs.addDeal(kSample, [](tenace::Strain, const std::optional<std::array<int, 4>>&) {});
    jobs.addTask([](const tenace::SolveOptions&) { throw std::runtime_error("the task failed"); });
    try {
        jobs.finish();
        ADD_FAILURE() << "finish() passed the failure over";
    } catch (const std::runtime_error& failure) {
        EXPECT_STREQ(failure.what(), "the task failed");
    }
    settings.threads = -1;
    EXPECT_THROW(tenace::TableJobs{settings}, tenace::InvalidInput);
    settings.threads = 1;
    settings.options.tableBytes = tenace::kMinimumTableBytes - 1;
    EXPECT_THROW(tenace::TableJobs{settings}, tenace::InvalidInput);
}

TEST(Library, ASmallTableBudgetGivesTheSameTable) {
    const KnownTable known = knownTables("tables.txt", 1).front();
    EXPECT_EQ(tenace::solveTable(known.deal, {nullptr, tenace::kMinimumTableBytes}), known.table);
}

TEST(Library, ParByBoardEqualsParByDealerAndVulnerability) {
    const tenace::Table table = tenace::solveTable(kSample);
    EXPECT_EQ(table.toString(), "N --44-\nS --44-\nE 54---\nW 54---");
    const tenace::Par first = tenace::par(table, 1);
    EXPECT_EQ(first.line, "Par: 5HX-1 N. E/W +100");
    // North and South take as many tricks in hearts and in spades: both declare either.
    EXPECT_EQ(first.contracts, (std::vector<std::string>{"5HX-1 N", "5HX-1 S", "5SX-1 N", "5SX-1 S"}));
    EXPECT_EQ(first.score, -100);
    // The 16-board cycle: dealer N E S W in turn, vulnerability None NS EW All shifted by one
    // each round of four.
    constexpr tenace::Vulnerability kCycle[16] = {
        tenace::Vulnerability::None, tenace::Vulnerability::NorthSouth, tenace::Vulnerability::EastWest, tenace::Vulnerability::Both,
        tenace::Vulnerability::NorthSouth, tenace::Vulnerability::EastWest, tenace::Vulnerability::Both, tenace::Vulnerability::None,
        tenace::Vulnerability::EastWest, tenace::Vulnerability::Both, tenace::Vulnerability::None, tenace::Vulnerability::NorthSouth,
        tenace::Vulnerability::Both, tenace::Vulnerability::None, tenace::Vulnerability::NorthSouth, tenace::Vulnerability::EastWest};
    for (int board = 1; board <= 16; ++board) {
        SCOPED_TRACE("board " + std::to_string(board));
        const tenace::Par byBoard = tenace::par(table, board);
        const tenace::Par byConditions = tenace::par(table, tenace::kSeats[(board - 1) % 4], kCycle[board - 1]);
        EXPECT_EQ(byBoard.line, byConditions.line);
        EXPECT_EQ(byBoard.score, byConditions.score);
        EXPECT_EQ(tenace::par(table, board + 16).line, byBoard.line);
    }
}

// The par contracts as values, against the table and the scoring they come from, over the
// deals of tables.txt under every dealer and vulnerability: each is the text it stands for, its
// declarer takes its tricks, it scores the par score for its side, it is doubled exactly when it
// goes down, and the line's contract is among them. A table where no one makes seven tricks is
// passed out.
TEST(Library, ParContractsAsValuesAgreeWithTheirTextAndTheTable) {
    const tenace::Par first = tenace::par(tenace::solveTable(kSample), 1);
    ASSERT_TRUE(first.lineContract.has_value());
    EXPECT_EQ(*first.lineContract,
              (tenace::ParContract{{5, tenace::Strain::Hearts, tenace::Doubling::Doubled}, tenace::Seat::North, 10, -100}));
    EXPECT_EQ(first.lineContract->result(), -1);

    constexpr std::array kVulnerabilities = {tenace::Vulnerability::None, tenace::Vulnerability::NorthSouth,
                                             tenace::Vulnerability::EastWest, tenace::Vulnerability::Both};
    for (const KnownTable& known : knownTables("tables.txt", 100))
        for (const tenace::Seat dealer : tenace::kSeats)
            for (const tenace::Vulnerability vulnerable : kVulnerabilities) {
                const tenace::Par par = tenace::par(known.table, dealer, vulnerable);
                SCOPED_TRACE(par.line + ", dealer " + tenace::toString(dealer) + ", " + tenace::toString(vulnerable));
                ASSERT_EQ(par.everyContract.size(), par.contracts.size());
                ASSERT_TRUE(par.lineContract.has_value());
                EXPECT_NE(std::ranges::find(par.everyContract, *par.lineContract), par.everyContract.end());
                EXPECT_TRUE(par.line.starts_with("Par: " + par.lineContract->toString() + ". "));
                for (size_t i = 0; i < par.contracts.size(); ++i) {
                    const tenace::ParContract& contract = par.everyContract[i];
                    EXPECT_EQ(contract.toString(), par.contracts[i]);
                    EXPECT_EQ(contract.tricks, known.table.tricks(contract.declarer, contract.contract.strain));
                    EXPECT_EQ(contract.score, tenace::score(contract.contract, contract.tricks,
                                                            tenace::isVulnerable(vulnerable, contract.declarer)));
                    const bool northSouth =
                        contract.declarer == tenace::Seat::North || contract.declarer == tenace::Seat::South;
                    EXPECT_EQ(northSouth ? contract.score : -contract.score, par.score);
                    EXPECT_EQ(contract.contract.doubling == tenace::Doubling::Doubled, contract.result() < 0);
                }
            }

    tenace::Table sixEach;
    sixEach.cells.fill(6);
    const tenace::Par passedOut = tenace::par(sixEach, 1);
    EXPECT_EQ(passedOut.line, "Par: Passed Out");
    EXPECT_EQ(passedOut.score, 0);
    EXPECT_TRUE(passedOut.everyContract.empty());
    EXPECT_FALSE(passedOut.lineContract.has_value());
}

#ifdef TENACE_BATCH_EXECUTABLE
// A contract as the par line writes it ("5HX-1 N") read back: its side first, as tenace-batch
// lists it ("NS 5HX-1"), and whether its declarer takes the tricks its result says.
struct ListedContract {
    std::string sideFirst;
    bool declarerTakesItsTricks;
};

ListedContract listed(const std::string& contract, const tenace::Table& table) {
    const size_t blank = contract.rfind(' ');
    const tenace::Seat declarer = tenace::parseSeat(contract.substr(blank + 1));
    const tenace::Strain strain = tenace::parseStrain(contract.substr(1, 1));  // "N": no trumps
    const size_t result = contract.find_first_of("=+-");
    const int level = contract[0] - '0';
    const int offset = contract[result] == '=' ? 0 : std::stoi(contract.substr(result, blank - result));
    const bool northSouth = declarer == tenace::Seat::North || declarer == tenace::Seat::South;
    return {std::string(northSouth ? "NS " : "EW ") + contract.substr(0, blank),
            table.tricks(declarer, strain) == level + 6 + offset};
}

// Every par contract, against tenace-batch's [ParContract] for the same table (given it as the
// game's [DoubleDummyTricks]): the deals of tables.txt under each board's dealer and
// vulnerability. tenace-batch names a side, the library each declarer who takes the tricks.
TEST(Library, ParListsEveryParContractAsTenaceBatchDoes) {
    const std::vector<KnownTable> known = knownTables("tables.txt", 100);
    std::string games;
    for (const KnownTable& deal : known)
        for (int board = 1; board <= 16; ++board) {
            std::string digits;
            for (const tenace::Seat seat : {tenace::Seat::North, tenace::Seat::South, tenace::Seat::East, tenace::Seat::West})
                for (const tenace::Strain strain : {tenace::Strain::NoTrumps, tenace::Strain::Spades, tenace::Strain::Hearts,
                                                    tenace::Strain::Diamonds, tenace::Strain::Clubs})
                    digits += "0123456789abcd"[deal.table.tricks(seat, strain)];
            games += "[Board \"" + std::to_string(board) + "\"]\n[Deal \"" + deal.deal.toString() +
                     "\"]\n[DoubleDummyTricks \"" + digits + "\"]\n\n";
        }
    const std::string input = testing::TempDir() + "par_contracts.pbn";
    std::ofstream(input) << games;
    std::string output;
    if (FILE* pipe = popen(("'" TENACE_BATCH_EXECUTABLE "' --keep-existing -f pbn '" + input + "'").c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
        EXPECT_EQ(pclose(pipe), 0);
    }
    std::remove(input.c_str());
    std::istringstream lines(output);
    size_t game = 0, several = 0, bothDeclarers = 0;
    const std::string tag = "[ParContract \"";
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with(tag)) continue;
        ASSERT_LT(game, known.size() * 16);
        const tenace::Table& table = known[game / 16].table;
        const int board = static_cast<int>(game % 16) + 1;
        ++game;
        const tenace::Par par = tenace::par(table, board);
        std::string sideFirst;
        for (size_t i = 0; i < par.contracts.size(); ++i) {
            const ListedContract contract = listed(par.contracts[i], table);
            EXPECT_TRUE(contract.declarerTakesItsTricks) << par.contracts[i];
            if (i > 0 && listed(par.contracts[i - 1], table).sideFirst == contract.sideFirst) {
                ++bothDeclarers;
                continue;
            }
            sideFirst += (sideFirst.empty() ? "" : "; ") + contract.sideFirst;
        }
        SCOPED_TRACE("deal " + std::to_string(game / 16 + 1) + ", board " + std::to_string(board));
        EXPECT_EQ(tag + (par.contracts.empty() ? "Passed Out" : sideFirst) + "\"]", line);
        EXPECT_NE(std::find(par.contracts.begin(), par.contracts.end(), par.line.substr(5, par.line.find('.') - 5)),
                  par.contracts.end()) << par.line;
        if (sideFirst.find(';') != std::string::npos) ++several;
    }
    EXPECT_EQ(game, known.size() * 16);
    // The data hold boards of several par contracts and of partners who both declare one.
    EXPECT_GT(several, 0u);
    EXPECT_GT(bothDeclarers, 0u);
}
#endif

TEST(Library, PositionValuesAgreeWithTheTestData) {
    const auto lines = dataLines("positions.txt");
    for (size_t n = 0; n < 12; ++n) {
        SCOPED_TRACE(lines[n]);
        const KnownPosition known = knownPosition(lines[n]);
        const tenace::PositionValues values =
            tenace::solvePosition(known.deal, known.trumps, known.declarer, known.played);
        EXPECT_EQ(values.seat, known.seat);
        EXPECT_EQ(values.tricks, known.tricks);
        EXPECT_EQ(values.cards, known.cards);
        for (const tenace::CardValue& value : values.cards)
            EXPECT_EQ(std::count(values.best.begin(), values.best.end(), value.card),
                      value.tricks == values.tricks ? 1 : 0);
    }
}

// Calls on several threads at once, each with positions of its own, share nothing.
TEST(Library, CallsOnManyThreadsAtOnceAgreeWithTheTestData) {
    const auto lines = dataLines("positions.txt");
    constexpr size_t kThreads = 4, kPerThread = 3;
    std::vector<std::string> failures(kThreads);
    {
        std::vector<std::jthread> threads;
        for (size_t t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                for (size_t n = t * kPerThread; n < (t + 1) * kPerThread; ++n) {
                    const KnownPosition known = knownPosition(lines[n]);
                    tenace::Game game(known.deal, known.trumps, known.declarer);
                    for (const tenace::Card card : known.played) game.play(card);
                    if (game.values().cards != known.cards) failures[t] += lines[n] + "\n";
                }
            });
    }
    for (const std::string& failure : failures) EXPECT_EQ(failure, "");
}

// A game played to the position of a line, back to the start with undo, then through the whole
// deal by best cards. Best play keeps the outcome: the declarer's side's tricks (those still to
// come, counted from the trick in progress on) stay the same within a trick and drop by at most
// one when a trick ends. Now and then the game's values are checked against a fresh solve.
TEST(Library, AGamePlaysUndoesAndKeepsTheOutcomeAlongTheBestLine) {
    const KnownPosition known = knownPosition(dataLines("positions.txt")[2]);
    tenace::Game game(known.deal, known.trumps, known.declarer);
    for (const tenace::Card card : known.played) game.play(card);
    EXPECT_EQ(game.values().cards, known.cards);
    EXPECT_EQ(game.played(), known.played);
    EXPECT_THROW(game.play(known.played.front()), tenace::InvalidInput);
    EXPECT_EQ(game.refusal(known.played.front()), known.played.front().toString() + " has been played already");
    EXPECT_EQ(game.played(), known.played);
    while (!game.played().empty()) game.undo();

    const int declarerSide = static_cast<int>(known.declarer) & 1;
    // The declarer's side's tricks from the trick in progress on.
    const auto declarerTricks = [&](const tenace::PositionValues& values) {
        const int left = 13 - static_cast<int>(game.played().size()) / 4;
        return (static_cast<int>(*values.seat) & 1) == declarerSide ? values.tricks : left - values.tricks;
    };
    tenace::PositionValues values = game.values();
    int previous = declarerTricks(values);
    EXPECT_EQ(previous, tenace::solveTable(known.deal).tricks(known.declarer, known.trumps));
    while (game.played().size() < 51) {
        const bool endsTrick = game.played().size() % 4 == 3;
        game.play(values.best.front());
        values = game.values();
        const int now = declarerTricks(values);
        SCOPED_TRACE(std::to_string(game.played().size()) + " cards played");
        // The cards refused are just those the values leave out.
        for (int index = 0; index < 52; ++index) {
            const tenace::Card card = tenace::Card::fromIndex(index);
            const bool legal = std::ranges::any_of(
                values.cards, [card](const tenace::CardValue& value) { return value.card == card; });
            EXPECT_EQ(game.refusal(card).empty(), legal) << card.toString();
        }
        EXPECT_TRUE(now == previous || (endsTrick && now == previous - 1));
        previous = now;
        if (game.played().size() % 12 == 5) {
            EXPECT_EQ(tenace::solvePosition(known.deal, known.trumps, known.declarer, game.played()).cards,
                      values.cards);
        }
    }
    game.play(values.best.front());
    values = game.values();
    EXPECT_FALSE(values.seat.has_value());
    EXPECT_TRUE(values.cards.empty());
}

// The steps of a solve only narrow, each over the legal cards, down to the values it gives;
// a cleared table gives the same steps again.
TEST(Library, AGameReportsEachStepOfItsSolve) {
    const KnownPosition known = knownPosition(dataLines("positions.txt")[2]);
    tenace::Game game(known.deal, known.trumps, known.declarer);
    for (const tenace::Card card : known.played) game.play(card);
    std::vector<tenace::PositionBounds> steps;
    const auto record = [&steps](const tenace::PositionBounds& bounds) { steps.push_back(bounds); };
    const tenace::PositionValues values = game.values(nullptr, record);
    EXPECT_EQ(values.cards, known.cards);
    ASSERT_FALSE(steps.empty());
    const auto within = [](const tenace::TrickRange& inner, const tenace::TrickRange& outer) {
        return outer.lower <= inner.lower && inner.lower <= inner.upper && inner.upper <= outer.upper;
    };
    tenace::PositionBounds previous{{0, 13}, {}};
    for (const tenace::CardValue& value : values.cards) previous.cards.push_back({value.card, {0, 13}});
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i + 1));
        EXPECT_TRUE(within(steps[i].overall, previous.overall));
        ASSERT_EQ(steps[i].cards.size(), previous.cards.size());
        for (size_t k = 0; k < steps[i].cards.size(); ++k) {
            EXPECT_EQ(steps[i].cards[k].card, previous.cards[k].card);
            EXPECT_TRUE(within(steps[i].cards[k].tricks, previous.cards[k].tricks));
        }
        previous = steps[i];
    }
    EXPECT_EQ(previous.overall, (tenace::TrickRange{values.tricks, values.tricks}));
    for (size_t k = 0; k < values.cards.size(); ++k)
        EXPECT_EQ(previous.cards[k].tricks, (tenace::TrickRange{values.cards[k].tricks, values.cards[k].tricks}));

    const std::vector<tenace::PositionBounds> first = std::move(steps);
    steps.clear();
    game.clearTable();
    game.values(nullptr, record);
    ASSERT_EQ(steps.size(), first.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].overall, first[i].overall);
        EXPECT_EQ(steps[i].cards, first[i].cards);
    }
}

// A game reviews a play with its own table as review() does with a new one, leaving the game's
// play as it was; its table holds more once it has solved.
TEST(Library, AGameReviewsAsReviewDoesAndKeepsItsPlay) {
    tenace::Game game(kSample, tenace::Strain::Hearts, tenace::Seat::North);
    const uint64_t empty = game.tableBytesInUse();
    std::vector<tenace::Card> played;
    for (int i = 0; i < 6; ++i) {
        played.push_back(game.values().best.back());
        game.play(played.back());
    }
    EXPECT_GT(game.tableBytesInUse(), empty);
    game.undo();
    const std::vector<tenace::Card> kept = game.played();
    const tenace::PlayReview reviewed = game.review(played, 7);
    EXPECT_EQ(reviewed, tenace::review(kSample, tenace::Strain::Hearts, tenace::Seat::North, played, 7));
    EXPECT_EQ(reviewed.cards.size(), played.size());
    EXPECT_EQ(game.played(), kept);
    const std::vector<tenace::Card> twice = {played[0], played[0]};
    try {
        game.review(twice);
        ADD_FAILURE() << "a card played twice was reviewed";
    } catch (const tenace::InvalidInput& refusal) {
        try {
            tenace::review(kSample, tenace::Strain::Hearts, tenace::Seat::North, twice);
            ADD_FAILURE() << "review() took the card played twice";
        } catch (const tenace::InvalidInput& same) {
            EXPECT_STREQ(refusal.what(), same.what());
        }
    }
}

// A review until refused keeps the values up to the card or claim review() throws at, with the
// same message, and equals review() on a play it follows whole.
TEST(Library, AReviewUntilRefusedKeepsTheValuesBeforeTheRefusal) {
    tenace::Game game(kSample, tenace::Strain::Hearts, tenace::Seat::North);
    std::vector<tenace::Card> played;
    for (int i = 0; i < 6; ++i) {
        played.push_back(game.values().cards.front().card);
        game.play(played.back());
    }
    const auto withCard = [&](size_t kept, tenace::Card card) {
        std::vector<tenace::Card> cards(played.begin(), played.begin() + static_cast<std::ptrdiff_t>(kept));
        cards.push_back(card);
        cards.insert(cards.end(), played.begin() + static_cast<std::ptrdiff_t>(kept), played.end());
        return cards;
    };
    const struct {
        std::string what;
        std::vector<tenace::Card> cards;
        std::optional<int> claim;
        size_t kept;  // the cards reviewed before the refusal
        bool refused;
    } cases[] = {
        {"the opening lead from the wrong hand", withCard(0, tenace::Card::parse("SA")), {}, 0, true},
        {"a card played again in the second trick", withCard(5, played[1]), 9, 5, true},
        {"a claim of more tricks than the deal has", played, 14, played.size(), true},
        {"a play followed whole", played, 8, played.size(), false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        const tenace::PlayReview partial =
            tenace::reviewUntilRefused(kSample, tenace::Strain::Hearts, tenace::Seat::North, test.cards, test.claim);
        const std::span<const tenace::Card> kept(test.cards.data(), test.kept);
        const tenace::PlayReview before = tenace::review(kSample, tenace::Strain::Hearts, tenace::Seat::North, kept);
        EXPECT_EQ(partial.start, before.start);
        EXPECT_EQ(partial.cards, before.cards);
        EXPECT_EQ(partial.refusal.empty(), !test.refused) << partial.refusal;
        try {
            const tenace::PlayReview whole =
                tenace::review(kSample, tenace::Strain::Hearts, tenace::Seat::North, test.cards, test.claim);
            EXPECT_FALSE(test.refused) << "review() took the play";
            EXPECT_EQ(partial, whole);
        } catch (const tenace::InvalidInput& refusal) {
            EXPECT_TRUE(test.refused) << refusal.what();
            EXPECT_EQ(partial.refusal, refusal.what());
            EXPECT_FALSE(partial.claim);
        }
    }
}

// A whole play of the sample deal in hearts by North, each card picked in turn from the legal
// ones, so that some cost tricks: the review starts at the table's value, each card costs what
// the game's values of the position before it value the card below the best, and each value
// moves from the one before by that cost, against the card's side. A review of part of the play ends
// in a claim, compared with the value there.
TEST(Library, AReviewValuesEachCardAsThePositionBeforeItDoes) {
    tenace::Game game(kSample, tenace::Strain::Hearts, tenace::Seat::North);
    std::vector<tenace::PositionValues> before;
    while (game.played().size() < 52) {
        before.push_back(game.values());
        const auto& cards = before.back().cards;
        game.play(cards[(game.played().size() * 7) % cards.size()].card);
    }
    const tenace::PlayReview review = tenace::review(kSample, tenace::Strain::Hearts, tenace::Seat::North, game.played());
    EXPECT_EQ(review.declarer, tenace::Seat::North);
    EXPECT_EQ(review.strain, tenace::Strain::Hearts);
    EXPECT_EQ(review.start, tenace::solveTable(kSample).tricks(tenace::Seat::North, tenace::Strain::Hearts));
    EXPECT_FALSE(review.claim);
    ASSERT_EQ(review.cards.size(), 52u);
    int value = review.start, costs = 0;
    for (size_t i = 0; i < 52; ++i) {
        SCOPED_TRACE("card " + std::to_string(i + 1));
        const tenace::ReviewedCard& card = review.cards[i];
        EXPECT_EQ(card.card, game.played()[i]);
        EXPECT_EQ(card.seat, before[i].seat);
        const auto valued = std::find_if(before[i].cards.begin(), before[i].cards.end(),
                                         [&](const tenace::CardValue& legal) { return legal.card == card.card; });
        ASSERT_NE(valued, before[i].cards.end());
        EXPECT_EQ(card.cost, before[i].tricks - valued->tricks);
        const bool declaring = (static_cast<int>(card.seat) & 1) == (static_cast<int>(review.declarer) & 1);
        value += declaring ? -card.cost : card.cost;
        EXPECT_EQ(card.declarerTricks, value);
        costs += card.cost;
    }
    EXPECT_GT(costs, 0) << "the play gave nothing away, so the costs went untested";

    // A claim of one trick more than best play gives, after 30 cards.
    const std::span<const tenace::Card> part(game.played().data(), 30);
    const int atClaim = review.cards[29].declarerTricks;
    const tenace::PlayReview claimed =
        tenace::review(kSample, tenace::Strain::Hearts, tenace::Seat::North, part, atClaim + 1);
    EXPECT_TRUE(std::equal(claimed.cards.begin(), claimed.cards.end(), review.cards.begin(), review.cards.begin() + 30));
    EXPECT_EQ(claimed.claim, (tenace::ReviewedClaim{atClaim + 1, atClaim}));
}

// The holders of a deal string's cards.
tenace::Deal::Holders holdersOf(const char* deal) { return tenace::Deal::parse(deal).holders(); }

// Each refusal and its message, as a program sees it.
TEST(Library, RefusalsSayWhatIsWrong) {
    const std::string northHand = "KQ76.642.T86.764", eastHand = "T.J95.A952.AKJT5";
    const std::string southHand = "AJ94.AKQ873.J3.3";
    const struct {
        std::function<void()> call;
        std::string message;
    } cases[] = {
        {[&] { tenace::Deal::fromHands(northHand, eastHand, southHand, "8532.T.KQ74.Q98"); },
         "bad deal: West holds 12 cards, not 13"},
        {[] { tenace::Deal::parse("N:KQ76.642.T86.764 T.J95.A952.AKJT5"); },
         "bad deal: a deal string holds four hands, this one 2"},
        {[] { tenace::Deal::parse("X:KQ76.642.T86.764"); }, "bad deal: a deal string starts with N:, E:, S: or W:"},
        {[] { tenace::Card::parse("S1"); }, "\"S1\" is no card: a suit letter then a rank letter, as S5 or hk"},
        {[] { tenace::Card(tenace::Suit::Spades, 15); }, "a card's rank is 2 to 14 (the ace), not 15"},
        {[] { tenace::parseSeat("Q"); }, "\"Q\" names no seat: N, E, S or W"},
        {[] { tenace::parseStrain("X"); }, "\"X\" names no strain: C, D, H, S or NT"},
        {[] { tenace::parseVulnerability("Some"); }, "\"Some\" names no vulnerability: None, NS, EW or All"},
        {[] { tenace::Game(kSample, tenace::Strain::Spades, tenace::Seat::North).undo(); },
         "no card has been played to take back"},
        {[] { tenace::Game(kSample, tenace::Strain::Spades, tenace::Seat::North).play(tenace::Card::parse("SA")); },
         "SA cannot be played: SA is not in East's hand"},
        {[] {
             const tenace::Card played[] = {tenace::Card::parse("D2"), tenace::Card::parse("S4")};
             tenace::solvePosition(kSample, tenace::Strain::Spades, tenace::Seat::North, played);
         },
         "played card 2, S4 cannot be played: South must follow suit"},
        {[] {
             const tenace::Card played[] = {tenace::Card::parse("D2"), tenace::Card::parse("D3"), tenace::Card::parse("D2")};
             tenace::solvePosition(kSample, tenace::Strain::Spades, tenace::Seat::North, played);
         },
         "played card 3, D2 cannot be played: D2 has been played already"},
        {[] {
             const tenace::Card played[] = {tenace::Card::parse("D2"), tenace::Card::parse("S4")};
             tenace::review(kSample, tenace::Strain::Spades, tenace::Seat::North, played);
         },
         "trick 1, card S4: South must follow suit"},
        {[] {
             const tenace::Card played[] = {tenace::Card::parse("D2")};
             tenace::review(kSample, tenace::Strain::Spades, tenace::Seat::North, played, 14);
         },
         "a claim of 14 tricks: the declarer has won 0 and 13 are still to play"},
        {[] { tenace::solveTables(std::span(&kSample, 1), -1); },
         "the number of threads must be 0 (one per core) or more, not -1"},
        {[] { tenace::solveTable(kSample, {nullptr, 1000}); }, "the table memory must be at least 1 MiB, not 1000 bytes"},
        // Endings: hands of the same size, 1 to 13, each card once; no hand to fill in.
        {[] { tenace::Deal::parse("N:AK... Q... J... T..."); },
         "bad deal: North holds 2 cards, East 1: every hand holds as many cards"},
        {[] { tenace::Deal::parse("N:A... A... K... Q..."); }, "bad deal: SA is held twice"},
        {[] { tenace::Deal::parse("N:AKQJT98765432.A Q... J... T..."); },
         "bad deal: North holds 14 cards, more than 13"},
        {[] { tenace::Deal::parse("N:A... ... K... Q..."); }, "bad deal: East holds no cards"},
        {[] { tenace::Deal::parse("N:A... K... Q..."); },
         "bad deal: West's hand is left out (\"-\"), which only a deal of 13 cards a hand can fill in"},
        // Deals built from their holders are judged as parsed ones.
        {[] { tenace::Deal::fromHolders(holdersOf("N:AK... Q... J... T...")); },
         "bad deal: North holds 2 cards, East 1: every hand holds as many cards"},
        {[] { tenace::Deal::fromHolders({}); }, "bad deal: North holds 0 cards, not 13"},
        {[] {
             tenace::Deal::Holders holders = kSample.holders();
             holders[tenace::Card::parse("SA").index()] = tenace::Seat::North;
             tenace::Deal::fromHolders(holders);
         },
         "bad deal: North holds 14 cards, not 13"},
        {[] {
             tenace::Deal::Holders holders = holdersOf("N:A... K... Q... J...");
             holders[tenace::Card::parse("SJ").index()] = std::nullopt;
             tenace::Deal::fromHolders(holders);
         },
         "bad deal: West holds no cards"},
        {[] { tenace::Deal::parse("N:A... K... Q... J...").holder(tenace::Card::parse("S2")); },
         "S2 is in no hand of the ending"},
        {[] { tenace::par(tenace::solveTable(tenace::Deal::parse("N:A... K... Q... J...")), 1); },
         "par needs a deal of 13 cards a hand, not an ending of 1"},
    };
    for (const auto& refusal : cases) {
        try {
            refusal.call();
            ADD_FAILURE() << "no refusal: " << refusal.message;
        } catch (const tenace::InvalidInput& error) {
            EXPECT_EQ(error.what(), refusal.message);
        }
    }
}

TEST(Library, NamesReadAndWriteBack) {
    for (const tenace::Seat seat : tenace::kSeats) EXPECT_EQ(tenace::parseSeat(tenace::toString(seat)), seat);
    for (const tenace::Strain strain : tenace::kStrains) EXPECT_EQ(tenace::parseStrain(tenace::toString(strain)), strain);
    EXPECT_EQ(tenace::parseStrain("n"), tenace::Strain::NoTrumps);
    // Words for seats and strains, as analysts write them.
    const std::pair<const char*, tenace::Strain> strainWords[] = {
        {"spades", tenace::Strain::Spades}, {"Hearts", tenace::Strain::Hearts},
        {"\u2666", tenace::Strain::Diamonds}, {"\u2663", tenace::Strain::Clubs},
        {"notrump", tenace::Strain::NoTrumps}, {"No Trumps", tenace::Strain::NoTrumps}};
    for (const auto& [word, strain] : strainWords) EXPECT_EQ(tenace::parseStrain(word), strain) << word;
    EXPECT_EQ(tenace::parseSeat("north"), tenace::Seat::North);
    EXPECT_EQ(tenace::parseSeat("WEST"), tenace::Seat::West);
    for (const char* word : {"Spade", "Nort", "NoTrump ", "\u2661", ""}) {
        EXPECT_THROW(tenace::parseStrain(word), tenace::InvalidInput) << word;
        EXPECT_THROW(tenace::parseSeat(word), tenace::InvalidInput) << word;
    }
    EXPECT_EQ(tenace::parseVulnerability("both"), tenace::Vulnerability::Both);
    EXPECT_EQ(tenace::toString(tenace::Vulnerability::Both), "All");
    EXPECT_EQ(tenace::Card::parse("hT").toString(), "HT");
    EXPECT_EQ(tenace::Card(tenace::Suit::Clubs, 14), tenace::Card::parse("CA"));
    const tenace::Deal fromEast = tenace::Deal::parse(
        "E:T.J95.A952.AKJT5 AJ94.AKQ873.J3.3 8532.T.KQ74.Q982 KQ76.642.T86.764");
    EXPECT_EQ(fromEast, kSample);
    EXPECT_EQ(fromEast.toString(), "N:KQ76.642.T86.764 T.J95.A952.AKJT5 AJ94.AKQ873.J3.3 8532.T.KQ74.Q982");
    EXPECT_EQ(fromEast.hand(tenace::Seat::West), "8532.T.KQ74.Q982");
    EXPECT_EQ(fromEast.holder(tenace::Card::parse("SA")), tenace::Seat::South);
}

// A deal built from its holders is the deal they come from, its leader as given: deals of 13
// cards a hand and endings alike.
TEST(Library, DealsRebuiltFromTheirHoldersAreTheSame) {
    for (const char* text : {"N:KQ76.642.T86.764 T.J95.A952.AKJT5 AJ94.AKQ873.J3.3 8532.T.KQ74.Q982",
                             "N:AK... QJ... .32.. ..32.", "N:A... K... Q... J..."}) {
        const tenace::Deal deal = tenace::Deal::parse(text);
        const tenace::Deal::Holders holders = deal.holders();
        for (int index = 0; index < 52; ++index) {
            const tenace::Card card = tenace::Card::fromIndex(index);
            EXPECT_EQ(holders[index], deal.dealt(card) ? std::optional(deal.holder(card)) : std::nullopt)
                << text << ' ' << card.toString();
        }
        EXPECT_EQ(tenace::Deal::fromHolders(holders), deal) << text;
        const tenace::Deal led = tenace::Deal::fromHolders(holders, tenace::Seat::South);
        EXPECT_EQ(led, deal.withLeader(tenace::Seat::South)) << text;
        EXPECT_EQ(led.toString(), text);
    }
}

// A two-card ending worked out by hand: North holds the top spades, East the next two, South
// two hearts, West two diamonds; whoever leads, the side whose suit wins takes both tricks
// unless a trump of the other side's cuts in.
TEST(Library, EndingsPlayFromTheirLeader) {
    const tenace::Deal ending = tenace::Deal::parse("N:AK... QJ... .32.. ..32.");
    EXPECT_EQ(ending.tricks(), 2);
    EXPECT_EQ(ending.toString(), "N:AK... QJ... .32.. ..32.");
    EXPECT_FALSE(ending.dealt(tenace::Card::parse("S2")));
    EXPECT_EQ(ending.holder(tenace::Card::parse("H3")), tenace::Seat::South);
    EXPECT_EQ(ending.leader(), std::nullopt);

    // The table: declarer's tricks with the seat after the declarer on lead, strains C to NT.
    const tenace::Table table = tenace::solveTable(ending);
    EXPECT_EQ(table.dealTricks, 2);
    EXPECT_EQ(table.toString(), "N 2 0 2 2 2\nS 0 0 2 2 0\nE 0 2 0 0 0\nW 0 2 0 0 0");
    EXPECT_EQ(table.leaderTricks(tenace::Seat::West, tenace::Strain::NoTrumps), 2);
    EXPECT_EQ(table.leaderTricks(tenace::Seat::South, tenace::Strain::NoTrumps), 2);
    EXPECT_EQ(table.leaderTricks(tenace::Seat::West, tenace::Strain::Hearts), 0);
    // The leader plays no part in the table.
    EXPECT_EQ(tenace::solveTable(ending.withLeader(tenace::Seat::South)), table);

    // South on lead with North declaring: South's hearts take both tricks at no trumps.
    const tenace::Deal southLeads = ending.withLeader(tenace::Seat::South);
    EXPECT_EQ(southLeads.leader(), tenace::Seat::South);
    EXPECT_NE(southLeads, ending);
    tenace::Game game(southLeads, tenace::Strain::NoTrumps, tenace::Seat::North);
    EXPECT_EQ(game.declarer(), tenace::Seat::North);
    EXPECT_EQ(game.seatToPlay(), tenace::Seat::South);
    EXPECT_EQ(game.values().tricks, 2);
    for (const char* card : {"H2", "D2", "SK", "SJ", "H3", "D3", "SA", "SQ"}) game.play(tenace::Card::parse(card));
    EXPECT_EQ(game.seatToPlay(), std::nullopt);
    EXPECT_EQ(game.tricksWon(), (std::array<int, 2>{2, 0}));
    EXPECT_FALSE(game.values().seat.has_value());

    // West on lead, inside the first trick after the D2: North to play, and North-South take
    // nothing at no trumps; at diamonds West's trumps take everything from any lead.
    const tenace::Card diamondLead[] = {tenace::Card::parse("D2")};
    const tenace::Deal westLeads = ending.withLeader(tenace::Seat::West);
    const tenace::PositionValues inTrick =
        tenace::solvePosition(westLeads, tenace::Strain::NoTrumps, tenace::Seat::North, diamondLead);
    EXPECT_EQ(inTrick.seat, tenace::Seat::North);
    EXPECT_EQ(inTrick.tricks, 0);
    EXPECT_EQ(inTrick.cards.size(), 2u);

    // The review counts the declarer's tricks of the ending, whoever leads.
    const tenace::Card heartLead[] = {tenace::Card::parse("H2"), tenace::Card::parse("D2")};
    const tenace::PlayReview byNorth =
        tenace::review(southLeads, tenace::Strain::NoTrumps, tenace::Seat::North, heartLead, 2);
    EXPECT_EQ(byNorth.start, 2);
    EXPECT_EQ(byNorth.cards.size(), 2u);
    EXPECT_EQ(byNorth.cards[0].seat, tenace::Seat::South);
    EXPECT_EQ(byNorth.cards[1].cost, 0);
    EXPECT_EQ(tenace::review(westLeads, tenace::Strain::Diamonds, tenace::Seat::North, {}).start, 0);
    EXPECT_EQ(tenace::review(westLeads, tenace::Strain::Diamonds, tenace::Seat::East, {}).start, 2);
    try {
        tenace::review(southLeads, tenace::Strain::NoTrumps, tenace::Seat::North, heartLead, 3);
        ADD_FAILURE() << "a claim of 3 of 2 tricks was taken";
    } catch (const tenace::InvalidInput& error) {
        EXPECT_STREQ(error.what(), "a claim of 3 tricks: the declarer has won 0 and 2 are still to play");
    }
}

// The last deal of hard.txt takes any solver a long time: a token set while its table is being
// solved ends the call soon after, on every thread; a token set beforehand ends it at once.
TEST(Library, ACancelledCallEndsSoon) {
    const tenace::Deal hard = knownTables("hard.txt", 25).back().deal;
    const std::vector<tenace::Deal> deals(8, hard);
    tenace::CancelToken token;
    Clock::time_point cancelledAt;
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cancelledAt = Clock::now();
        token.cancel();
    });
    EXPECT_THROW(tenace::solveTables(deals, 4, {&token}), tenace::Cancelled);
    const auto ended = Clock::now();
    canceller.join();
    // Eight tables of this deal take minutes on four threads; an ending well inside that shows
    // the token was seen mid-solve. The bound is loose so that a loaded machine cannot fail it.
    EXPECT_LT(ended - cancelledAt, std::chrono::seconds(10));

    EXPECT_THROW(tenace::solveTable(kSample, {&token}), tenace::Cancelled);
    tenace::Game game(hard, tenace::Strain::NoTrumps, tenace::Seat::South);
    EXPECT_THROW(game.values(&token), tenace::Cancelled);
    EXPECT_THROW(tenace::review(hard, tenace::Strain::NoTrumps, tenace::Seat::South, {}, {}, {&token}),
                 tenace::Cancelled);
    token.reset();
    tenace::Game sample(kSample, tenace::Strain::Hearts, tenace::Seat::North);
    EXPECT_EQ(sample.values(&token).tricks, 3);
}

}  // namespace
