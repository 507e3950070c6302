// Duplicate scoring through the public headers: contracts, scores, IMPs and matchpoints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tenace/tenace.h"

namespace {

TEST(LibraryScore, ScoresByTheDuplicateTable) {
    struct Case {
        const char* contract;
        int tricks;
        bool vulnerable;
        int score;
    };
    const Case cases[] = {
        // Made, undoubled: part scores, games, slams, overtricks.
        {"1NT", 7, false, 90},       {"3NT", 9, false, 400},      {"3NT", 9, true, 600},
        {"4S", 11, false, 450},      {"6C", 12, false, 920},      {"7NT", 13, true, 2220},
        // Made, doubled and redoubled: the bonus for making it, overtricks by vulnerability.
        {"1CX", 7, false, 140},      {"1CX", 8, false, 240},      {"1CX", 8, true, 340},
        {"1CXX", 7, false, 230},     {"2SX", 8, false, 470},      {"2SX", 8, true, 670},
        {"4HX", 10, true, 790},      {"4SXX", 10, false, 880},    {"1NTX", 9, true, 580},
        {"7NTXX", 13, true, 2980},   {"1NTXX", 8, false, 760},
        // Defeated.
        {"3NT", 7, false, -100},     {"3NT", 7, true, -200},      {"4SX", 7, false, -500},
        {"4SX", 6, false, -800},     {"4SX", 9, true, -200},      {"4SX", 7, true, -800},
        {"4SXX", 8, false, -600},    {"4SXX", 8, true, -1000},    {"7NTX", 0, false, -3500},
        {"7NTXX", 0, true, -7600},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tenace::score(tenace::Contract::parse(c.contract), c.tricks, c.vulnerable), c.score)
            << c.contract << " taking " << c.tricks << (c.vulnerable ? ", vulnerable" : "");
    EXPECT_THROW(tenace::score(tenace::Contract::parse("4S"), 14, false), tenace::InvalidInput);
    EXPECT_THROW(tenace::score({8, tenace::Strain::Spades, tenace::Doubling::Undoubled}, 13, false),
                 tenace::InvalidInput);
}

TEST(LibraryScore, ContractsReadInEveryFormAndWriteOne) {
    struct Case {
        const char* text;
        const char* written;
    };
    const Case cases[] = {{"4S", "4S"},       {"3nt", "3NT"},  {"3N", "3NT"},  {"6HXX", "6HXX"},
                          {"5dx", "5DX"},     {"4\u2660", "4S"}, {"2notrump", "2NT"}, {"7Clubs", "7C"}};
    for (const Case& c : cases) EXPECT_EQ(tenace::Contract::parse(c.text).toString(), c.written) << c.text;
    for (const char* bad : {"", "0S", "8S", "4", "4SXXX", "4Q", "S4", "4 S"})
        EXPECT_THROW(tenace::Contract::parse(bad), tenace::InvalidInput) << bad;
    EXPECT_TRUE(tenace::isVulnerable(tenace::Vulnerability::NorthSouth, tenace::Seat::South));
    EXPECT_FALSE(tenace::isVulnerable(tenace::Vulnerability::NorthSouth, tenace::Seat::West));
    EXPECT_TRUE(tenace::isVulnerable(tenace::Vulnerability::Both, tenace::Seat::East));
    EXPECT_FALSE(tenace::isVulnerable(tenace::Vulnerability::None, tenace::Seat::North));
}

TEST(LibraryScore, ImpsAtTheEdgesOfTheScale) {
    const std::pair<int, int> cases[] = {{0, 0},     {10, 0},    {20, 1},      {40, 1},   {50, 2},
                                         {420, 9},   {430, 10},  {620, 12},    {-1430, -16},
                                         {3990, 23}, {4000, 24}, {7600, 24},   {-20, -1}};
    for (const auto& [difference, imps] : cases) EXPECT_EQ(tenace::imps(difference), imps) << difference;
}

TEST(LibraryScore, MatchpointsCountScoresBeatenAndHalfTheTies) {
    const std::vector<int> scores = {420, 420, 450, -50};
    EXPECT_EQ(tenace::matchpoints(scores), (std::vector<double>{1.5, 1.5, 3.0, 0.0}));
    EXPECT_EQ(tenace::matchpoints(std::vector<int>{100}), std::vector<double>{0.0});
    EXPECT_TRUE(tenace::matchpoints(std::vector<int>{}).empty());
}

}  // namespace
