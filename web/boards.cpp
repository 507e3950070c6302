#include "web/boards.h"

#include <nlohmann/json.hpp>
#include <sstream>

#include "records/play_section.h"
#include "records/reader.h"
#include "model/notation.h"

using nlohmann::json;

namespace {

std::string seatName(Seat seat) { return std::string(1, seatChar(seat)); }

const char* vulnerableName(const BoardConditions& conditions) {
    const auto [northSouth, eastWest] = conditions.vulnerable;
    return northSouth ? (eastWest ? "Both" : "NS") : (eastWest ? "EW" : "None");
}

json boardJson(const BatchRecord& record) {
    json board = {{"line", record.line},
                  {"board", record.board},
                  {"dealer", seatName(record.conditions.dealer)},
                  {"vulnerable", vulnerableName(record.conditions)}};
    if (!record.error.empty()) {
        board["error"] = record.error;
        return board;
    }
    board["deal"] = dealString(record.deal);
    const RecordedPlay play = record.fromPbn ? readPbnPlay(record.game) : record.play;
    board["contract"] = nullptr;
    if (play.hasContract)
        board["contract"] = {{"level", play.level},
                             {"strain", std::string(1, strainChar(play.trumps))},
                             {"doubled", play.doubled},
                             {"declarer", seatName(play.declarer)}};
    json cards = json::array();
    for (const Card card : play.cards) cards.push_back(cardName(card));
    board["play"] = cards;
    board["claim"] = play.claim ? json(*play.claim) : json(nullptr);
    if (!play.error.empty()) board["playError"] = play.error;
    board["auction"] = record.details.calls;
    json players = json::object();
    for (Seat seat = 0; seat < 4; ++seat)
        if (!record.details.players[seat].empty()) players[seatName(seat)] = record.details.players[seat];
    board["players"] = players;
    board["event"] = record.details.event;
    return board;
}

}  // namespace

Reply readBoards(const std::string& body) {
    const json request = json::parse(body, nullptr, false);
    if (request.is_discarded() || !request.is_object())
        return errorReply(400, "the request is no JSON object");
    const auto text = request.find("text");
    if (text == request.end() || !text->is_string())
        return errorReply(400, "the request has no \"text\", the file's text");
    std::string name = "the file";
    if (const auto given = request.find("name"); given != request.end()) {
        if (!given->is_string()) return errorReply(400, "\"name\" is no file name");
        name = given->get<std::string>();
    }
    std::istringstream in(text->get<std::string>());
    RecordReader reader(in, name);
    json boards = json::array();
    while (const std::optional<BatchRecord> record = reader.next())
        if (!record->textOnly) boards.push_back(boardJson(*record));
    if (boards.empty()) return errorReply(400, name + " holds no board: no PBN game, LIN deal or deal line");
    // A file's names need not be UTF-8: bytes that are not are replaced.
    return {200, json{{"boards", boards}}.dump(-1, ' ', false, json::error_handler_t::replace)};
}
