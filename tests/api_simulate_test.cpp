// The library's simulations, through the public headers only: what each deal is worth agrees
// with the library's own solves of the same deals, the figures with the counts, and runs over
// separate ranges merge into the run over their union.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>

#include "tenace/tenace.h"

namespace {

using tenace::Seat;
using tenace::Strain;

// North-South's hands fixed, East-West's dealt: quick deals to solve.
tenace::SimulationDeals fixedLineDeals(uint64_t count, uint64_t start = 0) {
    tenace::SimulationDeals deals;
    deals.seed = 11;
    deals.start = start;
    deals.count = count;
    deals.fixed = {"AK3.KQ2.A93.J542", "", "QJT92.A5.K82.A73", ""};
    deals.condition = "hearts(east) <= 5";
    return deals;
}

tenace::ContractQuestion spadesOrNoTrumps() {
    tenace::ContractQuestion question;
    question.pairs = {{Seat::South, Strain::Spades}, {Seat::North, Strain::NoTrumps}};
    question.compare = {{{tenace::Contract::parse("6S"), Seat::South}, {tenace::Contract::parse("6N"), Seat::North}}};
    question.vulnerability = tenace::Vulnerability::NorthSouth;
    return question;
}

TEST(Simulation, EachDealIsWorthWhatItsTableSaysWhateverTheThreads) {
    const tenace::SimulationDeals deals = fixedLineDeals(8);
    std::vector<tenace::SimulatedDeal> seen;
    tenace::SimulationRun run;
    run.threads = 4;
    run.dealSolved = [&seen](const tenace::SimulatedDeal& deal) { seen.push_back(deal); };
    const tenace::ContractResults results = tenace::simulateContracts(deals, spadesOrNoTrumps(), run);
    EXPECT_EQ(results.solved, 8u);
    EXPECT_FALSE(results.stopped);
    ASSERT_EQ(seen.size(), 8u);
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].number, i);
        EXPECT_EQ(seen[i].deal, tenace::simulationDeal(deals, i));
        EXPECT_EQ(seen[i].deal.hand(Seat::North), "AK3.KQ2.A93.J542");
        const tenace::Table table = tenace::solveTable(seen[i].deal);
        EXPECT_EQ(seen[i].tricks, (std::vector<int>{table.tricks(Seat::South, Strain::Spades),
                                                    table.tricks(Seat::North, Strain::NoTrumps)}));
    }
    // Every deal is counted once in each figure and in the comparison.
    ASSERT_EQ(results.figures.size(), 2u);
    for (const tenace::ContractFigures& figures : results.figures) EXPECT_EQ(figures.tricks.total(), 8u);
    uint64_t compared = 0;
    for (const auto& row : results.comparison->deals)
        for (const uint64_t cell : row) compared += cell;
    EXPECT_EQ(compared, 8u);

    run.threads = 1;
    run.dealSolved = {};
    EXPECT_EQ(tenace::simulateContracts(deals, spadesOrNoTrumps(), run), results);
}

TEST(Simulation, RunsOverAdjoiningRangesMergeIntoTheRunOverBoth) {
    const tenace::ContractQuestion question = spadesOrNoTrumps();
    const tenace::ContractResults whole = tenace::simulateContracts(fixedLineDeals(10), question);
    tenace::ContractResults front = tenace::simulateContracts(fixedLineDeals(4), question);
    const tenace::ContractResults back = tenace::simulateContracts(fixedLineDeals(6, 4), question);
    tenace::ContractResults backFirst = back;
    backFirst.merge(front);
    front.merge(back);
    EXPECT_EQ(front, whole);
    EXPECT_EQ(backFirst, whole);

    struct Refusal {
        tenace::ContractResults other;
        const char* message;
    };
    tenace::ContractResults gap = back;
    gap.deals.start = 5;
    tenace::ContractResults otherSeed = back;
    otherSeed.deals.seed = 12;
    tenace::ContractResults otherQuestion = back;
    otherQuestion.question.vulnerability = tenace::Vulnerability::None;
    const Refusal refusals[] = {
        {gap, "the runs' deals do not join: one ends before deal 4, the other starts at deal 5"},
        {otherSeed, "the runs differ in their seed, condition, fixed cards or tries"},
        {otherQuestion, "the runs answer different questions"},
    };
    for (const Refusal& refusal : refusals) {
        tenace::ContractResults start = tenace::simulateContracts(fixedLineDeals(4), question);
        try {
            start.merge(refusal.other);
            ADD_FAILURE() << "merged: " << refusal.message;
        } catch (const tenace::InvalidInput& error) {
            EXPECT_STREQ(error.what(), refusal.message);
        }
    }
}

TEST(Simulation, AStoppedRunKeepsTheDealsBeforeTheFirstUnfinishedOne) {
    tenace::CancelToken token;
    tenace::SimulationRun run;
    run.threads = 3;
    run.options.cancel = &token;
    run.progress = [&token](size_t done, size_t total) {
        EXPECT_EQ(total, 24u);
        if (done == 5) token.cancel();
    };
    const tenace::ContractResults stopped = tenace::simulateContracts(fixedLineDeals(24), spadesOrNoTrumps(), run);
    EXPECT_TRUE(stopped.stopped);
    EXPECT_LT(stopped.solved, 24u);
    EXPECT_EQ(stopped.figures[0].tricks.total(), stopped.solved);
    // A later run takes up from where it stopped.
    tenace::ContractResults resumed = stopped;
    resumed.merge(tenace::simulateContracts(fixedLineDeals(24 - stopped.solved, stopped.solved), spadesOrNoTrumps()));
    EXPECT_EQ(resumed, tenace::simulateContracts(fixedLineDeals(24), spadesOrNoTrumps()));
}

TEST(Simulation, FiguresFollowFromTheCounts) {
    tenace::ContractFigures figures{{Seat::South, Strain::Spades}, {}};
    figures.tricks.deals[9] = 5;
    figures.tricks.deals[10] = 5;
    EXPECT_DOUBLE_EQ(figures.tricks.mean().value, 9.5);
    // Sample variance 10 * 0.25 / 9 over 10 deals.
    EXPECT_NEAR(figures.tricks.mean().error, std::sqrt(2.5 / 9 / 10), 1e-12);
    EXPECT_DOUBLE_EQ(figures.makes(3).value, 1.0);
    EXPECT_DOUBLE_EQ(figures.makes(3).error, 0.0);
    EXPECT_DOUBLE_EQ(figures.makes(4).value, 0.5);
    // 4S: -50 or +420 not vulnerable, -100 or +620 vulnerable.
    EXPECT_DOUBLE_EQ(figures.averageScore(4, tenace::Vulnerability::EastWest).value, 185.0);
    EXPECT_DOUBLE_EQ(figures.averageScore(4, tenace::Vulnerability::NorthSouth).value, 260.0);

    // 4S by South against 3NT by North, neither side vulnerable: 450 - 400 is 2 IMPs, -50 - -50
    // none, 450 - 430 one; 4S by South against 5HX by West: 420 against the 500 of 5HX-3.
    tenace::ContractComparison comparison{{{{tenace::Contract::parse("4S"), Seat::South},
                                            {tenace::Contract::parse("3N"), Seat::North}}}, {}};
    comparison.deals[11][9] = 1;
    comparison.deals[9][8] = 1;
    comparison.deals[11][10] = 1;
    const auto none = tenace::Vulnerability::None;
    EXPECT_DOUBLE_EQ(comparison.imps(none).value, 1.0);
    EXPECT_DOUBLE_EQ(comparison.matchpoints(none).value, 2.5 / 3);
    EXPECT_DOUBLE_EQ(comparison.averageScore(0, none).value, (450 - 50 + 450) / 3.0);
    EXPECT_DOUBLE_EQ(comparison.averageScore(1, none).value, (400 - 50 + 430) / 3.0);

    tenace::ContractComparison sacrifice{{{{tenace::Contract::parse("4S"), Seat::South},
                                           {tenace::Contract::parse("5HX"), Seat::West}}}, {}};
    sacrifice.deals[10][8] = 1;
    EXPECT_DOUBLE_EQ(sacrifice.averageScore(1, none).value, 500.0);
    EXPECT_DOUBLE_EQ(sacrifice.imps(none).value, -2.0);
    EXPECT_DOUBLE_EQ(sacrifice.matchpoints(none).value, 0.0);
}

TEST(Simulation, EqualLeadsGroupTouchingCardsOfASuit) {
    struct Case {
        const char* hand;
        std::vector<std::string> groups;
    };
    const Case cases[] = {
        {"KQJ5.T98.A2.KJ93", {"SK SQ SJ", "S5", "HT H9 H8", "DA", "D2", "CK", "CJ", "C9", "C3"}},
        {"AKQJT98765432...", {"SA SK SQ SJ ST S9 S8 S7 S6 S5 S4 S3 S2"}},
        {".2.AK.", {"H2", "DA DK"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> groups;
        for (const std::vector<tenace::Card>& group : tenace::equalLeads(c.hand)) {
            std::string text;
            for (const tenace::Card card : group) text += (text.empty() ? "" : " ") + card.toString();
            groups.push_back(text);
        }
        EXPECT_EQ(groups, c.groups) << c.hand;
    }
}

TEST(Simulation, LeadsAreWorthWhatThePositionSaysAndRankBestFirst) {
    tenace::SimulationDeals deals;
    deals.seed = 5;
    deals.count = 6;
    deals.fixed = {"", "", "A74.KJ3.Q987.Q62", "KQJ5.T98.A2.KJ93"};
    deals.condition = "hcp(north) >= 13";
    const tenace::LeadQuestion question{{tenace::Contract::parse("3N"), Seat::South}, tenace::Vulnerability::None};
    std::vector<tenace::SimulatedDeal> seen;
    tenace::SimulationRun run;
    run.dealSolved = [&seen](const tenace::SimulatedDeal& deal) { seen.push_back(deal); };
    const tenace::LeadResults results = tenace::simulateLeads(deals, question, run);
    ASSERT_EQ(seen.size(), 6u);
    const auto groups = tenace::equalLeads(deals.fixed[3]);
    for (const tenace::SimulatedDeal& deal : seen) {
        const tenace::PositionValues values = tenace::solvePosition(deal.deal, Strain::NoTrumps, Seat::South, {});
        ASSERT_EQ(deal.tricks.size(), groups.size());
        for (size_t group = 0; group < groups.size(); ++group)
            for (const tenace::Card card : groups[group]) {
                const auto value = std::find_if(values.cards.begin(), values.cards.end(),
                                                [card](const tenace::CardValue& v) { return v.card == card; });
                ASSERT_NE(value, values.cards.end());
                EXPECT_EQ(value->tricks, deal.tricks[group]) << card.toString() << " in " << deal.deal.toString();
            }
    }
    ASSERT_EQ(results.leads.size(), groups.size());
    for (size_t i = 0; i + 1 < results.leads.size(); ++i) {
        EXPECT_GE(results.leads[i].defence.mean().value, results.leads[i + 1].defence.mean().value);
        EXPECT_EQ(results.leads[i].defence.total(), 6u);
    }
    // The defence beats 3NT when it takes 5 tricks; its score is the declarer's, turned round.
    const tenace::LeadFigures& best = results.leads.front();
    EXPECT_DOUBLE_EQ(best.defeats(question.contract.contract).value, best.defence.atLeast(5).value);
    tenace::LeadFigures fiveTricks;
    fiveTricks.defence.deals[5] = 1;
    EXPECT_DOUBLE_EQ(fiveTricks.averageScore(question.contract.contract, true).value, 100.0);
}

TEST(Simulation, RefusesQuestionsItCannotAnswer) {
    tenace::SimulationDeals deals = fixedLineDeals(1);
    const tenace::LeadQuestion lead{{tenace::Contract::parse("4S"), Seat::South}, tenace::Vulnerability::None};
    const auto message = [](auto call) {
        try {
            call();
        } catch (const tenace::InvalidInput& error) {
            return std::string(error.what());
        }
        return std::string("no refusal");
    };
    EXPECT_EQ(message([&] { tenace::simulateLeads(deals, lead); }),
              "the opening leader's hand (West's) must be fixed whole: 13 cards, not 0");
    EXPECT_EQ(message([&] { tenace::simulateContracts(deals, {}); }),
              "a contract simulation needs a declarer and strain or two contracts to compare");
    deals.condition = "hcp(north) >";
    EXPECT_EQ(message([&] { tenace::simulateContracts(deals, spadesOrNoTrumps()); }).substr(0, 15), "bad condition: ");
    tenace::SimulationRun run;
    run.threads = -1;
    EXPECT_EQ(message([&] { tenace::simulateContracts(fixedLineDeals(1), spadesOrNoTrumps(), run); }),
              "the number of threads must be 0 (one per core) or more, not -1");
    deals.condition = "hcp(north) > 30";
    deals.maxTries = 1000;
    EXPECT_THROW(tenace::simulateContracts(deals, spadesOrNoTrumps()), tenace::NoDealFound);
}

}  // namespace
