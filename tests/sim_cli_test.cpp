// tenace-sim end to end: runs over adjoining deal numbers merge into the run over both, the deals
// it writes out are worth what tenace-batch finds in them, Ctrl-C leaves the results so far, and
// bad usage and failed input end with their statuses and messages.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "batch_support.h"

namespace {

using batch_support::TempFile;

// Each argument is quoted by itself, so one with spaces and parentheses, such as "hcp(north) >
// 37", reaches the program as a single argument.
batch_support::BatchRun runSim(const std::vector<std::string>& args) {
    std::string command = testing_support::shellQuote(TENACE_SIM_EXECUTABLE);
    for (const std::string& arg : args) command += " " + testing_support::shellQuote(arg);
    return batch_support::runCommand(command, "");
}

// North-South's hands fixed: quick deals.
std::vector<std::string> contractRun(const std::string& deals, const std::string& start) {
    // The seed stays the same in every call and only the deal numbers vary, which is what lets
    // separate runs be parts of one larger run. The compared contracts bring their own pairs: 6S:S
    // falls under S:S, already asked for, and 6NT:N adds NT:N.
    return {"contracts", "-n", "AK3.KQ2.A93.J542", "-s", "QJT92.A5.K82.A73", "--pair", "S:S", "--compare",
            "6S:S", "6NT:N", "--vulnerable", "NS", "--seed", "21", "--deals", deals, "--start", start, "-q", "-j", "2"};
}

TEST(SimCommand, RunsOverAdjoiningDealsMergeIntoTheRunOverBoth) {
    // Takes the list by value, so the format is appended to a copy.
    auto withFormat = [](std::vector<std::string> args, const std::string& format) {
        args.insert(args.end(), {"-f", format});
        return args;
    };
    const batch_support::BatchRun whole = runSim(withFormat(contractRun("9", "0"), "json"));
    ASSERT_EQ(whole.status, 0) << whole.errors;
    // Four deals from 0 are numbers 0 to 3 and five from 4 are 4 to 8, together the nine of the
    // whole run.
    const TempFile front(runSim(withFormat(contractRun("4", "0"), "json")).output, ".json");
    const TempFile back(runSim(withFormat(contractRun("5", "4"), "json")).output, ".json");
    // The outputs are compared as whole strings, so the merge must give the same report whichever
    // file is named first, and a report may hold nothing that differs from run to run.
    EXPECT_EQ(runSim({"merge", front.path(), back.path()}).output, whole.output);
    EXPECT_EQ(runSim({"merge", back.path(), front.path()}).output, whole.output);
    EXPECT_EQ(runSim({"merge", "-f", "text", front.path(), back.path()}).output,
              runSim(withFormat(contractRun("9", "0"), "text")).output);
    const nlohmann::json report = nlohmann::json::parse(whole.output);
    EXPECT_EQ(report["solved"], 9);
    EXPECT_EQ(report["figures"][0]["pair"], "S:S");
    EXPECT_EQ(report["figures"][1]["pair"], "NT:N");

    // The same deals 0 to 3 a second time: counting them twice would distort the figures, so the
    // merge must refuse and name the file that does not join.
    const TempFile again(runSim(withFormat(contractRun("4", "0"), "json")).output, ".json");
    const batch_support::BatchRun overlap = runSim({"merge", front.path(), again.path()});
    EXPECT_EQ(overlap.status, 1);
    EXPECT_EQ(overlap.errors, "tenace-sim: " + again.path() +
                                  ": the runs' deals do not join: one ends before deal 4, the other starts at deal 0\n");
}

TEST(SimCommand, WrittenDealsAreWorthWhatTenaceBatchFinds) {
    const TempFile deals("", ".txt");
    std::vector<std::string> args = contractRun("4", "0");
    args.insert(args.end(), {"--write-deals", deals.path()});
    ASSERT_EQ(runSim(args).status, 0);
    // Each line: the deal, its number, South's tricks in spades, North's in no trumps.
    std::istringstream lines(deals.text());
    std::string line;
    // The heading is taken off here so that the loop starts at the first deal; the batch run must
    // print nothing for it, or the two streams would fall out of step.
    std::getline(lines, line);
    EXPECT_EQ(line, "# deal, number, then tricks: S:S NT:N");
    const batch_support::BatchRun tables = batch_support::runBatch({"-q", "-f", "json", deals.path()});
    std::istringstream solved(tables.output);
    int count = 0;
    // Stops at the end of the shorter stream, so the count checked afterwards is what catches
    // missing deals.
    for (std::string table; std::getline(lines, line) && std::getline(solved, table); ++count) {
        const std::vector<std::string> fields = testing_support::words(line);
        // Four fields for the deal, then the number at 4 and the tricks at 5 and 6, in the order
        // of the heading's pairs.
        ASSERT_EQ(fields.size(), 7u) << line;
        const nlohmann::json json = nlohmann::json::parse(table);
        EXPECT_EQ(json["board"], std::stoi(fields[4]));
        EXPECT_EQ(json["tricks"]["S"]["S"], std::stoi(fields[5])) << line;
        EXPECT_EQ(json["tricks"]["N"]["NT"], std::stoi(fields[6])) << line;
    }
    EXPECT_EQ(count, 4);
}

TEST(SimCommand, CtrlCWritesTheResultsSoFar) {
    const TempFile deals("", ".jsonl");
    const TempFile output("");
    // The shell starts the run in the background and waits until the deal file has content, at
    // most 1200 naps of 0.05 s, about a minute, before interrupting it. The report goes to a file,
    // so the only output left is the exit status.
    const std::string command =
        testing_support::shellQuote(TENACE_SIM_EXECUTABLE) + " leads --contract 3NT:S -w KQJ5.T98.A2.KJ93 -q -j 2 "
        "--deals 100000 --seed 1 -f json --write-deals " + deals.path() + " > " + output.path() +
        " 2>/dev/null & pid=$!; i=0; while [ ! -s " + deals.path() +
        " ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done; kill -INT $pid; wait $pid; echo $?";
    const testing_support::RunResult run = testing_support::runShell(command);
    // 128 plus SIGINT's number, 2. A shell gives the same status for a process the signal killed,
    // so it takes the complete JSON report below to show an orderly end.
    EXPECT_EQ(run.output, "130\n");
    const nlohmann::json report = nlohmann::json::parse(output.text());
    EXPECT_TRUE(report["stopped"].get<bool>());
    const uint64_t solved = report["solved"];
    EXPECT_GT(solved, 0u);
    EXPECT_LT(solved, 100000u);
    // The deal file holds exactly the deals counted.
    std::istringstream lines(deals.text());
    // Every line counts as a deal here: this file has no heading, unlike the one written by a
    // contracts run.
    uint64_t written = 0;
    for (std::string line; std::getline(lines, line);) ++written;
    EXPECT_EQ(written, solved);
    // One count for each possible result, 0 to 13 tricks.
    EXPECT_EQ(report["leads"][0]["deals_by_tricks"].get<std::vector<uint64_t>>().size(), 14u);
}

TEST(SimCommand, RefusesBadUsageAndSaysWhenInputFails) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string errors;  // the first line of standard error
    };
    // Status 2 is for a command line that cannot be accepted, 1 for a run that fails on its input.
    // No hand has more than 37 high-card points, so the condition asking for more uses up its 50
    // tries.
    const Case cases[] = {
        {{"contracts", "-q"}, 2, "tenace-sim: contracts needs --pair or --compare"},
        {{"contracts", "--pair", "S", "-q"}, 2, "tenace-sim: \"S\" is no strain and declarer, as S:N or 4S:N"},
        {{"contracts", "--pair", "S:S", "-c", "hcp(nort) > 3", "-q"}, 2,
         "tenace-sim: bad condition: column 5: expected a seat (north, east, south or west), found 'nort'"},
        {{"leads", "--contract", "3NT:S", "-q"}, 2,
         "tenace-sim: the opening leader's hand (West's) must be fixed whole: 13 cards, not 0"},
        {{"leads", "--contract", "8NT:S", "-q"}, 2,
         "tenace-sim: \"8NT\" is no contract: a level 1 to 7, a strain, then X or XX, as 4S, 3NT or 5DX"},
        {{"contracts", "--pair", "S:S", "-c", "hcp(north) > 37", "--max-tries", "50", "-q"}, 1,
         "tenace-sim: deal 0: no deal satisfied the condition in 50 tries"},
        {{"leads"}, 2, "--contract is required"},
        {{"merge", "/nonexistent/report.json"}, 1, "tenace-sim: cannot read /nonexistent/report.json"},
    };
    for (const Case& c : cases) {
        const batch_support::BatchRun run = runSim(c.args);
        EXPECT_EQ(run.status, c.status) << c.errors;
        // Without a newline, find gives npos and substr keeps the whole text.
        EXPECT_EQ(run.errors.substr(0, run.errors.find('\n')), c.errors);
        EXPECT_EQ(run.output, "");
    }
    const batch_support::BatchRun version = runSim({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, "tenace-sim 1.0.0\n");
}

}  // namespace
