// tenace-batch end to end: quick deals of tables.txt through every format, a PBN file with
// good and bad games, input order under several threads, GNU parallel, closed output, Ctrl-C.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "analysis/ddtable.h"
#include "analysis/par.h"
#include "batch/formats.h"
#include "batch_records.h"
#include "batch_support.h"
#include "model/notation.h"

namespace {

using batch_support::BatchRun;
using batch_support::dealLine;
using batch_support::KnownDeal;
using batch_support::quickDeals;
using batch_support::runBatch;
using batch_support::TempFile;

// Boards that give each dealer and each vulnerability at least once.
constexpr int32_t kBoards[] = {1, 6, 11, 16, 13, -3};

constexpr Seat kResultSeats[] = {0, 2, 1, 3};
constexpr Strain kResultStrains[] = {4, 3, 2, 1, 0};
constexpr const char* kStrainNames[] = {"C", "D", "H", "S", "NT"};

std::string quickInput() {
    std::string input;
    const auto deals = quickDeals();
    for (size_t i = 0; i < deals.size(); ++i) input += dealLine(deals[i].deal, kBoards[i]);
    return input;
}

Deal dealOf(const par_e2e::TableDeal& given) {
    return testing_support::dealFromHands(given.hands[0], given.hands[1], given.hands[2],
                                          given.hands[3]);
}

// The par contract and N/S score of the par line that `-p` writes for the deal.
struct ParText {
    std::string contract;
    int32_t score = 0;
};
ParText parText(const DdTable& tricks, int32_t board) {
    const std::string report = par_e2e::expectedReport(tricks, board);
    const size_t start = report.find("Par: ") + 5;
    const std::string line = report.substr(start, report.size() - start - 1);
    if (line == "Passed Out") return {line, 0};
    const size_t dot = line.find(". ");
    const int32_t points = std::stoi(line.substr(dot + 7));
    return {line.substr(0, dot), line.compare(dot + 2, 3, "N/S") == 0 ? points : -points};
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> splitCsv(const std::string& row) {
    std::vector<std::string> fields;
    std::istringstream in(row);
    for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
    return fields;
}

std::string vulnerableName(int32_t board) {
    const char* names[2][2] = {{"None", "EW"}, {"NS", "All"}};
    return names[boardVulnerable(board, 0)][boardVulnerable(board, 1)];
}

TEST(BatchFormats, TextIsBoardLineThenTheParAnalysisLines) {
    const BatchRun run = runBatch({"--threads", "3", "--quiet"}, quickInput());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
    std::string expected;
    const auto deals = quickDeals();
    for (size_t i = 0; i < deals.size(); ++i)
        expected += "Board " + std::to_string(kBoards[i]) + "\n" +
                    par_e2e::expectedReport(deals[i].deal.tricks, kBoards[i]);
    EXPECT_EQ(run.output, expected);
}

TEST(BatchFormats, JsonLinesHoldTricksAndPar) {
    const BatchRun run = runBatch({"--format", "json", "--threads", "3"}, quickInput());
    EXPECT_EQ(run.status, 0);
    const std::vector<std::string> lines = linesOf(run.output);
    const auto deals = quickDeals();
    ASSERT_EQ(lines.size(), deals.size());
    for (size_t i = 0; i < deals.size(); ++i) {
        SCOPED_TRACE("deal " + std::to_string(deals[i].index + 1));
        const auto object = nlohmann::json::parse(lines[i]);
        const int32_t board = kBoards[i];
        EXPECT_EQ(object.at("board"), board);
        EXPECT_EQ(object.at("dealer"), std::string(1, seatChar(boardDealer(board))));
        EXPECT_EQ(object.at("vulnerable"), vulnerableName(board));
        EXPECT_EQ(object.at("deal"), dealString(dealOf(deals[i].deal)));
        for (Seat seat = 0; seat < 4; ++seat)
            for (Strain strain = 0; strain < 5; ++strain)
                EXPECT_EQ(object.at("tricks").at(std::string(1, seatChar(seat))).at(
                              kStrainNames[strain]),
                          deals[i].deal.tricks[seat * 5 + strain]);
        const ParText par = parText(deals[i].deal.tricks, board);
        EXPECT_EQ(object.at("par").at("contract"), par.contract);
        EXPECT_EQ(object.at("par").at("score"), par.score);
    }
}

TEST(BatchFormats, CsvHasHeaderThenOneRowPerDeal) {
    const BatchRun run = runBatch({"-f", "csv", "-j", "3"}, quickInput());
    EXPECT_EQ(run.status, 0);
    const std::vector<std::string> lines = linesOf(run.output);
    const auto deals = quickDeals();
    ASSERT_EQ(lines.size(), deals.size() + 1);
    std::vector<std::string> header = {"board", "dealer", "vulnerable", "deal"};
    for (const Seat seat : kResultSeats)
        for (const Strain strain : kResultStrains)
            header.push_back(std::string(1, seatChar(seat)) + "_" + kStrainNames[strain]);
    header.insert(header.end(), {"par_contract", "par_score"});
    EXPECT_EQ(splitCsv(lines[0]), header);
    for (size_t i = 0; i < deals.size(); ++i) {
        const int32_t board = kBoards[i];
        const ParText par = parText(deals[i].deal.tricks, board);
        std::vector<std::string> row = {std::to_string(board),
                                        std::string(1, seatChar(boardDealer(board))),
                                        vulnerableName(board), dealString(dealOf(deals[i].deal))};
        for (const Seat seat : kResultSeats)
            for (const Strain strain : kResultStrains)
                row.push_back(std::to_string(deals[i].deal.tricks[seat * 5 + strain]));
        row.insert(row.end(), {par.contract, std::to_string(par.score)});
        EXPECT_EQ(splitCsv(lines[i + 1]), row) << "deal " << deals[i].index + 1;
    }
}

// The result tags of a game for the deal's exact tricks and par under the conditions (the par
// contracts as the formats list them, which BatchParContracts checks).
std::vector<std::string> resultTagLines(const DdTable& tricks, const BoardConditions& conditions) {
    ParResult result;
    findParContract(conditions, tricks, result);
    const int32_t score = northSouthScore(result);
    std::string digits;
    std::vector<std::string> table;
    for (const Seat seat : kResultSeats)
        for (const Strain strain : kResultStrains) {
            const int32_t made = tricks[seat * 5 + strain];
            digits += "0123456789abcd"[made];
            char line[16];
            std::snprintf(line, sizeof line, "%c %2s %2d", seatChar(seat), kStrainNames[strain],
                          made);
            table.push_back(line);
        }
    std::vector<std::string> lines = {
        "[DoubleDummyTricks \"" + digits + "\"]",
        "[OptimumResultTable \"Declarer;Denomination\\2R;Result\\2R\"]"};
    lines.insert(lines.end(), table.begin(), table.end());
    lines.push_back("[OptimumScore \"NS " + std::to_string(score) + "\"]");
    lines.push_back("[ParContract \"" + joinedContracts(parContracts(batch_records::libraryPar(tricks, conditions))) +
                    "\"]");
    return lines;
}

TEST(BatchFormats, PbnGamesOfDealLinesCarryTheResultTags) {
    const BatchRun run = runBatch({"-f", "pbn", "-j", "3"}, quickInput());
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> expected;
    const auto deals = quickDeals();
    for (size_t i = 0; i < deals.size(); ++i) {
        const int32_t board = kBoards[i];
        expected.insert(expected.end(),
                        {"[Board \"" + std::to_string(board) + "\"]",
                         "[Dealer \"" + std::string(1, seatChar(boardDealer(board))) + "\"]",
                         "[Vulnerable \"" + vulnerableName(board) + "\"]",
                         "[Deal \"" + dealString(dealOf(deals[i].deal)) + "\"]"});
        const auto results = resultTagLines(deals[i].deal.tricks, boardConditions(board));
        expected.insert(expected.end(), results.begin(), results.end());
        expected.push_back("");
    }
    EXPECT_EQ(linesOf(run.output), expected);
}

// Two good games among bad ones; comments, unknown tags and sections stay, and result tags the
// game already has are replaced where they stand.
TEST(BatchPbn, GoodGamesAnalysedBadOnesReportedTagsKept) {
    const auto deals = quickDeals();
    const std::string first = dealString(dealOf(deals[1].deal));
    const std::string second = dealString(dealOf(deals[2].deal));
    const std::vector<std::string> firstGame = {
        "% PBN 2.1",
        "[Event \"Club night\"] ; the first game",
        "[Board \"1\"]",
        "{ dealer and vulnerability unlike board 1's,",
        "  [Deal \"N:not.this.one.here\"] }",
        "[Dealer \"W\"]",
        "[Vulnerable \"All\"]",
        "[Deal \"" + first + "\"]",
        "[MyScoringTag \"kept\"]",
        "[Auction \"W\"]",
        "1S Pass 4S Pass",
        "Pass Pass",
    };
    const std::vector<std::string> secondGame = {
        "[Board \"4\"]",
        "[DoubleDummyTricks \"00000000000000000000\"]",
        "[OptimumResultTable \"Declarer;Denomination\\2R;Result\\2R\"]",
        "N NT  0",
        "N  S  0",
        "[Deal \"" + second + "\"]",
        "[ParContract \"old\"]",
    };
    std::string text;
    for (const auto& line : firstGame) text += line + "\n";
    text += "\n[Board \"2\"]\n[Deal \"N:AKQJT98765432... - - -\"]\n\n";
    text += "[Board \"3\"]\n[Deal \"N:" + deals[0].deal.hands[0] + " x y z\"]\n\n";
    for (const auto& line : secondGame) text += line + "\n";
    text += "\n[Board \"5\"]\n[Event \"no deal\"]\n";
    const TempFile file(text, ".pbn");

    const BatchRun run = runBatch({"-f", "pbn", "-j", "4", file.path()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors,
              "tenace-batch: " + file.path() +
                  ":15: the deal leaves out the hands of East, South and West (\"-\"); only one "
                  "can be filled in\n" +
                  "tenace-batch: " + file.path() + ":18: East's hand \"x\" is not "
                  "spades.hearts.diamonds.clubs in rank letters\n" +
                  "tenace-batch: " + file.path() + ":28: the game has no [Deal] tag\n");

    BoardConditions westAll;
    westAll.dealer = 3;
    westAll.vulnerable = {true, true};
    ParResult par;
    findParContract(westAll, deals[1].deal.tricks, par);
    std::vector<std::string> expected = firstGame;
    const auto firstResults = resultTagLines(deals[1].deal.tricks, westAll);
    expected.insert(expected.end(), firstResults.begin(), firstResults.end());
    expected.push_back("");
    // The games that cannot be solved pass through as they are.
    expected.insert(expected.end(), {"[Board \"2\"]", "[Deal \"N:AKQJT98765432... - - -\"]", "",
                                     "[Board \"3\"]",
                                     "[Deal \"N:" + deals[0].deal.hands[0] + " x y z\"]", ""});
    const auto secondResults = resultTagLines(deals[2].deal.tricks, boardConditions(4));
    expected.insert(expected.end(), {secondGame[0]});
    expected.insert(expected.end(), secondResults.begin(), secondResults.begin() + 22);
    expected.push_back(secondGame[5]);
    expected.push_back(secondResults[23]);
    expected.push_back(secondResults[22]);
    expected.insert(expected.end(), {"", "[Board \"5\"]", "[Event \"no deal\"]"});
    EXPECT_EQ(linesOf(run.output), expected);

    // In json each bad game has an error object in its place.
    const BatchRun json = runBatch({"-f", "json", "-j", "4", file.path()});
    EXPECT_EQ(json.status, 1);
    const std::vector<std::string> objects = linesOf(json.output);
    ASSERT_EQ(objects.size(), 5u);
    const int64_t errorLines[] = {0, 15, 18, 0, 28};
    for (size_t i = 0; i < objects.size(); ++i) {
        const auto object = nlohmann::json::parse(objects[i]);
        EXPECT_EQ(object.at("board"), static_cast<int>(i + 1));
        EXPECT_EQ(object.contains("error"), errorLines[i] != 0) << objects[i];
        if (errorLines[i] == 0) continue;
        EXPECT_EQ(object.at("file"), file.path());
        EXPECT_EQ(object.at("line"), errorLines[i]);
    }
    // The text format's par line follows the game's own dealer and vulnerability.
    const BatchRun plain = runBatch({"-j", "4", file.path()});
    std::ostringstream report;
    printDdTable(report, deals[1].deal.tricks) << "\nPar: ";
    printParResult(report, par) << "\n";
    EXPECT_EQ(plain.output.substr(0, plain.output.find("Board 4")), "Board 1\n" + report.str());
}

TEST(BatchThreads, OutputKeepsInputOrder) {
    // The slowest quick deal leads, so that later deals are done before it; a bad line and
    // each deal twice give twelve records whose order shows in their boards.
    const auto deals = quickDeals();
    std::string input;
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < deals.size(); ++i) {
            input += dealLine(deals[i].deal, 10 * round + static_cast<int32_t>(i) + 1);
            if (round == 0 && i == 2) input += "not a deal\n";
        }
    const BatchRun one = runBatch({"-f", "json", "-j", "1"}, input);
    const BatchRun many = runBatch({"-f", "json", "-j", "6"}, input);
    EXPECT_EQ(one.status, 1);
    EXPECT_EQ(many.status, 1);
    EXPECT_EQ(many.output, one.output);
    EXPECT_EQ(many.errors, one.errors);
    const std::vector<int> boards = {1, 2, 3, 4, 4, 5, 6, 11, 12, 13, 14, 15, 16};
    std::vector<int> seen;
    for (const std::string& line : linesOf(many.output))
        seen.push_back(nlohmann::json::parse(line).at("board"));
    EXPECT_EQ(seen, boards);
}

TEST(BatchParallel, SplitIntoThreeJobsGivesTheSameOutput) {
    if (testing_support::runShell("command -v parallel >/dev/null && echo found").output.empty())
        GTEST_SKIP() << "GNU parallel is not installed";
    const auto deals = quickDeals();
    std::string input;
    for (size_t i = 0; i < deals.size(); ++i) input += dealLine(deals[i].deal, 20 + i);
    for (const char* format : {"pbn", "csv"}) {
        SCOPED_TRACE(format);
        const std::vector<std::string> args = {"-f", format, "-j", "2", "--quiet"};
        const BatchRun whole = runBatch(args, input);
        ASSERT_EQ(whole.status, 0);
        const BatchRun split = batch_support::runCommand(
            "parallel --pipe --keep-order -N 2 -j 3 " + batch_support::batchCommand(args), input);
        EXPECT_EQ(split.status, 0) << split.errors;
        if (std::string(format) == "csv") {
            // Each job writes its own header: one run's rows are the split's rows.
            const std::string header = whole.output.substr(0, whole.output.find('\n') + 1);
            std::string rows;
            for (const std::string& line : linesOf(split.output))
                if (line + "\n" != header) rows += line + "\n";
            EXPECT_EQ(header + rows, whole.output);
        } else {
            EXPECT_EQ(split.output, whole.output);
        }
    }
}

TEST(BatchRun, UsageHelpVersionAndUnreadableFiles) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string outputStart;  // the start of standard output
        bool errors;              // whether anything goes to standard error
    };
    const Case cases[] = {
        {{"--help"}, 0, "Double-dummy tables", false},
        {{"--version"}, 0, "tenace-batch ", false},
        {{"--format", "xml"}, 2, "", true},
        {{"--threads", "0"}, 2, "", true},
        {{"--table-memory", "1K"}, 2, "", true},
        {{"--no-such-option"}, 2, "", true},
        {{"/no/such/file"}, 1, "", true},
        {{"/tmp"}, 1, "", true},
        {{"-f", "csv", "/no/such/file"}, 1, "board,dealer,", true},
        {{"-f", "json"}, 0, "", false},
    };
    for (const Case& c : cases) {
        const BatchRun run = runBatch(c.args);
        const std::string shown = testing::PrintToString(c.args);
        EXPECT_EQ(run.status, c.status) << shown;
        EXPECT_EQ(run.output.substr(0, c.outputStart.size()), c.outputStart) << shown;
        if (c.outputStart.empty()) {
            EXPECT_EQ(run.output, "") << shown;
        }
        EXPECT_EQ(!run.errors.empty(), c.errors) << shown << run.errors;
    }
}

TEST(BatchRun, ProgressLineOnlyOnATerminalAndNotQuiet) {
    if (testing_support::runShell("command -v script >/dev/null && echo found").output.empty())
        GTEST_SKIP() << "script (util-linux) is not installed";
    const TempFile in(quickInput());
    for (const bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "quiet" : "not quiet");
        const TempFile out("");
        const TempFile terminal("");
        std::vector<std::string> args = {"-f", "csv", "-j", "3", in.path()};
        if (quiet) args.push_back("--quiet");
        // script gives the run a terminal for standard error; the data still goes to the file.
        const std::string command = batch_support::batchCommand(args) + " > " + out.path();
        const BatchRun run = batch_support::runCommand(
            "script -qec " + testing_support::shellQuote(command) + " " + terminal.path(), "");
        EXPECT_EQ(run.status, 0);
        const std::string screen = terminal.text();
        EXPECT_EQ(screen.find(" of 6 deals, ") != std::string::npos, !quiet) << screen;
        EXPECT_EQ(linesOf(out.text()).size(), 7u);
        EXPECT_EQ(out.text().find("deals/s"), std::string::npos);
    }
}

TEST(BatchRun, ClosedOutputEndsQuietly) {
    // `true` has closed the pipe long before the first deal is solved.
    const BatchRun run = batch_support::runCommand(
        "bash -c '" + batch_support::batchCommand({"-j", "2"}) +
            " | true; echo \"status ${PIPESTATUS[0]}\"'",
        quickInput());
    EXPECT_EQ(run.output, "status 0\n");
    EXPECT_EQ(run.errors, "");
}

// Output lost to a full disk is reported with status 1, in every format; an endless input
// (/dev/zero) is refused at its first line, in bounded memory, and the run goes on to the next
// input.
TEST(BatchRun, WriteErrorsAndEndlessInput) {
    const TempFile in(quickInput());
    for (const char* format : {"json", "pbn", "csv"}) {
        const BatchRun run = batch_support::runCommand(
            batch_support::batchCommand({"-q", "-j", "2", "-f", format, in.path()}) +
                " > /dev/full",
            "");
        EXPECT_EQ(run.status, 1) << format;
        EXPECT_EQ(run.errors, "tenace-batch: cannot write the output: No space left on device\n")
            << format;
    }
    for (const char* option : {"--help", "--version"}) {
        const BatchRun run = batch_support::runCommand(
            batch_support::batchCommand({option}) + " > /dev/full", "");
        EXPECT_EQ(run.status, 1) << option;
        EXPECT_EQ(run.errors, "tenace-batch: cannot write the output: No space left on device\n")
            << option;
    }
#ifdef TENACE_SANITIZE
    const std::string memoryLimit;  // AddressSanitizer reserves more address space than that
#else
    const std::string memoryLimit = "ulimit -v 4000000; ";
#endif
    const BatchRun endless = batch_support::runCommand(
        memoryLimit +
            batch_support::batchCommand({"-q", "-j", "2", "-f", "json", "/dev/zero", in.path()}),
        "");
    EXPECT_EQ(endless.status, 1);
    EXPECT_EQ(endless.errors, "tenace-batch: /dev/zero:1: the line is longer than 1 MiB (1048576 "
                              "bytes); the rest of the input is not read\n");
    EXPECT_EQ(linesOf(endless.output).size(), 1 + quickDeals().size());
}

// A deal whose solve runs out of memory fails its own record; the run goes on with the next one.
// The address space is limited so that a hard deal's tables outgrow it within a second, and the
// stacks of the threads are made small enough to fit in it.
TEST(BatchRun, ADealOutOfMemoryFailsItsRecordOnly) {
#ifdef TENACE_SANITIZE
    GTEST_SKIP() << "AddressSanitizer reserves far more address space than the limit";
#endif
    const std::vector<std::string> hard =
        testing_support::words(testing_support::dataLines("hard.txt")[0]);
    const KnownDeal quick = quickDeals()[0];
    const TempFile in(hard[0] + " " + hard[1] + " " + hard[2] + " " + hard[3] + " 1\n" +
                      dealLine(quick.deal, 2));
    const BatchRun run = batch_support::runCommand(
        "ulimit -s 1024; ulimit -v 60000; " +
            batch_support::batchCommand({"-q", "-j", "1", "--table-memory", "1G", in.path()}),
        "");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, "tenace-batch: " + in.path() +
                              ":1: out of memory (a smaller --table-memory or fewer --threads may "
                              "help)\n");
    EXPECT_EQ(run.output, "Board 2\n" + par_e2e::expectedReport(quick.deal.tricks, 2));
}

// Whatever builds a message, input in it reaches standard error with its control bytes escaped:
// here a contract the review cannot read.
TEST(BatchRun, MessagesEscapeControlBytes) {
    const std::string game = "[Board \"1\"]\n[Deal \"" + dealString(dealOf(quickDeals()[0].deal)) +
                             "\"]\n[Contract \"4\x1b[2J\"]\n[Declarer \"S\"]\n";
    const BatchRun run = runBatch({"-q", "-f", "json", "--review"}, game);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors.find('\x1b'), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("[Contract \"4\\x1b[2J\"] is no contract"), std::string::npos)
        << run.errors;
}

// A club's file: each deal once per table under its own board. Every game gets its deal's
// results under its own conditions, in input order, as a file of one game per deal gives them;
// a game that already holds its results keeps them with --keep-existing, unsolved, and one
// that holds its table alone is completed from it.
TEST(BatchPbn, RepeatedDealsAndKeptResults) {
    const auto deals = quickDeals();
    std::string once, repeated;
    for (size_t i = 0; i < 3; ++i)
        once += "[Board \"" + std::to_string(i + 1) + "\"]\n[Deal \"" +
                dealString(dealOf(deals[i].deal)) + "\"]\n\n";
    for (int table = 0; table < 4; ++table) repeated += once;
    const BatchRun single = runBatch({"-q", "-f", "pbn", "-j", "3"}, once);
    const BatchRun club = runBatch({"-q", "-f", "pbn", "-j", "3"}, repeated);
    EXPECT_EQ(single.status, 0);
    EXPECT_EQ(club.status, 0);
    EXPECT_EQ(club.output, single.output + single.output + single.output + single.output);

    // Made-up results that no solve gives: kept as they stand, and read as the game's table.
    const std::string made = "[Board \"1\"]\n[Deal \"" + dealString(dealOf(deals[0].deal)) +
                             "\"]\n[DoubleDummyTricks \"00000000000000000000\"]\n"
                             "[OptimumResultTable \"x\"]\n[OptimumScore \"NS 0\"]\n"
                             "[ParContract \"Passed Out\"]\n\n";
    const BatchRun kept = runBatch({"-q", "-f", "pbn", "--keep-existing"}, made + once + "% end\n");
    EXPECT_EQ(kept.output, made + single.output + "% end\n");
    EXPECT_EQ(kept.status, 0);
    // A game with only its table: the tags it lacks are made from that table, unsolved.
    const std::string tableOnly = "[Deal \"" + dealString(dealOf(deals[0].deal)) +
                                  "\"]\n[DoubleDummyTricks \"00000000000000000000\"]\n";
    const BatchRun completed = runBatch({"-q", "-f", "pbn", "--keep-existing"}, tableOnly);
    EXPECT_EQ(completed.output.rfind(tableOnly + "[OptimumResultTable ", 0), 0u) << completed.output;
    EXPECT_NE(completed.output.find("\nW  C  0\n[OptimumScore \"NS 0\"]\n[ParContract \"Passed Out\"]\n"),
              std::string::npos)
        << completed.output;
    const BatchRun keptJson = runBatch({"-q", "-f", "json", "--keep-existing", "--only", "table"}, made);
    EXPECT_NE(keptJson.output.find("\"tricks\":{\"N\":{\"NT\":0,"), std::string::npos) << keptJson.output;
    EXPECT_EQ(keptJson.output.find("\"par\""), std::string::npos) << keptJson.output;
    const BatchRun solved = runBatch({"-q", "-f", "pbn"}, made);
    EXPECT_EQ(solved.output.find("00000000000000000000"), std::string::npos);
    EXPECT_EQ(runBatch({"--only", "tricks"}).status, 2);
}

TEST(BatchRun, InterruptLeavesOnlyWholeRecords) {
    // The quick deals first, then the rest of the file: the run is interrupted once the first
    // record is out, long before the end.
    const std::vector<std::string> lines = testing_support::dataLines("tables.txt");
    std::vector<par_e2e::TableDeal> order;
    for (const KnownDeal& quick : quickDeals()) order.push_back(quick.deal);
    for (size_t i = 1; i < 30; ++i) order.push_back(par_e2e::tableDeal(lines[i]));
    std::string input;
    for (size_t i = 0; i < order.size(); ++i) input += dealLine(order[i], i + 1);
    const TempFile in(input);
    const TempFile out("");
    const std::string script =
        batch_support::batchCommand({"-j", "2", in.path()}) + " > " + out.path() +
        " & pid=$!; while [ ! -s " + out.path() +
        " ] && kill -0 $pid 2>/dev/null; do sleep 0.02; done; kill -INT $pid; wait $pid; echo $?";
    const BatchRun run = batch_support::runCommand("bash -c " + testing_support::shellQuote(script), "");
    EXPECT_EQ(run.output, "130\n");
    const std::string written = out.text();
    std::string expected;
    size_t whole = 0;
    while (whole < order.size() && expected.size() < written.size()) {
        expected += "Board " + std::to_string(whole + 1) + "\n" +
                    par_e2e::expectedReport(order[whole].tricks, whole + 1);
        ++whole;
    }
    EXPECT_EQ(written, expected);
    EXPECT_GE(whole, 1u);
    EXPECT_LT(whole, order.size());
}

}  // namespace

namespace {

std::string dataFile(const std::string& name) {
    std::ifstream in(std::string(TENACE_TEST_DATA) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string withLineEnds(const std::string& text, const std::string& lineEnd) {
    std::string converted;
    for (const char c : text) converted += c == '\n' ? lineEnd : std::string(1, c);
    return converted;
}

// A Bridge Composer file whose every game holds all four result tags, with a double blank line
// between two games, two result tags on one line and no blank line after the last game: with
// --keep-existing it comes back byte for byte, whatever its line ends, with or without a
// byte-order mark and a line end after its last line. Its values are right, so solving it again
// gives it back too.
TEST(BatchPbn, KeptFilesComeBackByteForByte) {
    const std::string file = dataFile("composer-kept.pbn");
    ASSERT_NE(file.find("\n\n\n"), std::string::npos);
    for (const std::string lineEnd : {"\n", "\r\n", "\r"})
        for (const std::string mark : {"", "\xEF\xBB\xBF"})
            for (const bool lastLineEnded : {true, false}) {
                std::string text = mark + withLineEnds(file, lineEnd);
                if (!lastLineEnded) text.resize(text.size() - lineEnd.size());
                const TempFile input(text, ".pbn");
                const BatchRun run = runBatch({"-q", "-f", "pbn", "--keep-existing", input.path()});
                EXPECT_EQ(run.status, 0) << run.errors;
                EXPECT_TRUE(run.output == text) << testing::PrintToString(lineEnd) << " "
                                                << mark.size() << " " << lastLineEnded;
            }
    const std::string marked = "\xEF\xBB\xBF" + withLineEnds(file, "\r\n");
    const TempFile input(marked, ".pbn");
    EXPECT_TRUE(runBatch({"-q", "-f", "pbn", "-j", "2", input.path()}).output == marked);
    // Two inputs, the first without a line end after its last line: the games stay apart.
    const std::string unended = file.substr(0, file.size() - 1);
    const TempFile first(unended, ".pbn");
    const TempFile second(file, ".pbn");
    EXPECT_TRUE(runBatch({"-q", "-f", "pbn", "--keep-existing", first.path(), second.path()})
                    .output == unended + "\n\n" + file);
    // Of two inputs with a byte-order mark, the output starts with one, and holds no other.
    EXPECT_TRUE(runBatch({"-q", "-f", "pbn", "--keep-existing", input.path(), input.path()})
                    .output == marked + "\r\n" + marked.substr(3));
}

// A scoring program's file that gives [OptimumScore] from the par side's view, signed, and no
// [ParContract]: --keep-existing keeps the score as it stands and adds the rest; a game without
// the score gets it in the file's form.
TEST(BatchPbn, KeptTagsStandAndNewScoresFollowTheFile) {
    const auto deals = quickDeals();
    const std::string hearts = dealString(dealOf(deals[1].deal));  // E/W make 3N
    const std::string spades = dealString(dealOf(deals[2].deal));  // N/S make 2H+1
    const std::string text = "[Board \"1\"]\n[Deal \"" + hearts + "\"]\n[OptimumScore \"EW +400\"]\n\n" +
                             "[Board \"8\"]\n[Deal \"" + hearts + "\"]\n\n" +
                             "[Board \"1\"]\n[Deal \"" + spades + "\"]\n[ParContract \"NS 2H+1\"] {kept}\n";
    const BatchRun run = runBatch({"-q", "-f", "pbn", "--keep-existing"}, text);
    EXPECT_EQ(run.status, 0) << run.errors;
    const std::vector<std::string> lines = linesOf(run.output);
    const auto has = [&](const std::string& line) {
        return std::count(lines.begin(), lines.end(), line);
    };
    EXPECT_EQ(has("[OptimumScore \"EW +400\"]"), 2) << run.output;
    EXPECT_EQ(has("[ParContract \"EW 3N=\"]"), 2) << run.output;
    EXPECT_EQ(has("[OptimumScore \"NS +140\"]"), 1) << run.output;
    EXPECT_EQ(has("[ParContract \"NS 2H+1\"] {kept}"), 1) << run.output;
    EXPECT_EQ(has("[ParContract \"NS 2H+1; NS 2S+1\"]"), 0) << run.output;
    EXPECT_EQ(has("[DoubleDummyTricks \"3642736427978a6978a6\"]"), 2) << run.output;
    // Without the option the file's form is still followed, and every result tag written anew.
    const BatchRun fresh = runBatch({"-q", "-f", "pbn"}, text);
    EXPECT_NE(fresh.output.find("[ParContract \"NS 2H+1; NS 2S+1\"] {kept}\n"), std::string::npos)
        << fresh.output;
    EXPECT_NE(fresh.output.find("[OptimumScore \"NS +140\"]"), std::string::npos) << fresh.output;
    const std::vector<std::string> freshLines = linesOf(fresh.output);
    ASSERT_GE(freshLines.size(), 3u) << "records missing from the output:\n" << fresh.output;
    EXPECT_EQ(freshLines[2], "[OptimumScore \"EW +400\"]");
}

}  // namespace

namespace {

// The PBN standard's forms in one CRLF file with a byte-order mark: a [Deal] split over lines
// and a play that goes on beyond the record ("+"), a line of no tag, "--" for cards not played,
// and a revoke noted ^R. Each game gets its record; the revoke fails the run at its line.
TEST(BatchReview, ThePbnStandardsPlayForms) {
    const std::string path = std::string(TENACE_TEST_DATA) + "/pbn-standard-forms.pbn";
    const BatchRun run = runBatch({"-q", "--review", "-f", "json", path});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors,
              "tenace-batch: " + path + ":14: the game has no [Deal] tag; line 14, \"[Event "
              "No_quotes]\", is no tag [Name \"Value\"]\n" +
              "tenace-batch: " + path + ":32: trick 2, card DK: West revokes (marked ^R); the "
              "play is followed up to it\n");
    const std::vector<std::string> lines = linesOf(run.output);
    ASSERT_EQ(lines.size(), 4u);
    const auto review = [&](size_t i) { return nlohmann::json::parse(lines[i]).at("review"); };
    EXPECT_EQ(review(0).at("cards").size(), 4u);
    EXPECT_EQ(review(0).at("claim").at("tricks"), 10);
    EXPECT_EQ(nlohmann::json::parse(lines[1]).at("board"), 2);
    EXPECT_EQ(review(2).at("cards").size(), 5u);
    EXPECT_EQ(review(2).at("claim").at("tricks"), 11);
    EXPECT_EQ(review(3).at("cards").size(), 5u);
    EXPECT_FALSE(review(3).contains("claim"));
}

}  // namespace
