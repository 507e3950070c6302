#include <gtest/gtest.h>

#include <array>
#include <iostream>
#include <sstream>
#include <utility>

#include "cli/input.h"
#include "cli/options.h"
#include "cli/play.h"
#include "cli/program.h"
#include "support.h"

namespace {

using testing_support::runTenace;

const std::string kUsage =
    "tenace: double-dummy bridge solver\n"
    "Command line options:\n"
    "\tSpecify hands via -n, -e, -s, -w\n"
    "\tSpecify declarer via -d\n"
    "\tSpecify trumpsuit via -t\n"
    "\tSpecify board number via -b\n"
    "\tSpecify a par analysis via -p\n"
    "\tSpecify an opening-lead analysis via -l\n"
    "Any missing information will be requested\n";

const std::string kHandPrompts = "South: North: East: West: ";

// A full deal (hands in the order North, East, South, West).
using Hands = std::array<std::string, 4>;
const Hands kDeal = {"KQ76.642.T86.764", "T.J95.A952.AKJT5", "AJ94.AKQ873.J3.3", "8532.T.KQ74.Q982"};

// The hands as answers to the prompts, in the order they are asked: South, North, East, West.
std::string handAnswers(const Hands& hands, const std::string& separator = " ") {
    return hands[2] + separator + hands[0] + separator + hands[1] + separator + hands[3];
}

std::vector<std::string> handOptions(const Hands& hands) {
    return {"-n" + hands[0], "-e" + hands[1], "-s" + hands[2], "-w" + hands[3]};
}

TEST(ParseOptions, Grammar) {
    struct Case {
        std::vector<const char*> args;
        OptionMap expected;
    };
    const Case cases[] = {
        {{}, {}},
        {{"-s"}, {{'s', ""}}},
        {{"-sAKQ.JT9.876.5432", "-p", "-l"}, {{'s', "AKQ.JT9.876.5432"}, {'p', ""}, {'l', ""}}},
        {{"-b7", "-b12"}, {{'b', "12"}}},
        {{"-sA", "-SK"}, {{'s', "A"}, {'S', "K"}}},
        {{"-x", "-dN S", "--z"}, {{'x', ""}, {'d', "N S"}, {'-', "z"}}},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv = {"tenace"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(parseOptions(static_cast<int>(argv.size()), argv.data()), c.expected)
            << testing::PrintToString(c.args);
    }
}

// Runs optionOrPrompt once per letter with `input` as standard input.
std::pair<std::vector<std::string>, std::string> prompt(
    const OptionMap& map, const std::vector<std::pair<char, std::string>>& asks,
    const std::string& input) {
    std::istringstream in(input);
    std::ostringstream out;
    std::streambuf* const oldIn = std::cin.rdbuf(in.rdbuf());
    std::streambuf* const oldOut = std::cout.rdbuf(out.rdbuf());
    std::vector<std::string> answers;
    for (const auto& [letter, label] : asks) answers.push_back(optionOrPrompt(map, letter, label));
    std::cin.rdbuf(oldIn);
    std::cout.rdbuf(oldOut);
    std::cin.clear();
    return {answers, out.str()};
}

TEST(OptionOrPrompt, TakesOptionsAsGivenAndAsksWordByWordForTheRest) {
    const OptionMap map = {{'s', "AKQ"}, {'p', ""}};
    const auto [answers, output] = prompt(
        map, {{'s', "South"}, {'p', "Par"}, {'n', "North"}, {'e', "East"}, {'w', "West"},
              {'b', "Board Number"}, {'t', "Trumps"}},
        "  first second\n\n\tthird\n");
    EXPECT_EQ(answers, (std::vector<std::string>{"AKQ", "", "first", "second", "third", "", ""}));
    EXPECT_EQ(output, "North: East: West: Board Number: Trumps: ");
}

TEST(ParseHand, Notation) {
    struct Case {
        std::string text;
        CardList cards;
    };
    const Case cases[] = {
        {"", {}},
        {"AKQ.JT9.876.5432", {51, 47, 43, 38, 34, 30, 25, 21, 17, 12, 8, 4, 0}},
        {"akq.jt9.876.5432", {51, 47, 43, 38, 34, 30, 25, 21, 17, 12, 8, 4, 0}},
        {"2A", {3, 51}},  // no '.': all spades, in the order named
        {"...AKQJT98765432", {48, 44, 40, 36, 32, 28, 24, 20, 16, 12, 8, 4, 0}},
        {".Kq..", {46, 42}},
        {"..t.", {33}},
        // Refused forms: each offending character or card gives -1.
        {"AKx", {51, 47, -1}},
        {"A10", {51, -1, -1}},
        {"A K", {51, -1, 47}},
        {"...2.", {0, -1}},
        {"....A", {-1, -1}},
        {"A....", {51, -1}},
    };
    for (const Case& c : cases) EXPECT_EQ(parseHand(c.text), c.cards) << c.text;
}

TEST(ParseCardToken, Tokens) {
    struct Case {
        std::string token;
        Card card;
    };
    const Case cases[] = {
        {"SA", 51}, {"sa", 51}, {"SAx", 51}, {"C2", 0},  {"dT", 33}, {"hk", 46},
        {"", -1},   {"S", -1},  {"N2", -1},  {"XA", -1}, {"S1", -1}, {"AS", -1}, {" SA", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(parseCardToken(c.token), c.card) << c.token;
}

TEST(LetterIndex, FirstLetterOnly) {
    struct Case {
        std::string text;
        const char* table;
        int index;
    };
    const Case cases[] = {
        {"Spades", kStrainLetters, 3}, {"NT", kStrainLetters, 4}, {"c", kStrainLetters, 0},
        {"south", kSeatLetters, 2},    {"W", kSeatLetters, 3},    {"north", kSeatLetters, 0},
        {"", kSeatLetters, -1},        {"x", kStrainLetters, -1}, {"1N", kStrainLetters, -1},
        {"C", kSeatLetters, -1},       {" S", kSeatLetters, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(letterIndex(c.text, c.table), c.index) << c.text;
}

TEST(ReadBoardNumber, DecimalReading) {
    struct Case {
        std::string text;
        std::optional<int32_t> value;
    };
    const Case cases[] = {
        {"12x", 12},
        {"x12", 0},
        {"-3", -3},
        {"+5", 5},
        {"", 0},
        {"-", 0},
        {" \t 7", 7},
        {"0016", 16},
        {"1 2", 1},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999999", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(readBoardNumber(c.text), c.value) << c.text;
}

TEST(Program, MalformedArgumentsPrintOnlyTheUsage) {
    const std::vector<std::vector<std::string>> cases = {
        {"x"},
        {"-"},
        {""},
        {"-p", "-b", "7"},
        {"-nKQ76.642.T86.764", "-"},
        {"-l", "S"},
    };
    for (const auto& args : cases) {
        const auto result = runTenace(args, handAnswers(kDeal) + " N N\n");
        EXPECT_EQ(result.output, kUsage) << testing::PrintToString(args);
        EXPECT_EQ(result.status, 2) << testing::PrintToString(args);
    }
}

// Each case stops at a refusal, so no analysis runs; the prompts before it show the order.
TEST(Program, PromptOrder) {
    struct Case {
        std::vector<std::string> args;
        std::string input;
        std::string prompts;
    };
    const std::string hands = handAnswers(kDeal);
    std::vector<std::string> allHandsPar = handOptions(kDeal);
    allHandsPar.insert(allHandsPar.end(), {"-p", "-b99999999999"});
    std::vector<std::string> allHandsContract = handOptions(kDeal);
    allHandsContract.insert(allHandsContract.end(), {"-tS", "-dX"});
    const Case cases[] = {
        {{"-p"}, hands + " 2147483648", kHandPrompts + "Board Number: "},
        {{"-p"}, handAnswers(kDeal, "\n") + "\n-2147483649\n", kHandPrompts + "Board Number: "},
        {{"-l", "-tS", "-dN", "-p"}, hands + " 4294967296", kHandPrompts + "Board Number: "},
        {allHandsPar, "", ""},
        {{}, hands + " S X", kHandPrompts + "Trumps: Declarer: "},
        {{"-l"}, handAnswers(kDeal, "\n") + "\nS\nX\n", kHandPrompts + "Trumps: Declarer: "},
        {{"-b3"}, hands + " N x", kHandPrompts + "Trumps: Declarer: "},
        {{"-s" + kDeal[2], "-w" + kDeal[3], "-tN"}, kDeal[0] + " " + kDeal[1] + " X",
         "North: East: Declarer: "},
        {allHandsContract, "", ""},
        // Trumps and declarer are both asked before either is judged.
        {{}, hands + " X S", kHandPrompts + "Trumps: Declarer: "},
        {{"-t"}, hands + " S", kHandPrompts + "Declarer: "},
        {{"-l", "-d"}, hands + " H", kHandPrompts + "Trumps: "},
        // Input ending early answers every later prompt with an empty word.
        {{}, "", kHandPrompts},
        {{"-p"}, kDeal[2] + " " + kDeal[0], kHandPrompts},
        {{}, hands + " S", kHandPrompts + "Trumps: Declarer: "},
        {{"-l"}, hands, kHandPrompts + "Trumps: Declarer: "},
    };
    for (const Case& c : cases) {
        const auto result = runTenace(c.args, c.input);
        EXPECT_EQ(result.output, c.prompts + kUsage)
            << testing::PrintToString(c.args) << " input " << c.input;
        EXPECT_EQ(result.status, 2) << testing::PrintToString(c.args) << " input " << c.input;
    }
}

Hands withSouth(const std::string& south) { return {kDeal[0], kDeal[1], south, kDeal[3]}; }

// The declarer answer X is refused, so a hand that is accepted shows the trump and declarer
// prompts, and one that is refused does not.
TEST(Program, JudgesHandsAfterAllFourAreRead) {
    struct Case {
        Hands hands;
        bool accepted;
    };
    const Case cases[] = {
        {kDeal, true},
        {{"kq76.642.t86.764", "t.j95.a952.akjt5", "aj94.akq873.j3.3", "8532.t.kq74.q982"}, true},
        {{"AKQJT98765432...", ".AKQJT98765432..", "..AKQJT98765432.", "...AKQJT98765432"}, true},
        {{"", "", "", ""}, false},
        {withSouth("AJ94.AKQ873.J3."), false},
        {{kDeal[0], kDeal[1], "AJ94.AKQ873.J3.32", "8532.T.KQ74.Q98"}, false},
        {withSouth("AJ94.AKQ873.J3.x"), false},
        {withSouth("AJ94.AKQ873.J3.1"), false},
        {withSouth("AJ94.AKQ873.J3.3."), false},
        {withSouth("AJ94.AKQ873.J3..3"), false},
        {withSouth("AJ94.AKQ873.JJ.3"), false},
        {withSouth("AJ94.AKQ873.J3.7"), false},
        // The library fills in a hand given as "-" and reads "10" as a ten; the console does not.
        {withSouth("-"), false},
        {{"KQ76.642.1086.764", "T.J95.A952.AKJT5", "AJ94.AKQ873.J3.3", "8532.T.KQ74.Q982"}, false},
        {{"KQ76.642.T86.763", "T.J95.A952.AKJT5", "AJ94.AKQ873.J3.4", "8532.T.KQ74.Q982"}, true},
        {{"KQ76.642.T86.764", "T.J95.A952.AKJT5", "AJ94.AKQ873.J3.3", "8532.T.KQ74.Q983"}, false},
    };
    for (const Case& c : cases) {
        const auto result = runTenace({}, handAnswers(c.hands) + " N X");
        const std::string prompts = kHandPrompts + (c.accepted ? "Trumps: Declarer: " : "");
        EXPECT_EQ(result.output, prompts + kUsage) << handAnswers(c.hands);
        EXPECT_EQ(result.status, 2) << handAnswers(c.hands);
    }
}

TEST(Program, RefusesAHandWithABlankGivenAsAnOption) {
    const auto result = runTenace({"-sAJ94.AKQ873.J3. 3", "-tN", "-dX"}, handAnswers(kDeal));
    EXPECT_EQ(result.output, "North: East: West: " + kUsage);
    EXPECT_EQ(result.status, 2);
}

// The one full analysis of this file: the par sequence with every hand and the board number
// answered on one line, trumps, declarer and -l ignored. The rows are the independent
// solver's table for this deal (tests/data/tables.txt, first deal); the par line follows
// from it for board 1, nobody vulnerable.
TEST(Program, ParSequenceRunsTheParAnalysis) {
    const auto result = runTenace({"-l", "-p", "-tS", "-dX"}, handAnswers(kDeal) + " 1\n");
    EXPECT_EQ(result.output, kHandPrompts + "Board Number: "
                                 "N --44-\nS --44-\nE 54---\nW 54---\n"
                                 "Par: 5HX-1 N. E/W +100\n");
    EXPECT_EQ(result.status, 0);
}

}  // namespace

namespace {

// Runs a shell command and returns what it wrote to standard error (standard output goes where
// the command sends it) and its status.
testing_support::RunResult runWithErrors(const std::string& command) {
    return testing_support::runShell("{ " + command + "; } 2>&1");
}

// An analysis whose output is lost is no success: a full disk and a closed standard output get
// a message and status 1; the documented statuses stay for everything else.
TEST(Program, AWriteErrorOnStandardOutputIsReported) {
    std::vector<std::string> par = handOptions(kDeal);
    par.insert(par.end(), {"-p", "-b1"});
    const std::vector<std::string> lead = {"-l", "-tS", "-dW", "-n95.K932.KJ52.KT4",
                                           "-eAJT62.A8.AQ3.A86", "-sK8743.QT65.T4.97",
                                           "-wQ.J74.9876.QJ532"};
    struct Case {
        std::vector<std::string> args;
        std::string redirect;
        int status;
        std::string errors;
    };
    const Case cases[] = {
        {par, "> /dev/full", 1, "tenace: cannot write standard output: No space left on device\n"},
        {par, ">&-", 1, "tenace: cannot write standard output: Bad file descriptor\n"},
        {lead, "> /dev/full", 1, "tenace: cannot write standard output: No space left on device\n"},
        {par, "> /dev/null", 0, ""},
        {{"x"}, "> /dev/full", 2, "tenace: cannot write standard output: No space left on device\n"},
    };
    for (const Case& c : cases) {
        const auto run = runWithErrors(testing_support::tenaceCommand(c.args) +
                                       " < /dev/null 2>&1 " + c.redirect);
        EXPECT_EQ(run.output, c.errors) << testing::PrintToString(c.args) << c.redirect;
        EXPECT_EQ(run.status, c.status) << testing::PrintToString(c.args) << c.redirect;
    }
}

// A line of standard input longer than the bound is refused, at a hand prompt and at the card
// prompt of interactive play alike, without holding it in memory.
TEST(Program, AnEndlessInputLineIsRefused) {
    const std::string endless(kMaxInputLine + 10, 'A');
    const auto atHand = runTenace({"-p"}, endless);
    EXPECT_EQ(atHand.output, kHandPrompts + kUsage);
    EXPECT_EQ(atHand.status, 2);
    const auto message = runWithErrors(testing_support::tenaceCommand({"-p"}) +
                                       " < /dev/zero 2>&1 >/dev/null");
    EXPECT_EQ(message.output, "tenace: an input line is longer than 65536 bytes\n");
    EXPECT_EQ(message.status, 2);
    // A line just within the bound is read as usual.
    const auto within = runTenace({"-p", "-b1"}, handAnswers(kDeal) + std::string(
                                                     kMaxInputLine - 80, ' ') + "\n");
    EXPECT_EQ(within.status, 0);

    const auto atPlay = runWithErrors(
        "{ printf 'S5\\n'; head -c 200000 /dev/zero; } | " +
        testing_support::tenaceCommand({"-tS", "-dW", "-n95.K932.KJ52.KT4", "-eAJT62.A8.AQ3.A86",
                                        "-sK8743.QT65.T4.97", "-wQ.J74.9876.QJ532"}) +
        " 2>&1 >/dev/null");
    EXPECT_EQ(atPlay.output, "tenace: an input line is longer than 65536 bytes\n");
    EXPECT_EQ(atPlay.status, 2);
}

TEST(ConsoleDisplay, RangesPrintOneNumberOnceSettled) {
    const std::pair<tenace::TrickRange, const char*> cases[] = {
        {{7, 9}, "7-9"}, {{7, 7}, "7"}, {{0, 0}, "0"}, {{0, 13}, "0-13"}, {{12, 13}, "12-13"}};
    for (const auto& [range, text] : cases) {
        std::ostringstream out;
        out << range << '|';
        EXPECT_EQ(out.str(), std::string(text) + "|");
    }
}

TEST(ConsoleDisplay, BoundsShowTheOverallRangeThenEachLegalCard) {
    const auto card = [](const char* name) { return tenace::Card::parse(name); };
    tenace::PositionBounds bounds{{8, 9}, {{card("S2"), {0, 9}}, {card("ST"), {7, 7}}, {card("SA"), {8, 9}}}};
    std::ostringstream out;
    showPositionBounds(out, bounds);
    EXPECT_EQ(out.str(), "Overall: 8-9\nS2: 0-9  ST: 7  SA: 8-9  \n");

    std::ostringstream none;
    showPositionBounds(none, {{3, 3}, {}});
    EXPECT_EQ(none.str(), "Overall: 3\n\n");
}

// Each lead is written once, when it settles, in card order among those settling together.
TEST(ConsoleDisplay, SettledLeadsAreWrittenOnce) {
    const auto card = [](const char* name) { return tenace::Card::parse(name); };
    tenace::PositionBounds bounds{{0, 13},
                                  {{card("C2"), {0, 13}}, {card("S2"), {10, 10}},
                                   {card("HQ"), {4, 4}}, {card("DA"), {3, 6}}}};
    SettledLeads leads;
    const auto written = [&] {
        std::ostringstream out;
        leads.write(out, bounds);
        return out.str();
    };
    EXPECT_EQ(written(), "S2 10\nHQ 4\n");
    bounds.cards[0].tricks = {0, 0};
    EXPECT_EQ(written(), "C2 0\n");
    EXPECT_EQ(written(), "");
    bounds.cards[3].tricks = {3, 3};
    EXPECT_EQ(written(), "DA 3\n");
}

}  // namespace
