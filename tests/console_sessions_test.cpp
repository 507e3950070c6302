// The console program's output byte for byte: a session of each mode, recorded from the program
// and kept under tests/console, must come back unchanged whatever is changed beneath it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support.h"

namespace {

const std::string kNorth = "AKT84.AQ.KT86.AJ", kEast = "962.K4.Q92.KQ652",
                  kSouth = "QJ53.T876.5.T943", kWest = "7.J9532.AJ743.87";

std::string recorded(const std::string& name) {
    std::ifstream in(std::string(TENACE_CONSOLE_SESSIONS) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ConsoleSessions, EachModeWritesWhatWasRecorded) {
    struct Session {
        const char* file;
        std::vector<std::string> args;
        std::string input;
    };
    const Session sessions[] = {
        // Refused words, a trick played out, a restart mid-trick, the end of input mid-trick.
        {"play.txt",
         {"-n" + kNorth, "-e" + kEast, "-s" + kSouth, "-w" + kWest, "-tS", "-dW"},
         "XX S9 HA H4 restart H6 H2 SA\n"},
        // Every answer at its prompt.
        {"leads.txt", {"-l"}, kSouth + "\n" + kNorth + "\n" + kEast + "\n" + kWest + "\nH\nE\n"},
        {"par.txt", {"-p"}, kSouth + " " + kNorth + " " + kEast + " " + kWest + " 1\n"},
    };
    for (const Session& session : sessions) {
        const std::string expected = recorded(session.file);
        ASSERT_FALSE(expected.empty()) << session.file << " is missing";
        const testing_support::RunResult run = testing_support::runTenace(session.args, session.input);
        EXPECT_EQ(run.status, 0) << session.file;
        EXPECT_TRUE(run.output == expected) << session.file << " differs; the program wrote:\n"
                                            << run.output;
    }
}

}  // namespace
