#include "records/play_section.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <sstream>

#include "records/pbn.h"
#include "model/notation.h"
#include "solver/position.h"

namespace {

// The tag's block when its value is given: not empty and not "?".
const PbnBlock* givenTag(const PbnGame& game, std::string_view name) {
    const PbnBlock* block = findTag(game, name);
    return block && !block->value.empty() && block->value != "?" ? block : nullptr;
}

std::string upperCased(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Reads a contract such as 4HX or 3NT into the play's trumps; false when it is none. "Pass"
// reads as no contract.
bool readContract(const std::string& value, RecordedPlay& play) {
    const std::string text = upperCased(value);
    if (text == "PASS") return true;
    if (text.size() < 2 || text[0] < '1' || text[0] > '7') return false;
    const size_t doubles = text.find('X');
    const std::string_view rest = std::string_view(text).substr(doubles == std::string::npos ? text.size() : doubles);
    if (rest != "" && rest != "X" && rest != "XX") return false;
    const Strain strain = readStrainName(std::string_view(text).substr(1, text.size() - 1 - rest.size()));
    if (strain < 0) return false;
    play.level = text[0] - '0';
    play.doubled = static_cast<int32_t>(rest.size());
    play.trumps = strain;
    play.hasContract = true;
    return true;
}

// A token of the play section: a card, or a card not played, with its line and whether it is
// marked a revoke (^R, on the card or standing after it).
struct PlayToken {
    std::string text;
    int64_t line = 0;
    bool revoke = false;
};

bool notPlayed(const std::string& token) {
    return !token.empty() && token.find_first_not_of('-') == std::string::npos;
}

// The play section's tokens as written, up to "*" (the end of the play) or "+" (the play goes
// on beyond what is recorded): comments, notes, annotations and the suffixes ! and ? taken away.
// The section is the lines after the [Play] tag, block `section` of the game, and after the
// [Note] tags among them, which explain the notes (=1=) of the lines before them.
std::vector<PlayToken> playTokens(const PbnGame& game, size_t section) {
    std::vector<PlayToken> tokens;
    bool inBrace = false;
    for (size_t b = section; b < game.blocks.size(); ++b) {
        const PbnBlock& block = game.blocks[b];
        if (b > section && block.name != "Note") break;
        for (size_t i = 1; i < block.lines.size(); ++i) {
            const std::string& line = block.lines[i];
            if (!inBrace && !line.empty() && line[0] == '%') continue;
            std::istringstream words(withoutComments(line, inBrace));
            for (std::string word; words >> word;) {
                if (word == "*" || word == "+") return tokens;
                const size_t suffix = word.find_first_of("!?=$^");
                const bool revoke =
                    suffix != std::string::npos && word.find("^R") != std::string::npos;
                word.erase(std::min(suffix, word.size()));
                if (!word.empty())
                    tokens.push_back({word, game.blockLines[b] + static_cast<int64_t>(i), revoke});
                else if (revoke && !tokens.empty())
                    tokens.back().revoke = true;
            }
        }
    }
    return tokens;
}

// The auction's calls as the board's details write them. Comments, % lines and the tokens
// that are no call ("-", "+", $1) are passed over.
std::vector<std::string> auctionCalls(const PbnBlock& block) {
    std::vector<std::string> calls;
    bool bid = false;
    bool inBrace = false;
    for (size_t i = 1; i < block.lines.size(); ++i) {
        const std::string& line = block.lines[i];
        if (!inBrace && !line.empty() && line[0] == '%') continue;
        std::istringstream words(withoutComments(line, inBrace));
        for (std::string word; words >> word;) {
            if (word == "*") return calls;
            if (word[0] == '=') {  // a note on the call before it
                if (!calls.empty() && calls.back().back() != '!') calls.back() += '!';
                continue;
            }
            const std::string call = upperCased(word.substr(0, word.find_first_of("!?=$")));
            if (call == "AP") {  // the passes that end the auction
                for (size_t passes = bid ? 3 : 4 - std::min<size_t>(calls.size(), 4); passes > 0; --passes)
                    calls.push_back("Pass");
                return calls;
            }
            std::string text;
            if (call == "PASS" || call == "P")
                text = "Pass";
            else if (call == "X" || call == "XX")
                text = call;
            else if (call.size() >= 2 && call[0] >= '1' && call[0] <= '7' && readStrainName(call.substr(1)) >= 0)
                text = call.substr(0, 1) + (readStrainName(call.substr(1)) == kNoTrumps ? "NT" : call.substr(1, 1));
            if (text.empty()) continue;
            bid = bid || text != "Pass";
            const bool alerted = word.find_first_of("!=") != std::string::npos;
            calls.push_back(text + (alerted ? "!" : ""));
        }
    }
    return calls;
}

std::string trickPlace(size_t trick) { return "trick " + std::to_string(trick + 1) + ", "; }

// The columns' cards turned into the order of play: each trick led by the last one's winner. A
// card marked a revoke ends the play before it.
void followTricks(const std::vector<PlayToken>& tokens, Seat firstColumn, RecordedPlay& play) {
    Seat leader = firstColumn;
    bool ended = false;
    for (size_t trick = 0; trick * 4 < tokens.size(); ++trick) {
        TrickState state{};
        for (int k = 0; k < 4; ++k) {
            const Seat seat = (leader + k) & 3;
            const size_t column = trick * 4 + ((seat - firstColumn) & 3);
            if (column >= tokens.size() || notPlayed(tokens[column].text)) {
                ended = true;
                continue;
            }
            const PlayToken& token = tokens[column];
            const auto fail = [&](const std::string& why) {
                play.error = trickPlace(trick) + why;
                play.errorLine = token.line;
            };
            const Card card = readPlayedCard(token.text);
            if (card < 0) return fail("\"" + token.text + "\" is no card");
            if (ended)
                return fail("card " + token.text + " follows a card not played (\"-\")");
            if (token.revoke)
                return fail("card " + token.text + ": " + fullSeatName(seat) +
                            " revokes (marked ^R); the play is followed up to it");
            if (k == 0)
                state.openTrick(seat, card);
            else
                state.addToTrick(seat, card, play.trumps);
            play.cards.push_back(card);
            play.cardLines.push_back(token.line);
        }
        leader = state.winner;
    }
}

}  // namespace

RecordedPlay readPbnPlay(const PbnGame& game, int32_t cardsDealt) {
    RecordedPlay play;
    const PbnBlock* contract = givenTag(game, "Contract");
    if (!contract) return play;
    if (!readContract(contract->value, play)) {
        play.error = "[Contract \"" + contract->value + "\"] is no contract such as 4HX, 3NT or Pass";
        play.errorLine = blockLine(game, contract);
        return play;
    }
    if (!play.hasContract) return play;
    // A ^ before the seat marks an irregular declarer.
    const PbnBlock* declarer = givenTag(game, "Declarer");
    const std::string declarerText =
        declarer ? declarer->value.substr(declarer->value[0] == '^' ? 1 : 0) : "";
    const Seat declarerSeat = readDealer(declarerText);
    if (declarerSeat < 0) {
        play.hasContract = false;
        play.error = declarer ? "[Declarer \"" + declarer->value + "\"] names no seat N, E, S or W"
                              : "the game has a [Contract] but no [Declarer]";
        play.errorLine = blockLine(game, declarer ? declarer : contract);
        return play;
    }
    play.declarer = declarerSeat;

    const PbnBlock* section = givenTag(game, "Play");
    if (!section || section->value == "-") return play;
    // An ending's first trick may be led by anyone: the section names the seat.
    const Seat leader = readDealer(section->value);
    const bool ending = cardsDealt != kNumCards;
    if (ending && leader < 0) {
        play.error = "[Play \"" + section->value + "\"] names no seat N, E, S or W";
        play.errorLine = blockLine(game, section);
        return play;
    }
    if (ending) play.leader = leader;
    if (!ending && leader != nextSeat(declarerSeat)) {
        play.error = "[Play \"" + section->value + "\"] does not name the opening leader, " +
                     seatChar(nextSeat(declarerSeat));
        play.errorLine = blockLine(game, section);
        return play;
    }
    followTricks(playTokens(game, static_cast<size_t>(section - game.blocks.data())), leader, play);
    if (play.error.empty() && play.cards.size() < static_cast<size_t>(cardsDealt))
        if (const PbnBlock* result = givenTag(game, "Result"))
            if (const auto tricks = readBoardWord(result->value)) {
                play.claim = *tricks;
                play.claimLine = blockLine(game, result);
            }
    return play;
}

BoardDetails readPbnDetails(const PbnGame& game) {
    BoardDetails details;
    if (const PbnBlock* event = givenTag(game, "Event")) details.event = event->value;
    static constexpr const char* kSeatTags[] = {"North", "East", "South", "West"};
    for (Seat seat = 0; seat < 4; ++seat)
        if (const PbnBlock* player = givenTag(game, kSeatTags[seat])) details.players[seat] = player->value;
    if (const PbnBlock* auction = givenTag(game, "Auction")) details.calls = auctionCalls(*auction);
    return details;
}
