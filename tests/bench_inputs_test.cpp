#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "bench/deal_file.h"

namespace {

const std::string kData = TENACE_TEST_DATA;

// The benchmark's node ratio needs a peer line for each deal of the deal files, with the deal's
// own North hand (hard.txt's last two deals, extremely slow, have none): a deal file edited
// without peer-nodes.txt shows up here.
TEST(PeerWork, RecordsTheDealsOfTheDealFiles) {
    PeerWorkByDeal work;
    ASSERT_TRUE(readPeerWork(kData + "/peer-nodes.txt", work));
    struct Case {
        const char* file;
        size_t deals, recorded;
    };
    const Case cases[] = {{"tables.txt", 100, 100}, {"hard.txt", 23, 21}};
    size_t total = 0;
    for (const Case& c : cases) {
        const std::vector<FileDeal> deals = readDeals(kData + "/" + c.file, SIZE_MAX);
        ASSERT_EQ(deals.size(), c.deals) << c.file;
        for (size_t i = 0; i < deals.size(); ++i) {
            const PeerWork* found = findPeerWork(work, kData + "/" + c.file, i, deals[i].hands[0]);
            if (i >= c.recorded) {
                EXPECT_EQ(found, nullptr) << c.file << " deal " << i;
                continue;
            }
            ASSERT_NE(found, nullptr) << c.file << " deal " << i;
            EXPECT_GT(found->nodes, 0u) << c.file << " deal " << i;
        }
        total += c.recorded;
    }
    EXPECT_EQ(work.size(), total);
}

// hard.txt's deals 6 and 7 share their North hand: the index decides, and the hand confirms.
TEST(PeerWork, IsFoundByFileBaseNameIndexAndNorthHand) {
    PeerWorkByDeal work;
    ASSERT_TRUE(readPeerWork(kData + "/peer-nodes.txt", work));
    const std::string north = "T865.KJ6.7.KJ732";
    const PeerWork* six = findPeerWork(work, "elsewhere/hard.txt", 6, north);
    const PeerWork* seven = findPeerWork(work, "hard.txt", 7, north);
    ASSERT_NE(six, nullptr);
    ASSERT_NE(seven, nullptr);
    EXPECT_EQ(six->nodes, 8172903u);
    EXPECT_EQ(seven->nodes, 8224873u);
    EXPECT_EQ(findPeerWork(work, "hard.txt", 6, "T865.KJ6.7.KJ73"), nullptr);
    EXPECT_EQ(findPeerWork(work, "tables.txt", 6, north), nullptr);
    EXPECT_EQ(findPeerWork(work, "hard.txt/", 6, north), nullptr);
    EXPECT_EQ(findPeerWork(work, "hard.txt", 23, north), nullptr);
}

TEST(PeerWork, ReadingFailsOnAMissingFileOrAMalformedLine) {
    PeerWorkByDeal work;
    EXPECT_FALSE(readPeerWork(kData + "/no-such-file.txt", work));
    const std::string cases[] = {
        "hard.txt 0 3321515 2237.5\n",          // no North hand
        "hard.txt zero 3321515 2237.5 T7.KT7.8752.AQ52\n",
        "hard.txt 0 3321515.5 2237.5 T7.KT7.8752.AQ52\n",
    };
    const std::string path = testing::TempDir() + "/peer-nodes-malformed.txt";
    for (const std::string& line : cases) {
        std::ofstream(path) << "# comment\ntables.txt 0 112568 79.5 KQ76.642.T86.764\n" << line;
        EXPECT_FALSE(readPeerWork(path, work)) << line;
    }
    std::filesystem::remove(path);
}

}  // namespace
