// One input of tenace-batch (PBN, LIN or deal lines) read in process and checked against what the reader and the output
// formats promise: shared by the fuzz target of the reader and the test that replays its inputs.
#pragma once

#include <algorithm>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "batch/formats.h"
#include "records/play_section.h"
#include "records/reader.h"
#include "model/notation.h"

namespace batch_check {

inline std::vector<BatchRecord> readRecords(const std::string& text) {
    std::istringstream in(text);
    RecordReader reader(in, "input");
    std::vector<BatchRecord> records;
    while (auto record = reader.next()) records.push_back(std::move(*record));
    return records;
}

// A table that is no real deal's but holds tricks 0..13 that differ from cell to cell and deal
// to deal, and its par under the record's conditions.
inline DealAnalysis madeUpAnalysis(const BatchRecord& record) {
    DealAnalysis analysis;
    analysis.table.dealTricks = static_cast<int8_t>(dealtTricks(record.deal));
    for (int32_t cell = 0; cell < 20; ++cell)
        analysis.table.cells[cell] = static_cast<int8_t>((cell * 7 + record.deal.holder[cell * 2]) % 14);
    if (!isEnding(record.deal)) analysis.par = recordPar(record, analysis.table);
    return analysis;
}

// Every record read from `bytes`: a deal is a full deal whose deal string reads back to it; its
// JSON line parses; its PBN game, read again on its own, is one good record of the same deal
// that gives the same game once more. A record that is no deal has a reason and a JSON error
// object. Returns what broke, empty when nothing did.
inline std::string checkInput(std::string_view bytes) {
    for (const BatchRecord& record : readRecords(std::string(bytes))) {
        if (record.textOnly) {
            if (!record.error.empty() || gameAsRead(record).empty())
                return "lines after the last game that are not passed on";
            continue;
        }
        if (!record.error.empty()) {
            const auto object = nlohmann::json::parse(formatFailure(OutputFormat::json, record));
            if (object.at("error") == "") return "an error object without its reason";
            continue;
        }
        std::array<int, 5> held{};
        for (const Seat seat : record.deal.holder) {
            if (seat < 0 || seat > 4) return "a card held by no seat and not left out";
            ++held[seat];
        }
        if (held[0] < 1 || held[0] > 13 || held[1] != held[0] || held[2] != held[0] ||
            held[3] != held[0])
            return "hands of unequal sizes or of more than 13 cards";
        Deal readBack;
        HandTexts hands;
        if (!splitDealString(dealString(record.deal), hands).empty() ||
            !enterHands(hands, readBack, HandSizes::equal).empty() ||
            readBack.holder != record.deal.holder)
            return "a deal string that does not read back: " + dealString(record.deal);

        // The play as the review would take it: cards and a contract of this deal's kinds.
        const RecordedPlay play =
            record.fromPbn ? readPbnPlay(record.game, dealtCards(record.deal)) : record.play;
        for (const Card card : play.cards)
            if (card < 0 || card >= kNumCards) return "a played card that is no card";
        if (play.hasContract && (play.trumps < 0 || play.trumps > 4 || play.declarer < 0 ||
                                 play.declarer > 3))
            return "a contract without a strain or declarer";

        const DealAnalysis analysis = madeUpAnalysis(record);
        const auto object = nlohmann::json::parse(formatRecord(OutputFormat::json, record, analysis));
        if (object.at("deal") != dealString(record.deal)) return "a JSON line of another deal";
        formatRecord(OutputFormat::text, record, analysis);
        formatRecord(OutputFormat::csv, record, analysis);
        const std::string game = formatRecord(OutputFormat::pbn, record, analysis);
        // A game that does not start as PBN input does, that takes a tag value from the game
        // before it ("#"), or whose lines hold a CR or LF of their own (which, at the start of a
        // file, would decide its line ends otherwise) cannot stand on its own. In a file of CR
        // line ends the reader splits lines at an LF too, so the lines no longer show it.
        const bool lineFeedsAmongCarriageReturns =
            record.lineEnd == "\r" && bytes.find('\n') != std::string_view::npos;
        if (std::string_view("[%{;").find(game[0]) == std::string_view::npos ||
            lineFeedsAmongCarriageReturns ||
            std::any_of(record.game.blocks.begin(), record.game.blocks.end(),
                        [](const PbnBlock& block) {
                            return std::any_of(block.lines.begin(), block.lines.end(),
                                               [](const std::string& line) {
                                                   return line.find_first_of("\r\n") != std::string::npos;
                                               });
                        }) ||
            std::any_of(record.game.blocks.begin(), record.game.blocks.end(),
                        [](const PbnBlock& block) {
                            const auto tag = block.lines.empty() ? std::nullopt
                                                                 : parseTag(block.lines[0]);
                            return tag && tag->value == "#";
                        }))
            continue;
        const std::vector<BatchRecord> reread = readRecords(game);
        if (reread.size() != 1 || !reread[0].error.empty())
            return "a game written that does not read back as one deal:\n" + game;
        BatchRecord again = reread[0];
        if (again.deal.holder != record.deal.holder)
            return "a game written that reads back as another deal:\n" + game;
        // Without a board number of its own, a game is numbered by its place in the input.
        const PbnBlock* board = findTag(record.game, "Board");
        if ((!record.fromPbn || (board && readBoardWord(board->value))) &&
            (again.board != record.board || again.conditions.dealer != record.conditions.dealer ||
             again.conditions.vulnerable != record.conditions.vulnerable))
            return "a game written that reads back as another board:\n" + game;
        again.conditions = record.conditions;
        if (formatRecord(OutputFormat::pbn, again, analysis) != game)
            return "a game written that changes when read and written again:\n" + game;
    }
    return {};
}

}  // namespace batch_check
