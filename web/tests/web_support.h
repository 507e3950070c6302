// Shared by the web API's tests: requests built from lines of tests/data, and their expected
// answers.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support.h"

namespace web_support {

using nlohmann::json;
using testing_support::dataLines;
using testing_support::words;

// The request for the position of a line of leads.txt (before the lead) or positions.txt,
// with the hands given one by one.
inline json positionRequest(const std::vector<std::string>& w) {
    json request = {{"hands", {{"north", w[2]}, {"east", w[3]}, {"south", w[4]}, {"west", w[5]}}},
                    {"trumps", w[0 + 1]},
                    {"declarer", w[0]},
                    {"played", json::array()}};
    for (size_t i = 7; i < w.size() && w[6] == "|" && w[i] != "|"; ++i) request["played"].push_back(w[i]);
    return request;
}

// The values a data line gives: CARD:TRICKS words in card order, as the reply lists them.
inline json cardValues(const std::vector<std::string>& entries) {
    json cards = json::array();
    for (const std::string& entry : entries)
        cards.push_back({{"card", entry.substr(0, 2)}, {"tricks", std::stoi(entry.substr(3))}});
    return cards;
}

// What a solve reply must hold for a line of leads.txt: the opening leader to play, every
// lead's value and the best one.
inline void expectLeadValues(const std::string& line, const json& reply) {
    const auto w = words(line);
    const std::string declarer = w[0];
    const std::string leader(1, kSeatLetters[(letterPosition(declarer[0], kSeatLetters) + 1) & 3]);
    EXPECT_EQ(reply["seatToPlay"], leader);
    EXPECT_EQ(reply["cards"], cardValues({w.begin() + 6, w.begin() + 19}));
    EXPECT_EQ(reply["overall"], std::stoi(w[19].substr(5)));
}

// The same for a line of positions.txt: the seat to play, the overall and each card's value.
inline void expectPositionValues(const std::string& line, const json& reply) {
    const auto w = words(line);
    size_t i = 7;
    while (w[i] != "|") ++i;
    EXPECT_EQ(reply["seatToPlay"], w[i + 1]);
    EXPECT_EQ(reply["overall"], std::stoi(w[i + 2]));
    EXPECT_EQ(reply["cards"], cardValues({w.begin() + i + 3, w.end()}));
}

// A deal string of leads.txt's first deal, with West declaring spades: North leads.
inline const std::string kSampleDeal =
    "N:95.K932.KJ52.KT4 AJT62.A8.AQ3.A86 K8743.QT65.T4.97 Q.J74.9876.QJ532";

// A bad request body and the error it must get.
struct BadRequest {
    const char* what;
    std::string body;
    std::string error;
};

inline std::string sampleWith(const std::string& fields) {
    return "{\"deal\":\"" + kSampleDeal + "\"," + fields + "}";
}

// Every kind of refusal of a position request.
inline std::vector<BadRequest> badPositionRequests() {
    return {
        {"not JSON", "{\"deal\":", "the request body is not JSON"},
        {"not an object", "[1, 2]", "the request body must be a JSON object"},
        {"unknown field", sampleWith("\"trumps\":\"S\",\"declarer\":\"W\",\"trump\":\"S\""),
         "unknown field \"trump\""},
        {"no deal", "{\"trumps\":\"S\",\"declarer\":\"W\"}",
         "the deal is missing: give \"deal\" (a deal string such as \"N:AKQ.JT9.876.5432 ...\") or "
         "\"hands\""},
        {"deal and hands",
         sampleWith("\"hands\":{},\"trumps\":\"S\",\"declarer\":\"W\""),
         "give either \"deal\" or \"hands\", not both"},
        {"deal not a string", "{\"deal\":7,\"trumps\":\"S\",\"declarer\":\"W\"}",
         "\"deal\" must be a deal string such as \"N:AKQ.JT9.876.5432 ...\""},
        {"deal without seat", "{\"deal\":\"95.K932.KJ52.KT4\",\"trumps\":\"S\",\"declarer\":\"W\"}",
         "bad deal: a deal string starts with N:, E:, S: or W:"},
        {"two hands",
         "{\"deal\":\"N:95.K932.KJ52.KT4 AJT62.A8.AQ3.A86\",\"trumps\":\"S\","
         "\"declarer\":\"W\"}",
         "bad deal: a deal string holds four hands, this one 2"},
        {"twelve cards",
         "{\"deal\":\"N:95.K932.KJ52.KT AJT62.A8.AQ3.A86 K8743.QT65.T4.97 Q.J74.9876.QJ532\","
         "\"trumps\":\"S\",\"declarer\":\"W\"}",
         "bad deal: North holds 12 cards, not 13"},
        {"ending of unequal hands",
         "{\"deal\":\"N:AK... Q... J... T...\",\"trumps\":\"S\",\"declarer\":\"W\"}",
         "bad deal: North holds 2 cards, East 1: every hand holds as many cards"},
        {"card twice",
         "{\"deal\":\"N:95.K932.KJ52.KT4 AJT62.A8.AQ3.A86 K8743.QT65.T4.97 Q.J74.9876.QJ53K\","
         "\"trumps\":\"S\",\"declarer\":\"W\"}",
         "bad deal: CK is held twice"},
        {"no rank letter",
         "{\"deal\":\"N:95.K932.KJ52.KT4 AJT62.A8.AQ3.A86 K8743.QT65.T4.97 Q.J74.9876.QJ53X\","
         "\"trumps\":\"S\",\"declarer\":\"W\"}",
         "bad deal: West's hand \"Q.J74.9876.QJ53X\" is not spades.hearts.diamonds.clubs in rank "
         "letters"},
        {"a long bad hand, shown in short",
         "{\"deal\":\"N:95.K932.KJ52.KT4 AJT62.A8.AQ3.A86 K8743.QT65.T4.97 " + std::string(60, 'x') +
             "\",\"trumps\":\"S\",\"declarer\":\"W\"}",
         "bad deal: West's hand \"" + std::string(40, 'x') + "...\" is not spades.hearts.diamonds.clubs in rank "
         "letters"},
        {"hands without west",
         "{\"hands\":{\"north\":\"95.K932.KJ52.KT4\",\"east\":\"AJT62.A8.AQ3.A86\","
         "\"south\":\"K8743.QT65.T4.97\"},\"trumps\":\"S\",\"declarer\":\"W\"}",
         "\"hands\" must hold the four hands as strings: \"north\", \"east\", \"south\" and \"west\""},
        {"no trumps field", sampleWith("\"declarer\":\"W\""), "\"trumps\" is missing"},
        {"trumps no strain", sampleWith("\"trumps\":\"X\",\"declarer\":\"W\""),
         "\"trumps\" must be C, D, H, S or N (no trumps)"},
        {"trumps a number", sampleWith("\"trumps\":3,\"declarer\":\"W\""),
         "\"trumps\" must be C, D, H, S or N (no trumps)"},
        {"declarer no seat", sampleWith("\"trumps\":\"S\",\"declarer\":\"Q\""),
         "\"declarer\" must be N, E, S or W"},
        {"played not an array", sampleWith("\"trumps\":\"S\",\"declarer\":\"W\",\"played\":\"S5\""),
         "\"played\" must be an array of cards such as \"S5\""},
        {"played no card", sampleWith("\"trumps\":\"S\",\"declarer\":\"W\",\"played\":[\"S5\",\"S\"]"),
         "played card 2, S, is no card: a suit letter then a rank letter, as S5 or hk"},
        {"played a number", sampleWith("\"trumps\":\"S\",\"declarer\":\"W\",\"played\":[5]"),
         "played card 1, 5, is no card: a suit letter then a rank letter, as S5 or hk"},
        // A client's text comes back only as a short excerpt, other bytes than printable ASCII
        // escaped.
        {"played a long text",
         sampleWith("\"trumps\":\"S\",\"declarer\":\"W\",\"played\":[\"" + std::string(5000, 'S') + "\"]"),
         "played card 1, SSSSSSSSSSSSSSSS..., is no card: a suit letter then a rank letter, as S5 or hk"},
        {"unknown field of control bytes", sampleWith("\"\\u001b[2J\\u00e9\":1"),
         "unknown field \"\\x1b[2J\\xc3\\xa9\""},
        {"played nested", sampleWith("\"trumps\":\"S\",\"declarer\":\"W\",\"played\":[[\"S5\"]]"),
         "the request body nests deeper than 2 levels"},
        {"deal too long", "{\"deal\":\"N:" + std::string(200, 'A') + "\",\"trumps\":\"S\",\"declarer\":\"W\"}",
         "\"deal\" is too long for a deal string"},
        {"played out of turn",
         sampleWith("\"trumps\":\"S\",\"declarer\":\"W\",\"played\":[\"S5\",\"SQ\"]"),
         "played card 2, SQ, cannot be played: SQ is not in East's hand"},
        {"played twice", sampleWith("\"trumps\":\"S\",\"declarer\":\"W\",\"played\":[\"S5\",\"s5\"]"),
         "played card 2, S5, cannot be played: S5 has been played already"},
        {"not following suit",
         sampleWith("\"trumps\":\"S\",\"declarer\":\"W\",\"played\":[\"S5\",\"HA\"]"),
         "played card 2, HA, cannot be played: East must follow suit"},
    };
}

// Every kind of refusal of a table request.
inline std::vector<BadRequest> badTableRequests() {
    return {
        {"table not JSON", "deal", "the request body is not JSON"},
        {"table unknown field", sampleWith("\"trumps\":\"S\""), "unknown field \"trumps\""},
        {"table bad deal", "{\"deal\":\"N:AKQ\"}", "bad deal: a deal string holds four hands, this one 1"},
        {"board not a number", sampleWith("\"board\":\"one\""),
         "\"board\" must be a whole number in the signed 32-bit range"},
        {"board too large", sampleWith("\"board\":2147483648"),
         "\"board\" must be a whole number in the signed 32-bit range"},
        {"board a fraction", sampleWith("\"board\":1.5"),
         "\"board\" must be a whole number in the signed 32-bit range"},
    };
}

// The first deal of tables.txt as board 1 (dealer North, nobody vulnerable), whose table
// and par line docs/console.md shows.
inline const std::string kTableRequest =
    "{\"deal\":\"N:KQ76.642.T86.764 T.J95.A952.AKJT5 AJ94.AKQ873.J3.3 8532.T.KQ74.Q982\","
    "\"board\":1}";

// The reply to kTableRequest: the tricks of tables.txt's first line, the console's rows and par.
inline void expectKnownTable(const json& reply) {
    const auto w = words(dataLines("tables.txt").at(0));
    for (int seat = 0; seat < 4; ++seat) {
        std::vector<int> tricks;
        for (int strain = 0; strain < 5; ++strain) tricks.push_back(std::stoi(w[4 + seat * 5 + strain]));
        EXPECT_EQ(reply["tricks"][std::string(1, kSeatLetters[seat])], json(tricks));
    }
    EXPECT_EQ(reply["rows"], json({{"N", "--44-"}, {"S", "--44-"}, {"E", "54---"}, {"W", "54---"}}));
    EXPECT_EQ(reply["par"], "5HX-1 N. E/W +100");
    EXPECT_EQ(reply["dealer"], "N");
    EXPECT_EQ(reply["vulnerable"], "None");
    EXPECT_EQ(reply["board"], 1);
}

}  // namespace web_support
