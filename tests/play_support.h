// Shared by the tests that run the program's analyses on deals of tests/data: interactive
// play, whose bound displays are read back and checked, and the opening-lead analysis.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/replay.h"
#include "cli/program.h"
#include "support.h"

namespace play_support {

using namespace testing_support;

// A displayed range, lower..last; settled when the two are equal.
struct Range {
    int32_t lower;
    int32_t last;
};

struct Display {
    Range overall;
    std::vector<std::pair<Card, Range>> cards;
};

inline std::vector<std::string> dealArguments(const Deal& deal) {
    return {"-n" + handString(deal, 0), "-e" + handString(deal, 1), "-s" + handString(deal, 2),
            "-w" + handString(deal, 3), std::string("-t") + strainChar(deal.trumps),
            std::string("-d") + seatChar(deal.declarer)};
}

// A deal from the first six words of a line of leads.txt or positions.txt.
inline Deal dealFromWords(const std::vector<std::string>& w) {
    Deal deal = dealFromHands(w[2], w[3], w[4], w[5]);
    deal.declarer = letterIndex(w[0], kSeatLetters);
    deal.trumps = letterIndex(w[1], kStrainLetters);
    return deal;
}

// The output around the prompts: piece 0 comes before the first "Play: ", piece k after the
// k-th one.
inline std::vector<std::string> promptPieces(const std::string& output) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t at; (at = output.find("Play: ", start)) != std::string::npos; start = at + 6)
        pieces.push_back(output.substr(start, at - start));
    pieces.push_back(output.substr(start));
    return pieces;
}

inline std::optional<Range> parseRange(const std::string& text) {
    const size_t dash = text.find('-');
    const std::string first = text.substr(0, dash);
    const std::string second = dash == std::string::npos ? first : text.substr(dash + 1);
    const auto isNumber = [](const std::string& s) {
        return !s.empty() && s.size() <= 2 && std::all_of(s.begin(), s.end(), ::isdigit);
    };
    if (!isNumber(first) || !isNumber(second)) return std::nullopt;
    const Range range{std::stoi(first), std::stoi(second)};
    // A settled range prints as one number, so "7-7" is no range.
    if (dash != std::string::npos && range.lower >= range.last) return std::nullopt;
    return range;
}

// The displays that make up `piece`, or nothing when it is not a run of whole displays.
inline std::optional<std::vector<Display>> parseDisplays(const std::string& piece) {
    std::vector<Display> displays;
    size_t at = 0;
    while (at < piece.size()) {
        const size_t overallEnd = piece.find('\n', at);
        if (overallEnd == std::string::npos || piece.compare(at, 9, "Overall: ") != 0)
            return std::nullopt;
        const auto overall = parseRange(piece.substr(at + 9, overallEnd - at - 9));
        const size_t cardsEnd = piece.find('\n', overallEnd + 1);
        if (!overall || cardsEnd == std::string::npos) return std::nullopt;
        Display display{*overall, {}};
        const std::string line = piece.substr(overallEnd + 1, cardsEnd - overallEnd - 1);
        for (size_t entry = 0; entry < line.size();) {
            const size_t end = line.find("  ", entry);
            if (end == std::string::npos || line.compare(entry + 2, 2, ": ") != 0)
                return std::nullopt;
            const Card card = parseCardToken(line.substr(entry, 2));
            const auto range = parseRange(line.substr(entry + 4, end - entry - 4));
            if (card < 0 || !range) return std::nullopt;
            display.cards.emplace_back(card, *range);
            entry = end + 2;
        }
        displays.push_back(display);
        at = cardsEnd + 1;
    }
    return displays;
}

// The settled values a solve ends with.
struct SolveValues {
    int32_t overall;
    std::vector<std::pair<Card, int32_t>> cards;
};

// The text of a display of settled values.
inline std::string settledDisplay(const SolveValues& values) {
    std::string text = "Overall: " + std::to_string(values.overall) + "\n";
    for (const auto& [card, tricks] : values.cards)
        text += std::string{cardSuitChar(card), cardRankChar(card)} + ": " +
                std::to_string(tricks) + "  ";
    return text + "\n";
}

// Values as a data file gives them: CARD:TRICKS words, and the best value.
inline SolveValues valuesFromWords(int32_t overall, const std::vector<std::string>& entries) {
    SolveValues values{overall, {}};
    for (const std::string& entry : entries)
        values.cards.emplace_back(parseCardToken(entry), std::stoi(entry.substr(3)));
    return values;
}

// Checks the displays of one solve of the position `view`, with U = 14 - completed tricks:
// each lists the playable cards in card order, ranges lie in 0..U-1 and only narrow, the first
// starts from the caller's overall upper bound U, and the last is settled with the overall
// value the best card value. Returns the last display's values.
inline SolveValues checkSolve(const std::vector<Display>& displays, const PlayView& view,
                              int32_t u) {
    std::vector<Card> playable;
    for (Card card = 0; card < kNumCards; ++card)
        if (view.status[card] == Playable) playable.push_back(card);
    if (displays.empty()) {
        ADD_FAILURE() << "no display";
        return {};
    }
    EXPECT_EQ(displays.front().overall.last, u - 1) << "first display";
    for (size_t i = 0; i < displays.size(); ++i) {
        const Display& now = displays[i];
        std::vector<Card> shown;
        for (const auto& [card, range] : now.cards) shown.push_back(card);
        EXPECT_EQ(shown, playable) << "display " << i;
        EXPECT_LE(now.overall.last, u - 1) << "display " << i;
        for (const auto& [card, range] : now.cards) EXPECT_LE(range.last, u - 1);
        if (i == 0) continue;
        const Display& before = displays[i - 1];
        const auto narrows = [](const Range& earlier, const Range& later) {
            return later.lower >= earlier.lower && later.last <= earlier.last;
        };
        EXPECT_TRUE(narrows(before.overall, now.overall)) << "display " << i;
        for (size_t k = 0; k < now.cards.size() && k < before.cards.size(); ++k)
            EXPECT_TRUE(narrows(before.cards[k].second, now.cards[k].second))
                << "display " << i << " card " << k;
    }
    const Display& last = displays.back();
    SolveValues values{last.overall.lower, {}};
    int32_t best = -1;
    EXPECT_EQ(last.overall.last, last.overall.lower) << "overall not settled";
    for (const auto& [card, range] : last.cards) {
        EXPECT_EQ(range.last, range.lower) << "not settled: " << cardSuitChar(card)
                                           << cardRankChar(card);
        values.cards.emplace_back(card, range.lower);
        best = std::max(best, range.lower);
    }
    if (!playable.empty()) {
        EXPECT_EQ(values.overall, best);
    }
    return values;
}

// One word on standard input and whether it is to be taken (a playable card or "restart")
// or answered "Invalid play".
struct Step {
    std::string word;
    bool taken;
};

// The value shown after the card that brought the play from `before` to `after`, as the value
// of that card in the solve before it implies: tricks of the new side to play, from the new
// trick in progress.
inline int32_t valueAfterCard(const PlayView& before, const PlayView& after, int32_t tricksLeft,
                              int32_t cardValue) {
    const bool trickDone = after.tricksWon[0] + after.tricksWon[1] >
                           before.tricksWon[0] + before.tricksWon[1];
    if (!trickDone) return tricksLeft - cardValue;  // the turn passes to the other side
    // The winner leads: the side that played the card took this trick or the other side did.
    return sideOf(after.seatToPlay) == sideOf(before.seatToPlay) ? cardValue - 1
                                                                 : tricksLeft - 1 - cardValue;
}

// Runs interactive play on `deal` with the steps' words on standard input, then end of input,
// and checks the whole output: "Invalid play" and nothing else after each refused word,
// narrowing displays of the right cards after each taken one, each solve's overall value
// the one the previous solve gave the card played, the same displays again after "restart",
// and a line end after the last prompt. A solve of a position with nothing left to search
// must show nothing. Returns the settled values of every solve, one per taken step after the
// first solve; a solve that showed nothing has no cards and overall -1.
inline std::vector<SolveValues> checkPlayRun(const Deal& deal, const std::vector<Step>& steps) {
    std::string input;
    for (const Step& step : steps) input += step.word + "\n";
    const RunResult run = runTenace(dealArguments(deal), input);
    EXPECT_EQ(run.status, 0);
    const std::vector<std::string> pieces = promptPieces(run.output);
    if (pieces.size() != steps.size() + 2) {
        ADD_FAILURE() << "expected " << steps.size() + 1 << " prompts:\n" << run.output;
        return {};
    }
    EXPECT_EQ(pieces.back(), "\n");

    PlayRecord record;
    PlayView view;
    replayPlay(deal, record, view);
    std::vector<SolveValues> solves;
    std::string lastSolvePiece;
    // The piece that the solve of the position of `view` printed.
    const auto checkPiece = [&](const std::string& piece) {
        const int32_t u = 14 - record.numPlayed / 4;
        lastSolvePiece = piece;
        const auto displays = parseDisplays(piece);
        if (!displays) {
            ADD_FAILURE() << "not a run of displays:\n" << piece;
            solves.push_back({-1, {}});
            return;
        }
        // Only the last card of the deal's last trick can leave nothing to search.
        const bool nothingToSearch = u == 1;
        if (displays->empty() && (nothingToSearch || (u == 2 && record.numPlayed % 4 == 3))) {
            EXPECT_TRUE(piece.empty());
            solves.push_back({-1, {}});
            return;
        }
        EXPECT_FALSE(nothingToSearch) << piece;
        solves.push_back(checkSolve(*displays, view, u));
    };

    {
        SCOPED_TRACE("first solve");
        checkPiece(pieces[0]);
    }
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("after word " + std::to_string(i + 1) + " " + steps[i].word);
        const std::string& piece = pieces[i + 1];
        if (!steps[i].taken) {
            EXPECT_EQ(piece, "Invalid play\n");
            continue;
        }
        if (steps[i].word == "restart") {
            EXPECT_EQ(piece, lastSolvePiece) << "restart solves the same position again";
            solves.push_back(solves.back());
            continue;
        }
        const PlayView before = view;
        const int32_t tricksLeft = 13 - record.numPlayed / 4;
        const Card card = parseCardToken(steps[i].word);
        const SolveValues previous = solves.back();
        record.played[record.numPlayed++] = card;
        replayPlay(deal, record, view);
        checkPiece(piece);
        if (previous.overall < 0 || solves.back().overall < 0) continue;
        const auto entry = std::find_if(previous.cards.begin(), previous.cards.end(),
                                        [&](const auto& e) { return e.first == card; });
        if (entry == previous.cards.end()) {
            ADD_FAILURE() << "the card taken was not shown as playable";
            continue;
        }
        EXPECT_EQ(solves.back().overall, valueAfterCard(before, view, tricksLeft, entry->second));
    }
    return solves;
}

// Plays the cards of a line of positions.txt at the prompt; the last display must show the
// settled values that the line gives for the position they lead to.
inline void checkPositionLine(const std::string& line) {
    SCOPED_TRACE(line);
    const auto w = words(line);
    std::vector<Step> steps;
    size_t i = 7;
    for (; w[i] != "|"; ++i) steps.push_back({w[i], true});
    const SolveValues expected = valuesFromWords(
        std::stoi(w[i + 2]), std::vector<std::string>(w.begin() + i + 3, w.end()));
    const auto solves = checkPlayRun(dealFromWords(w), steps);
    ASSERT_EQ(solves.size(), steps.size() + 1);
    EXPECT_EQ(settledDisplay(solves.back()), settledDisplay(expected));
}

// The output of the opening-lead analysis: the lead lines in the order written, then the
// last line.
struct LeadReport {
    std::vector<std::string> leads;
    std::string best;
};

// Runs the opening-lead analysis on `deal` and checks the shape of its output: 14 lines, each
// ended, the first 13 naming every card of the opening leader once.
inline LeadReport runLeadAnalysis(const Deal& deal) {
    std::vector<std::string> args = dealArguments(deal);
    args.push_back("-l");
    const RunResult run = runTenace(args, "");
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> lines;
    std::istringstream in(run.output);
    for (std::string text; std::getline(in, text);) lines.push_back(text);
    if (lines.size() != 14 || run.output.back() != '\n') {
        ADD_FAILURE() << "not 14 lines:\n" << run.output;
        return {};
    }
    LeadReport report{{lines.begin(), lines.end() - 1}, lines.back()};
    std::vector<Card> leader, written;
    for (Card card = 0; card < kNumCards; ++card)
        if (deal.holder[card] == nextSeat(deal.declarer)) leader.push_back(card);
    for (const std::string& lead : report.leads) written.push_back(parseCardToken(lead));
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, leader) << run.output;
    return report;
}

// Runs the opening-lead analysis on a deal of leads.txt: each lead must be written with the
// line's value, then the best value.
inline void checkLeadLine(const std::string& line) {
    SCOPED_TRACE(line);
    const auto w = words(line);
    std::vector<std::string> expected;  // the lead lines in card order
    for (size_t i = 6; i < 19; ++i) expected.push_back(w[i].substr(0, 2) + " " + w[i].substr(3));
    ASSERT_EQ(w[19].substr(0, 5), "best:");
    LeadReport report = runLeadAnalysis(dealFromWords(w));
    EXPECT_EQ(report.best, w[19].substr(5));
    std::sort(report.leads.begin(), report.leads.end(), [](const auto& a, const auto& b) {
        return parseCardToken(a) < parseCardToken(b);
    });
    EXPECT_EQ(report.leads, expected);
}

}  // namespace play_support
