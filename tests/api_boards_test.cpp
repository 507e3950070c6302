// The library's board reader, through the public headers only.
#include <gtest/gtest.h>

#include <sstream>

#include "tenace/tenace.h"

namespace {

TEST(LibraryBoards, ReadsEachBoardAndGoesOnPastOneThatCannotBeRead) {
    std::istringstream in(
        "md|3SK3HAKJT5DKQTCKT6,SQ42HQ942DJ76C542,SAT986H8DA8432CQ7,|ah|Board 5|sv|n|"
        "mb|1H|mb|p|mb|2H|mb|d|mb|p|mb|p|mb|p|pc|H6|pc|H5|mc|9|\n"
        "md|3SK3HAKJT5DKQTCKT6,SQ42HQ942DJ76C542,SAT986H8DA8432CQ|ah|Board 6|\n"
        "md|1SK3HAKJT5DKQTCKT6,SQ42HQ942DJ76C542,SAT986H8DA8432CQ7,|ah|Board 7|\n");
    tenace::BoardReader reader(in, "hands.lin");
    const std::optional<tenace::Board> first = reader.next();
    ASSERT_TRUE(first && first->deal) << (first ? first->error : "no board");
    EXPECT_EQ(first->deal->toString(), "N:AT986.8.A8432.Q7 J75.763.95.AJ983 K3.AKJT5.KQT.KT6 Q42.Q942.J76.542");
    EXPECT_EQ((std::pair{first->board, first->dealer}), (std::pair{5, tenace::Seat::North}));
    EXPECT_EQ(first->vulnerable, tenace::Vulnerability::NorthSouth);
    ASSERT_TRUE(first->contract);
    EXPECT_EQ(first->contract->toString(), "2HX");
    EXPECT_EQ(first->declarer, tenace::Seat::North);  // the first of North-South to bid hearts
    EXPECT_EQ(first->play, (std::vector{tenace::Card::parse("H6"), tenace::Card::parse("H5")}));
    EXPECT_EQ(first->claim, 9);
    EXPECT_EQ(first->result, 9);
    EXPECT_EQ(first->auction, (std::vector<std::string>{"1H", "Pass", "2H", "X", "Pass", "Pass", "Pass"}));
    EXPECT_TRUE(first->tags.empty());

    const std::optional<tenace::Board> second = reader.next();
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->deal);
    EXPECT_EQ((std::pair{second->board, second->line}), (std::pair{6, int64_t{2}}));
    EXPECT_FALSE(second->error.empty());

    const std::optional<tenace::Board> third = reader.next();
    ASSERT_TRUE(third && third->deal);
    EXPECT_EQ(third->dealer, tenace::Seat::South);
    EXPECT_FALSE(reader.next());
}

}  // namespace
