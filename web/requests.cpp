#include "web/requests.h"

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>

#include "analysis/replay.h"
#include "model/excerpt.h"
#include "model/notation.h"

using nlohmann::json;

namespace {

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
        if (opens && depth >= kMaxNesting) tooDeep = true;
        return !tooDeep;
    };
    object = json::parse(body, limitNesting, false);
    if (tooDeep)
        return "the request body nests deeper than " + std::to_string(kMaxNesting) + " levels";
    if (object.is_discarded()) return "the request body is not JSON";
    if (!object.is_object()) return "the request body must be a JSON object";
    for (const auto& [name, value] : object.items()) {
        bool known = false;
        for (const char* field : fields) known = known || name == field;
        if (!known) return "unknown field " + quoted(excerpt(name, kShownText));
    }
    return {};
}

// The deal from "deal" (a deal string) or "hands" (the four hands by seat name).
std::string readDeal(const json& object, Deal& deal) {
    const bool hasString = object.contains("deal"), hasHands = object.contains("hands");
    if (hasString == hasHands)
        return hasString ? "give either \"deal\" or \"hands\", not both"
                         : "the deal is missing: give \"deal\" (a deal string such as "
                           "\"N:AKQ.JT9.876.5432 ...\") or \"hands\"";
    HandTexts hands;
    if (hasString) {
        const json& text = object["deal"];
        if (!text.is_string()) return "\"deal\" must be a deal string such as \"N:AKQ.JT9.876.5432 ...\"";
        if (text.get_ref<const std::string&>().size() > kMaxDealText)
            return "\"deal\" is too long for a deal string";
        if (const std::string why = splitDealString(text.get<std::string>(), hands); !why.empty())
            return "bad deal: " + why;
    } else {
        const json& given = object["hands"];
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
        for (Seat seat = 0; seat < 4; ++seat) hands[seat] = given[kHandFields[seat]].get<std::string>();
    }
    if (const std::string why = enterHands(hands, deal); !why.empty()) return "bad deal: " + why;
    return {};
}

// The position in `letters` of the first letter of the field's text, as the console reads
// trumps and declarer ("S", "spades", "NT").
std::string readLetterField(const json& object, const char* field, const char* letters,
                            const char* expected, int32_t& value) {
    if (!object.contains(field)) return quoted(field) + " is missing";
    const json& given = object[field];
    const std::string text = given.is_string() ? given.get<std::string>() : std::string();
    value = text.empty() ? -1 : letterPosition(text[0], letters);
    if (value < 0) return quoted(field) + " must be " + expected;
    return {};
}

std::string readPlayed(const json& object, const Deal& deal, PlayRecord& record) {
    record = PlayRecord{};
    if (!object.contains("played")) return {};
    const json& played = object["played"];
    if (!played.is_array()) return "\"played\" must be an array of cards such as \"S5\"";
    if (played.size() > kNumCards) return "\"played\" holds more than 52 cards";
    PlayView view;
    replayPlay(deal, record, view);
    for (const json& entry : played) {
        // A value nested no deeper than the body allows, so dump() recurses little.
        const std::string text = entry.is_string() ? entry.get<std::string>() : entry.dump();
        const std::string place = "played card " + std::to_string(record.numPlayed + 1) + ", ";
        const Card card = entry.is_string() && text.size() == 2 ? parseCardToken(text) : -1;
        if (card < 0)
            return place + excerpt(text, kShownText) + ", is no card: a suit letter then a rank letter, as S5 or hk";
        if (view.status[card] != Playable)
            return place + cardName(card) + ", cannot be played: " + playRefusal(deal, view, card);
        record.played[record.numPlayed++] = card;
        replayPlay(deal, record, view);
    }
    return {};
}

// The fields of a position request from an object read with readObject.
std::string readPositionFields(const json& object, PositionRequest& request) {
    std::string why = readDeal(object, request.deal);
    if (why.empty())
        why = readLetterField(object, "trumps", kStrainLetters, "C, D, H, S or N (no trumps)",
                              request.deal.trumps);
    if (why.empty())
        why = readLetterField(object, "declarer", kSeatLetters, "N, E, S or W",
                              request.deal.declarer);
    if (why.empty()) why = readPlayed(object, request.deal, request.record);
    return why;
}

}  // namespace

std::string readPositionRequest(const std::string& body, PositionRequest& request) {
    json object;
    std::string why = readObject(body, {"deal", "hands", "trumps", "declarer", "played"}, object);
    return why.empty() ? readPositionFields(object, request) : why;
}

std::string readReviewRequest(const std::string& body, ReviewRequest& request) {
    json object;
    std::string why =
        readObject(body, {"deal", "hands", "trumps", "declarer", "played", "claim"}, object);
    if (why.empty()) why = readPositionFields(object, request.position);
    if (!why.empty() || !object.contains("claim")) return why;
    const json& claim = object["claim"];
    const PositionRequest& position = request.position;
    PlayView view;
    replayPlay(position.deal, position.record, view);
    const int64_t won = view.tricksWon[sideOf(position.deal.declarer)];
    const int64_t most = won + 13 - position.record.numPlayed / 4;
    if (!claim.is_number_integer() || claim.get<int64_t>() < won || claim.get<int64_t>() > most)
        return "\"claim\" must be the declarer's tricks in the whole deal, from " +
               std::to_string(won) + " to " + std::to_string(most) + " after these cards";
    request.claim = static_cast<int32_t>(claim.get<int64_t>());
    return {};
}

std::string readTableRequest(const std::string& body, Deal& deal) {
    json object;
    std::string why = readObject(body, {"deal", "hands", "board"}, object);
    if (why.empty()) why = readDeal(object, deal);
    if (!why.empty()) return why;
    deal.boardNumber = 1;
    if (!object.contains("board")) return {};
    const json& board = object["board"];
    constexpr int64_t kLowest = std::numeric_limits<int32_t>::min();
    constexpr int64_t kHighest = std::numeric_limits<int32_t>::max();
    const bool fits = board.is_number_unsigned()  ? board.get<uint64_t>() <= uint64_t{kHighest}
                      : board.is_number_integer() ? board.get<int64_t>() >= kLowest &&
                                                        board.get<int64_t>() <= kHighest
                                                  : false;
    if (!fits) return "\"board\" must be a whole number in the signed 32-bit range";
    deal.boardNumber = static_cast<int32_t>(board.get<int64_t>());
    return {};
}
