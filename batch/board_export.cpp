#include "batch/board_export.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "analysis/par.h"
#include "analysis/replay.h"
#include "records/pbn.h"
#include "model/notation.h"

namespace {

bool sameContract(const RecordedPlay& a, const RecordedPlay& b) {
    if (a.hasContract != b.hasContract) return false;
    return !a.hasContract || (a.level == b.level && a.doubled == b.doubled && a.trumps == b.trumps &&
                              a.declarer == b.declarer);
}

std::string bidText(int32_t level, Strain strain) {
    return std::to_string(level) + (strain == kNoTrumps ? "NT" : std::string(1, strainChar(strain)));
}

// The board's own auction when it ends in the contract; otherwise empty.
std::vector<std::string> keptAuction(const BatchRecord& board) {
    RecordedPlay auctioned;
    const std::vector<std::string>& calls = board.details.calls;
    if (readAuctionContract(calls, board.conditions.dealer, auctioned) && sameContract(auctioned, board.play))
        return calls;
    return {};
}

// The shortest auction from the dealer that ends in the board's contract; four passes for none.
std::vector<std::string> shortestAuction(const BatchRecord& board) {
    const RecordedPlay& play = board.play;
    std::vector<std::string> calls;
    if (!play.hasContract) return {"Pass", "Pass", "Pass", "Pass"};
    for (Seat seat = board.conditions.dealer; seat != play.declarer; seat = nextSeat(seat)) calls.push_back("Pass");
    calls.push_back(bidText(play.level, play.trumps));
    if (play.doubled >= 1) calls.push_back("X");
    if (play.doubled == 2) calls.push_back("XX");
    calls.insert(calls.end(), 3, "Pass");
    return calls;
}

// The deal with the contract's trumps and declarer, as the play is followed under them.
Deal contractDeal(const BatchRecord& board) {
    Deal deal = board.deal;
    deal.trumps = board.play.trumps;
    deal.declarer = board.play.declarer;
    return deal;
}

// The declarer's tricks at the end: the claim, or those won once every card is played.
std::string resultValue(const BatchRecord& board) {
    const RecordedPlay& play = board.play;
    if (!play.hasContract) return "?";
    if (play.claim) return std::to_string(*play.claim);
    if (play.cards.size() < kNumCards) return "?";
    PlayRecord record;
    for (const Card card : play.cards) record.played[record.numPlayed++] = card;
    PlayView view;
    replayPlay(contractDeal(board), record, view);
    return std::to_string(view.tricksWon[sideOf(play.declarer)]);
}

// A tag value with " and \ escaped and line ends made blanks.
std::string pbnValue(std::string_view text) {
    std::string value;
    for (const char c : text) {
        if (c == '"' || c == '\\') value += '\\';
        value += c == '\n' || c == '\r' ? ' ' : c;
    }
    return value;
}

// The play section's lines: one trick a line, its cards in the columns from the opening
// leader on, "-" where a seat has not played to the last trick.
std::vector<std::string> playLines(const BatchRecord& board) {
    const std::vector<Card>& cards = board.play.cards;
    const Seat leader = nextSeat(board.play.declarer);
    std::vector<std::string> lines;
    for (size_t first = 0; first < cards.size(); first += 4) {
        std::array<std::string, 4> columns{"-", "-", "-", "-"};
        for (size_t i = first; i < cards.size() && i < first + 4; ++i)
            columns[(board.deal.holder[cards[i]] - leader) & 3] = cardName(cards[i]);
        lines.push_back(columns[0] + ' ' + columns[1] + ' ' + columns[2] + ' ' + columns[3]);
    }
    return lines;
}

// A name or event as a LIN field: the separators | and , become blanks.
std::string linField(std::string_view text) {
    std::string field(text);
    for (char& c : field)
        if (c == '|' || c == ',' || c == '\n' || c == '\r') c = ' ';
    return field;
}

// A hand as md| gives it: each suit's letter, then its ranks, spades first.
std::string linHand(const Deal& deal, Seat seat) {
    const std::string text = handString(deal, seat);  // "AT986.8.A8432.Q7"
    std::string hand;
    size_t start = 0;
    for (const char suit : {'S', 'H', 'D', 'C'}) {
        const size_t dot = text.find('.', start);
        hand += suit + text.substr(start, dot - start);
        start = dot + 1;
    }
    return hand;
}

// A call as mb| writes it: "p", "d", "r", "1H", "3N", with its alert mark.
std::string linCall(const std::string& call) {
    const bool alerted = call.back() == '!';
    const std::string_view bare = std::string_view(call).substr(0, call.size() - (alerted ? 1 : 0));
    std::string text = bare == "Pass" ? "p" : bare == "X" ? "d" : bare == "XX" ? "r" : std::string(bare.substr(0, 2));
    return text + (alerted ? "!" : "");
}

}  // namespace

std::string pbnBoardText(const BatchRecord& board) {
    const RecordedPlay& play = board.play;
    const auto tag = [](const char* name, const std::string& value) { return tagLine(name, pbnValue(value)) + '\n'; };
    const auto known = [](const std::string& value) { return value.empty() ? std::string("?") : value; };
    const std::vector<std::string> auction = keptAuction(board);
    std::string text = tag("Event", known(board.details.event)) + tag("Site", "?") + tag("Date", "????.??.??") +
                       tag("Board", std::to_string(board.board));
    for (const Seat seat : {3, 0, 1, 2}) text += tag(fullSeatName(seat), known(board.details.players[seat]));
    text += tag("Dealer", std::string(1, seatChar(board.conditions.dealer))) +
            tag("Vulnerable", vulnerabilityName(board.conditions)) + tag("Deal", dealString(board.deal));
    const bool passedOut = !play.hasContract && !auction.empty();
    text += tag("Declarer", play.hasContract ? std::string(1, seatChar(play.declarer)) : passedOut ? "" : "?");
    text += tag("Contract", play.hasContract ? bidText(play.level, play.trumps) + std::string(play.doubled, 'X')
                            : passedOut      ? "Pass"
                                             : "?");
    text += tag("Result", resultValue(board));
    if (!auction.empty()) {
        text += tag("Auction", std::string(1, seatChar(board.conditions.dealer)));
        for (size_t i = 0; i < auction.size(); ++i) text += auction[i] + (i % 4 == 3 || i + 1 == auction.size() ? "\n" : " ");
    }
    if (play.hasContract && (!play.cards.empty() || play.claim)) {
        text += tag("Play", std::string(1, seatChar(nextSeat(play.declarer))));
        for (const std::string& line : playLines(board)) text += line + '\n';
        if (play.cards.size() < kNumCards) text += "*\n";
    }
    return text;
}

std::string linBoardText(const BatchRecord& board) {
    std::string text;
    if (!board.details.event.empty()) text += "vg|" + linField(board.details.event) + "|";
    const std::array<std::string, 4>& players = board.details.players;
    if (!(players[0] + players[1] + players[2] + players[3]).empty())
        text += "pn|" + linField(players[2]) + ',' + linField(players[3]) + ',' + linField(players[0]) + ',' +
                linField(players[1]) + "|st||";
    // md|'s dealer: 1 South, 2 West, 3 North, 4 East; its hands South, West, North, East.
    text += "md|" + std::to_string(((board.conditions.dealer + 2) & 3) + 1) + linHand(board.deal, 2) + ',' +
            linHand(board.deal, 3) + ',' + linHand(board.deal, 0) + ',' + linHand(board.deal, 1) + "|rh||";
    const auto [northSouth, eastWest] = board.conditions.vulnerable;
    text += "ah|Board " + std::to_string(board.board) + "|sv|" +
            (northSouth ? (eastWest ? "b" : "n") : (eastWest ? "e" : "o")) + "|";
    std::vector<std::string> auction = keptAuction(board);
    if (auction.empty()) auction = shortestAuction(board);
    for (const std::string& call : auction) text += "mb|" + linCall(call) + "|";
    text += "pg||";
    for (size_t i = 0; i < board.play.cards.size(); ++i) {
        text += "pc|" + cardName(board.play.cards[i]) + "|";
        if (i % 4 == 3) text += "pg||";
    }
    if (board.play.claim) text += "mc|" + std::to_string(*board.play.claim) + "|";
    return text + '\n';
}
