/*
 * Turns JSON request bodies into checked request values. The read functions return an empty string
 * on success or else the reason for the refusal, worded for the client, and later steps run only
 * while there is no reason, since they use what earlier ones filled in. A body goes first through
 * readObject, which limits its nesting and field names. Positions, reviews and exports then share
 * readPosition, which plays the given cards in a tenace::Game so that each is judged in its turn,
 * and take their values from that game. Simulation requests take a full deal, build a leads or a
 * contracts question that fixes some hands, and then try one deal to test the condition.
 */
#include "web/requests.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "analysis/par.h"
#include "records/pbn.h"
#include "records/recorded_play.h"
#include "model/excerpt.h"
#include "model/notation.h"
#include "sim/report.h"
#include "tenace/game.h"
#include "web/simulation.h"

using nlohmann::json;

namespace {

// The order is that of the arguments of fromHands: readDeal passes the hands by their index here.
constexpr const char* kHandFields[] = {"north", "east", "south", "west"};

// The bodies nest two levels deep at most ("hands", "played"); a deeper value is dropped as
// it is read, never built.
constexpr int kMaxNesting = 2;
// Client texts longer than these are refused before they are read further.
constexpr size_t kMaxDealText = 128, kMaxHandText = 40;

std::string quoted(const std::string& text) { return '"' + text + '"'; }

// A client's text shows in a message as an excerpt of at most this many characters.
constexpr size_t kShownText = 16;

// The body as a JSON object holding no field but `fields`.
std::string readObject(const std::string& body, std::initializer_list<const char*> fields,
                       json& object) {
    bool tooDeep = false;
    const json::parser_callback_t limitNesting = [&](int depth, json::parse_event_t event, json&) {
        const bool opens = event == json::parse_event_t::object_start ||
                           event == json::parse_event_t::array_start;
        // The parser gives the root object depth 0, so "hands" opens at depth 1 and an array
        // inside it, at depth 2, is refused. Once tooDeep is set, the callback turns down whatever
        // follows.
        if (opens && depth >= kMaxNesting) tooDeep = true;
        return !tooDeep;
    };
    // The last argument makes a syntax error give a discarded value instead of an exception.
    object = json::parse(body, limitNesting, false);
    // Tested first, because the callback has then dropped values and the tests below would give
    // the wrong reason.
    if (tooDeep)
        return "the request body nests deeper than " + std::to_string(kMaxNesting) + " levels";
    if (object.is_discarded()) return "the request body is not JSON";
    if (!object.is_object()) return "the request body must be a JSON object";
    // A misspelt field is refused by name, so an optional one such as "claim" cannot be lost
    // unnoticed.
    for (const auto& [name, value] : object.items()) {
        bool known = false;
        for (const char* field : fields) known = known || name == field;
        if (!known) return "unknown field " + quoted(excerpt(name, kShownText));
    }
    return {};
}

// The deal from "deal" (a deal string) or "hands" (the four hands by seat name), read by the
// library as every front end reads deals, endings too: every hand of the same size, 1 to 13.
std::string readDeal(const json& object, std::optional<tenace::Deal>& deal) {
    // Equal flags mean that both or neither were given. Past this test exactly one is there, which
    // matters because a const json object must not be indexed by a key it lacks.
    const bool hasString = object.contains("deal"), hasHands = object.contains("hands");
    if (hasString == hasHands)
        return hasString ? "give either \"deal\" or \"hands\", not both"
                         : "the deal is missing: give \"deal\" (a deal string such as "
                           "\"N:AKQ.JT9.876.5432 ...\") or \"hands\"";
    try {
        if (hasString) {
            const json& text = object["deal"];
            if (!text.is_string()) return "\"deal\" must be a deal string such as \"N:AKQ.JT9.876.5432 ...\"";
            // A full deal string needs 2 + 4 * 16 + 3 = 69 characters: the seat and colon, four
            // hands of 13 cards and three dots, and the three spaces between them.
            if (text.get_ref<const std::string&>().size() > kMaxDealText)
                return "\"deal\" is too long for a deal string";
            deal = tenace::Deal::parse(text.get_ref<const std::string&>());
            return {};
        }
        const json& given = object["hands"];
        // Four members with each of the four names among them leave no room for another name.
        const auto isHands = [&] {
            if (!given.is_object() || given.size() != 4) return false;
            for (const char* field : kHandFields)
                if (!given.contains(field) || !given[field].is_string()) return false;
            return true;
        };
        if (!isHands())
            return "\"hands\" must hold the four hands as strings: \"north\", \"east\", \"south\" "
                   "and \"west\"";
        for (const char* field : kHandFields)
            if (given[field].get_ref<const std::string&>().size() > kMaxHandText)
                return "\"hands\": " + quoted(field) + " is too long for a hand";
        // get_ref throws unless the value is a string, which isHands has already made sure of. The
        // reference points into `object`, so no hand is copied here.
        const auto hand = [&](int seat) -> const std::string& { return given[kHandFields[seat]].get_ref<const std::string&>(); };
        deal = tenace::Deal::fromHands(hand(0), hand(1), hand(2), hand(3));
        return {};
    } catch (const tenace::InvalidInput& refusal) {
        // The library's own message becomes the reason the client reads.
        return refusal.what();
    }
}

// The position in `letters` of the first letter of the field's text, as the console reads
// trumps and declarer ("S", "spades", "NT").
std::string readLetterField(const json& object, const char* field, const char* letters,
                            const char* expected, int32_t& value) {
    if (!object.contains(field)) return quoted(field) + " is missing";
    const json& given = object[field];
    // Anything but a string becomes empty text and so ends as -1, like a letter that is not in
    // `letters`. The caller may cast value to an enum only when the returned reason is empty.
    const std::string text = given.is_string() ? given.get<std::string>() : std::string();
    value = text.empty() ? -1 : letterPosition(text[0], letters);
    if (value < 0) return quoted(field) + " must be " + expected;
    return {};
}

// The card a "played" entry names: a suit letter then a rank letter; none for anything else.
std::optional<tenace::Card> playedCard(const json& entry) {
    // The size is fixed before the text is parsed, so "S10" is no card here.
    if (!entry.is_string() || entry.get_ref<const std::string&>().size() != 2) return std::nullopt;
    try {
        return tenace::Card::parse(entry.get_ref<const std::string&>());
    } catch (const tenace::InvalidInput&) {
        return std::nullopt;
    }
}

// "played", when given: the cards played in `game`, each one the seat to play may play then.
std::string readPlayed(const json& object, tenace::Game& game) {
    if (!object.contains("played")) return {};
    const json& played = object["played"];
    if (!played.is_array()) return "\"played\" must be an array of cards such as \"S5\"";
    if (played.size() > kNumCards) return "\"played\" holds more than 52 cards";
    for (const json& entry : played) {
        // Cards go into the game one at a time, so the number already played plus one is the place
        // of the entry being read: after three cards a bad entry is reported as played card 4.
        const std::string place = "played card " + std::to_string(game.played().size() + 1) + ", ";
        const std::optional<tenace::Card> card = playedCard(entry);
        if (!card) {
            // A value nested no deeper than the body allows, so dump() recurses little.
            const std::string text = entry.is_string() ? entry.get<std::string>() : entry.dump();
            return place + excerpt(text, kShownText) + ", is no card: a suit letter then a rank letter, as S5 or hk";
        }
        // The refusal is asked for before the card is played, and it judges the card in the
        // position left by those before it. On a refusal the game keeps the earlier cards, and the
        // readers of requests then return the reason without using the game.
        if (const std::string why = game.refusal(*card); !why.empty())
            return place + card->toString() + ", cannot be played: " + why;
        game.play(*card);
    }
    return {};
}

// The fields of a position request from an object read with readObject, as the game of the
// deal with the cards played; the game's table is the least, as nothing is solved with it.
std::string readPosition(const json& object, std::optional<tenace::Game>& game) {
    std::optional<tenace::Deal> deal;
    int32_t trumps = 0, declarer = 0;
    std::string why = readDeal(object, deal);
    if (why.empty())
        why = readLetterField(object, "trumps", kStrainLetters, "C, D, H, S or N (no trumps)", trumps);
    if (why.empty()) why = readLetterField(object, "declarer", kSeatLetters, "N, E, S or W", declarer);
    if (!why.empty()) return why;
    // Reached only when the deal, trumps and declarer have been read, so *deal is set and neither
    // cast gets -1. The game is set from here on, even if readPlayed then refuses a card.
    game.emplace(*deal, static_cast<tenace::Strain>(trumps), static_cast<tenace::Seat>(declarer),
                 tenace::kMinimumTableBytes);
    return readPlayed(object, *game);
}

// Taken from the game and not from the JSON, so a request holds the cards as the game accepted
// them.
PositionRequest positionOf(const tenace::Game& game) {
    return {game.deal(), game.trumps(), game.declarer(), game.played()};
}

// "claim", when given: the declarer's tricks in the whole deal, one the game's position can give.
std::string readClaim(const json& object, const tenace::Game& game, std::optional<int32_t>& claim) {
    // Cleared first, so that an absent or refused claim leaves none behind.
    claim.reset();
    if (!object.contains("claim")) return {};
    const json& given = object["claim"];
    const int64_t won = game.tricksWon()[tenace::sideOf(game.declarer())];
    // The tricks not yet complete could all still go to the declarer. In a deal of 13 tricks with
    // 10 cards played and one trick won, 10 / 4 = 2 tricks are done, so most is 1 + 13 - 2 = 12
    // and claims from 1 to 12 pass.
    const int64_t most = won + game.deal().tricks() - static_cast<int64_t>(game.played().size()) / 4;
    // The type is tested before the number is read. An unsigned number too big for int64_t comes
    // out negative and so falls below `won`.
    if (!given.is_number_integer() || given.get<int64_t>() < won || given.get<int64_t>() > most)
        return "\"claim\" must be the declarer's tricks in the whole deal, from " +
               std::to_string(won) + " to " + std::to_string(most) + " after these cards";
    claim = static_cast<int32_t>(given.get<int64_t>());
    return {};
}

// A whole number field from `lowest` to `highest`, left as it is when absent.
std::string readWholeField(const json& object, const char* field, int64_t lowest, int64_t highest,
                           int32_t& value) {
    if (!object.contains(field)) return {};
    const json& given = object[field];
    // Only numbers written as whole ones pass: 3.0 is a floating number to the parser. A number
    // too big for int64_t comes out negative, which is below the lowest value of 0 or 1 that the
    // calls in this file give.
    if (!given.is_number_integer() || given.get<int64_t>() < lowest || given.get<int64_t>() > highest)
        return quoted(field) + " must be a whole number from " + std::to_string(lowest) + " to " +
               std::to_string(highest);
    value = static_cast<int32_t>(given.get<int64_t>());
    return {};
}

// The longest auction has 319 calls: 35 bids, each with a double, a redouble and passes between.
constexpr size_t kMaxCalls = 319;
// Names and the event are refused past this length.
constexpr size_t kMaxNameText = 200;

std::string readAuction(const json& object, std::vector<std::string>& calls) {
    if (!object.contains("auction")) return {};
    const json& given = object["auction"];
    // Nine calls for each bid (the bid, the double and the redouble, each with two passes after
    // it) make 35 * 9 = 315. Three passes before the first bid and one more at the end make 319.
    if (!given.is_array() || given.size() > kMaxCalls)
        return "\"auction\" must be an array of at most " + std::to_string(kMaxCalls) + " calls";
    for (const json& entry : given) {
        const std::string text = entry.is_string() ? entry.get<std::string>() : entry.dump();
        // One "!" at the end is taken off for the test, so "1H!" is tried as "1H", while "1H!!"
        // still holds one and is refused.
        const std::string bare = text.ends_with('!') ? text.substr(0, text.size() - 1) : text;
        RecordedPlay contract;
        // Each call is tried alone, as an auction of one. `contract` only receives the result and
        // is not read afterwards.
        if (!entry.is_string() || bare.find('!') != std::string::npos || !readAuctionContract({bare}, 0, contract))
            return "auction call " + std::to_string(calls.size() + 1) + ", " + excerpt(text, kShownText) +
                   ", is no call such as 1H, 3NT, Pass, X or XX (! after an alerted one)";
        // The text is kept with its "!", so the alert is not lost.
        calls.push_back(text);
    }
    return {};
}

std::string readNameText(const json& given, const std::string& field, std::string& text) {
    // The limit counts bytes: 200 of them hold 100 letters that take two bytes each in UTF-8.
    if (!given.is_string() || given.get_ref<const std::string&>().size() > kMaxNameText)
        return field + " must be a string of at most " + std::to_string(kMaxNameText) + " bytes";
    text = given.get<std::string>();
    return {};
}

std::string readPlayers(const json& object, std::array<std::string, 4>& players) {
    if (!object.contains("players")) return {};
    const json& given = object["players"];
    if (!given.is_object()) return "\"players\" must be an object of names by seat: {\"N\": \"...\", ...}";
    for (const auto& [seat, name] : given.items()) {
        // The key must be a single letter, so "North" is refused. A position that is not negative
        // is then the index of the seat in `players`, and seats that are not named keep the text
        // they had.
        const int32_t named = seat.size() == 1 ? letterPosition(seat[0], kSeatLetters) : -1;
        if (named < 0) return "\"players\": " + quoted(excerpt(seat, kShownText)) + " is no seat N, E, S or W";
        if (std::string why = readNameText(name, "\"players\": " + quoted(seat), players[named]); !why.empty())
            return why;
    }
    return {};
}

// The board's number, dealer and vulnerability.
std::string readConditions(const json& object, BatchRecord& board) {
    // The board is 1 unless one is given. Its number must be read before boardConditions uses it,
    // and the dealer and vulnerability after that, since the assignment replaces the conditions
    // whole and would undo them.
    board.board = 1;
    std::string why = readWholeField(object, "board", 1, std::numeric_limits<int32_t>::max(), board.board);
    if (!why.empty()) return why;
    board.conditions = boardConditions(board.board);
    if (object.contains("dealer"))
        why = readLetterField(object, "dealer", kSeatLetters, "N, E, S or W", board.conditions.dealer);
    if (why.empty() && object.contains("vulnerable")) {
        const json& given = object["vulnerable"];
        if (!given.is_string() || !readVulnerability(given.get<std::string>(), board.conditions))
            why = "\"vulnerable\" must be None, NS, EW or Both";
    }
    return why;
}

}  // namespace

std::string readPositionRequest(const std::string& body, std::optional<PositionRequest>& request) {
    json object;
    std::optional<tenace::Game> game;
    std::string why = readObject(body, {"deal", "hands", "trumps", "declarer", "played"}, object);
    if (why.empty()) why = readPosition(object, game);
    // The request is set only on success. Here why is empty, so readPosition has filled the game
    // and it may be dereferenced.
    if (why.empty()) request = positionOf(*game);
    return why;
}

std::string readReviewRequest(const std::string& body, std::optional<ReviewRequest>& request) {
    json object;
    std::optional<tenace::Game> game;
    std::optional<int32_t> claim;
    std::string why =
        readObject(body, {"deal", "hands", "trumps", "declarer", "played", "claim"}, object);
    if (why.empty()) why = readPosition(object, game);
    // The claim's range depends on the tricks already won, so it is read after readPosition has
    // played the cards.
    if (why.empty()) why = readClaim(object, *game, claim);
    if (why.empty()) request = ReviewRequest{positionOf(*game), claim};
    return why;
}

std::string readTableRequest(const std::string& body, std::optional<TableRequest>& request) {
    json object;
    std::optional<tenace::Deal> deal;
    std::string why = readObject(body, {"deal", "hands", "board"}, object);
    if (why.empty()) why = readDeal(object, deal);
    if (!why.empty()) return why;
    // Set before "board" is looked at, so a request without one keeps the default of TableRequest.
    // A board that is refused clears the request again.
    request = TableRequest{*deal};
    if (!object.contains("board")) return {};
    const json& board = object["board"];
    constexpr int64_t kLowest = std::numeric_limits<int32_t>::min();
    constexpr int64_t kHighest = std::numeric_limits<int32_t>::max();
    // Unsigned numbers are compared as such, because 18446744073709551615 would turn into -1 as an
    // int64_t, and this range admits negative boards.
    const bool fits = board.is_number_unsigned()  ? board.get<uint64_t>() <= uint64_t{kHighest}
                      : board.is_number_integer() ? board.get<int64_t>() >= kLowest &&
                                                        board.get<int64_t>() <= kHighest
                                                  : false;
    if (!fits) {
        request.reset();
        return "\"board\" must be a whole number in the signed 32-bit range";
    }
    request->board = static_cast<int32_t>(board.get<int64_t>());
    return {};
}

std::string readExportRequest(const std::string& body, ExportRequest& request) {
    json object;
    std::string why = readObject(body, {"format", "deal", "hands", "board", "dealer", "vulnerable", "trumps",
                                        "declarer", "level", "doubled", "played", "claim", "auction",
                                        "players", "event"},
                                 object);
    if (!why.empty()) return why;
    // An absent "format" gives null, which differs from both texts, as a number or an array does,
    // so one test covers them all.
    const json format = object.value("format", json());
    if (format != "pbn" && format != "lin") return "\"format\" must be \"pbn\" or \"lin\"";
    request.format = format == "pbn" ? ExportFormat::pbn : ExportFormat::lin;
    std::optional<tenace::Game> game;
    std::optional<int32_t> claim;
    // The board's fields are written into the request as they are read. After a refusal it may be
    // partly filled, so it is for use only when the returned reason is empty.
    BatchRecord& board = request.board;
    RecordedPlay& play = board.play;
    why = readPosition(object, game);
    // An empty reason after readPosition means that the game is set, so the steps from here on may
    // dereference it.
    if (why.empty() && request.format == ExportFormat::lin && game->deal().tricks() != 13)
        why = "a LIN file holds deals of 13 cards a hand, not an ending";
    if (why.empty()) why = readClaim(object, *game, claim);
    if (why.empty()) why = readConditions(object, board);
    // A "level" of null counts as none, so the board is then written without a contract. Trumps
    // and declarer are required all the same, since readPosition has asked for them.
    if (why.empty() && !object.value("level", json()).is_null()) {
        play.hasContract = true;
        why = readWholeField(object, "level", 1, 7, play.level);
    }
    if (why.empty() && object.contains("doubled")) {
        why = readWholeField(object, "doubled", 0, 2, play.doubled);
        // A "doubled" of 0 is accepted without a level, as it says nothing about a contract; 1 and
        // 2 are not.
        if (why.empty() && !play.hasContract && play.doubled > 0) why = "\"doubled\" needs the contract's \"level\"";
    }
    if (why.empty() && !play.hasContract && (!game->played().empty() || claim))
        why = "a play is written under its contract: give its \"level\"";
    if (why.empty()) why = readAuction(object, board.details.calls);
    if (why.empty()) why = readPlayers(object, board.details.players);
    if (why.empty() && object.contains("event")) why = readNameText(object["event"], "\"event\"", board.details.event);
    if (!why.empty()) return why;
    // The library's enums and the record's are separate types converted by number, so both must
    // list the strains and the seats in the same order.
    play.trumps = static_cast<Strain>(game->trumps());
    play.declarer = static_cast<Seat>(game->declarer());
    for (const tenace::Card card : game->played()) play.cards.push_back(card.index());
    play.claim = claim;
    board.deal = recordDeal(game->deal());
    // recordDeal is given the deal alone, so the board's number, trumps and declarer are filled in
    // after it. Calling it later would overwrite them.
    board.deal.boardNumber = board.board;
    board.deal.trumps = play.trumps;
    board.deal.declarer = play.declarer;
    return {};
}

namespace {

constexpr size_t kMaxConditionText = 500, kMaxPairs = 10;

// `declarer` and partner: the seats whose hands a contract simulation fixes.
bool sameSide(tenace::Seat one, tenace::Seat other) { return tenace::sideOf(one) == tenace::sideOf(other); }

// A JSON whole number, 0 or more; nothing for anything else.
std::optional<uint64_t> wholeNumber(const json& value) {
    // The parser stores a number without a minus sign as unsigned, and one with it as signed, so
    // -5 fails the second test. 5.0 and 1e3 are floating numbers and give nothing.
    if (value.is_number_unsigned()) return value.get<uint64_t>();
    if (value.is_number_integer() && value.get<int64_t>() >= 0) return value.get<int64_t>();
    return std::nullopt;
}

std::string readSimulationVulnerability(const json& object, SimulationRequest& request) {
    if (!object.contains("vulnerable")) return {};
    const json& given = object["vulnerable"];
    constexpr const char* kRefusal = "\"vulnerable\" must be None, NS, EW or Both";
    if (!given.is_string()) return kRefusal;
    tenace::Vulnerability vulnerability = tenace::Vulnerability::None;
    try {
        vulnerability = tenace::parseVulnerability(given.get<std::string>());
    } catch (const tenace::InvalidInput&) {
        return kRefusal;
    }
    // Whichever question the variant holds gets the value. The question must be set before this,
    // because assigning request.question replaces the whole value and a vulnerability stored
    // earlier would be lost.
    std::visit([&](auto& question) { question.vulnerability = vulnerability; }, request.question);
    return {};
}

std::string readLeadQuestion(const json& object, const tenace::Deal& deal, SimulationRequest& request) {
    if (object.contains("compare")) return "\"compare\" belongs to the contracts question";
    if (!object.contains("contract") || !object["contract"].is_string())
        return "\"contract\" must be a contract and its declarer such as \"3NT:S\"";
    tenace::LeadQuestion leads;
    try {
        leads.contract = parsePlayed(object["contract"].get<std::string>());
    } catch (const tenace::InvalidInput& refusal) {
        return std::string("\"contract\": ") + refusal.what();
    }
    // The opening lead comes from the seat after the declarer's, and the remainder wraps the last
    // seat to the first: (3 + 1) % 4 = 0. The leader's hand is the only one fixed for this
    // question.
    const auto leader = static_cast<tenace::Seat>((static_cast<int>(leads.contract.declarer) + 1) % 4);
    request.deals.fixed[static_cast<int>(leader)] = deal.hand(leader);
    request.question = leads;
    return {};
}

// Two contracts and their declarers, the first declared by the side whose hands are kept;
// the second may be the other side's, as a sacrifice.
std::string readComparedContracts(const json& compare, tenace::ContractQuestion& contracts) {
    constexpr const char* kShape = "\"compare\" must be two contracts and their declarers such as [\"4S:S\", \"3NT:S\"]";
    if (!compare.is_array() || compare.size() != 2) return kShape;
    std::array<tenace::PlayedContract, 2> played;
    for (size_t i = 0; i < 2; ++i) {
        if (!compare[i].is_string()) return kShape;
        try {
            played[i] = parsePlayed(compare[i].get<std::string>());
        } catch (const tenace::InvalidInput& refusal) {
            return std::string("\"compare\": ") + refusal.what();
        }
    }
    // "pairs" must have been read before this. Without pairs there is no side to compare with yet,
    // and readContractQuestion takes the side of the first contract here.
    if (!contracts.pairs.empty() && !sameSide(played[0].declarer, contracts.pairs.front().declarer))
        return "\"compare\": the first contract must be declared by the side of \"pairs\", whose hands are kept";
    // Stored only after both texts have been read, so `compare` holds two contracts or stays
    // unset.
    contracts.compare = played;
    return {};
}

std::string readContractQuestion(const json& object, const tenace::Deal& deal, SimulationRequest& request) {
    tenace::ContractQuestion contracts;
    // Also entered when neither field is given: pairs is then null, fails the array test and gets
    // the message about "pairs". With "compare" alone the block is skipped and the list of pairs
    // stays empty.
    if (object.contains("pairs") || !object.contains("compare")) {
        const json& pairs = object.contains("pairs") ? object["pairs"] : json();
        if (!pairs.is_array() || pairs.empty() || pairs.size() > kMaxPairs)
            return "\"pairs\" must be a list of 1 to " + std::to_string(kMaxPairs) +
                   " strains and declarers such as [\"S:S\", \"NT:N\"]";
        for (const json& pair : pairs) {
            if (!pair.is_string()) return "\"pairs\" must hold texts such as \"S:S\"";
            try {
                contracts.pairs.push_back(parsePair(pair.get<std::string>()));
            } catch (const tenace::InvalidInput& refusal) {
                return std::string("\"pairs\": ") + refusal.what();
            }
            // Each new pair is held against the first one, so all end up on one side. The first
            // pair meets itself and passes.
            if (!sameSide(contracts.pairs.front().declarer, contracts.pairs.back().declarer))
                return "\"pairs\" must all be declared by one side, whose two hands are kept";
        }
    }
    if (object.contains("compare"))
        if (std::string why = readComparedContracts(object["compare"], contracts); !why.empty()) return why;
    // If no pairs were given, the tests above have made sure that "compare" was given and read, so
    // it may be dereferenced here.
    const tenace::Seat declarer =
        contracts.pairs.empty() ? (*contracts.compare)[0].declarer : contracts.pairs.front().declarer;
    // The two hands of the declaring side are copied from the deal, and those of the other side
    // are not set.
    for (const tenace::Seat seat : tenace::kSeats)
        if (sameSide(seat, declarer)) request.deals.fixed[static_cast<int>(seat)] = deal.hand(seat);
    request.question = contracts;
    return {};
}

std::string readSimulationQuestion(const json& object, const tenace::Deal& deal,
                                   SimulationRequest& request) {
    // The caller has checked that "question" is there, as indexing a const object needs. A value
    // that is not a string equals neither text and ends in the refusal.
    const json& question = object["question"];
    std::string why;
    if (question == "leads")
        why = readLeadQuestion(object, deal, request);
    else if (question == "contracts")
        why = readContractQuestion(object, deal, request);
    else
        return "\"question\" must be \"leads\" or \"contracts\"";
    return why.empty() ? readSimulationVulnerability(object, request) : why;
}

}  // namespace

std::string readSimulationRequest(const std::string& body, SimulationRequest& request) {
    json object;
    if (std::string why = readObject(
            body, {"question", "deal", "contract", "pairs", "compare", "vulnerable", "count", "seed", "condition"},
            object);
        !why.empty())
        return why;
    if (!object.contains("question")) return "\"question\" is missing: \"leads\" or \"contracts\"";
    if (!object.contains("deal") || !object["deal"].is_string())
        return "\"deal\" must be a deal string such as \"N:AKQ.JT9.876.5432 ...\"";
    const std::string& dealText = object["deal"].get_ref<const std::string&>();
    if (dealText.size() > kMaxDealText) return "\"deal\" is too long for a deal string";
    std::optional<tenace::Deal> deal;
    try {
        deal = tenace::Deal::parse(dealText);
    } catch (const tenace::InvalidInput& refusal) {
        return std::string("\"deal\": ") + refusal.what();
    }
    // 16 is 13 cards and the three dots between the suits, as in AKQ.JT9.876.5432. Looking at one
    // hand is enough, as the library reads only deals whose hands are of the same size.
    if (deal->hand(tenace::Seat::North).size() != 16)
        return "\"deal\" must be a full deal of 13 cards a hand to simulate";
    // An absent count becomes 1000, while one that is there but is no whole number gives nothing
    // and is refused by the next test. Zero is refused too.
    const std::optional<uint64_t> count = object.contains("count") ? wholeNumber(object["count"]) : 1000;
    if (!count || *count < 1 || *count > kMaxSimulationDeals)
        return "\"count\" must be a number of deals from 1 to " + std::to_string(kMaxSimulationDeals);
    request.deals.count = *count;
    // Requests that name no seed all run with seed 1.
    const std::optional<uint64_t> seed = object.contains("seed") ? wholeNumber(object["seed"]) : 1;
    if (!seed) return "\"seed\" must be a whole number, 0 or more";
    request.deals.seed = *seed;
    if (object.contains("condition")) {
        const json& condition = object["condition"];
        if (!condition.is_string()) return "\"condition\" must be a text in the dealer's language";
        if (condition.get_ref<const std::string&>().size() > kMaxConditionText)
            return "\"condition\" is longer than " + std::to_string(kMaxConditionText) + " characters";
        request.deals.condition = condition.get<std::string>();
    }
    // Must come before the trial below, which needs the hands that the question fixes in
    // request.deals.
    if (std::string why = readSimulationQuestion(object, *deal, request); !why.empty()) return why;
    try {
        // One try is enough to read the condition and the fixed hands.
        tenace::SimulationDeals check = request.deals;
        // Set on a copy, so that request.deals keeps its own limit of tries for the run.
        check.maxTries = 1;
        (void)tenace::simulationDeal(check, 0);
    } catch (const tenace::InvalidInput& refusal) {
        return std::string("\"condition\": ") + refusal.what();
    } catch (const tenace::NoDealFound&) {
        // A rare condition is found out by the run, which can be stopped.
    }
    return {};
}
