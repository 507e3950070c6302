#include "model/notation.h"

#include <sstream>
#include <string_view>

#include "model/excerpt.h"

int letterPosition(char letter, const char* table) {
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    const auto position = std::string_view(table).find(letter);
    return position == std::string_view::npos ? -1 : static_cast<int>(position);
}

CardList parseHand(const std::string& text) {
    CardList hand;
    Suit suit = 3;
    for (const char ch : text) {
        if (ch == '.') {
            // A fourth '.' opens no suit; it is kept as -1 so that the hand is refused.
            if (--suit < 0) hand.push_back(-1);
            continue;
        }
        const Rank rank = letterPosition(ch, kRankLetters);
        hand.push_back(rank < 0 || suit < 0 ? -1 : makeCard(rank, suit));
    }
    return hand;
}

Card parseCardToken(const std::string& token) {
    if (token.size() < 2) return -1;
    const Suit suit = letterPosition(token[0], kStrainLetters);
    const Rank rank = letterPosition(token[1], kRankLetters);
    if (suit < 0 || suit == kNoTrumps || rank < 0) return -1;
    return makeCard(rank, suit);
}

const char* fullSeatName(Seat seat) {
    constexpr const char* kSeatNames[] = {"North", "East", "South", "West"};
    return kSeatNames[seat];
}

namespace {

// Gives the seat the cards of `cards`, its hand text `text` read; returns why they are no 13
// cards that nobody holds yet, empty when they are.
std::string enterHand(Seat seat, const CardList& cards, const std::string& text, Deal& deal) {
    const std::string who = fullSeatName(seat);
    for (const Card card : cards)
        if (card < 0)
            return who + "'s hand \"" + excerpt(text) +
                   "\" is not spades.hearts.diamonds.clubs in rank letters";
    if (cards.size() != 13) return who + " holds " + std::to_string(cards.size()) + " cards, not 13";
    for (const Card card : cards) {
        if (deal.holder[card] != kNoSeat) return cardName(card) + " is held twice";
        deal.holder[card] = seat;
    }
    return {};
}

}  // namespace

std::string enterHands(const HandTexts& hands, Deal& deal) {
    deal.holder.fill(kNoSeat);
    for (Seat seat = 0; seat < 4; ++seat)
        if (std::string why = enterHand(seat, parseHand(hands[seat]), hands[seat], deal); !why.empty())
            return why;
    return {};
}

// The hand text with each "10" read as the ten.
std::string tensAsT(const std::string& text) {
    std::string read;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool ten = text[i] == '1' && i + 1 < text.size() && text[i + 1] == '0';
        read += ten ? 'T' : text[i];
        i += ten;
    }
    return read;
}

std::string readHands(const HandTexts& hands, Deal& deal) {
    std::vector<Seat> missing;
    for (Seat seat = 0; seat < 4; ++seat)
        if (hands[seat] == kMissingHand) missing.push_back(seat);
    if (missing.size() > 1) {
        std::string names;
        for (size_t i = 0; i < missing.size(); ++i)
            names += (i == 0 ? "" : i + 1 == missing.size() ? " and " : ", ") +
                     std::string(fullSeatName(missing[i]));
        return "the deal leaves out the hands of " + names + " (\"-\"); only one can be filled in";
    }
    deal.holder.fill(kNoSeat);
    for (Seat seat = 0; seat < 4; ++seat)
        if (hands[seat] != kMissingHand)
            if (std::string why = enterHand(seat, parseHand(tensAsT(hands[seat])), hands[seat], deal);
                !why.empty())
                return why;
    // Three hands of 13 different cards leave 13 for the fourth.
    if (!missing.empty())
        for (Seat& holder : deal.holder)
            if (holder == kNoSeat) holder = missing[0];
    return {};
}

std::string readDealString(const std::string& text, Deal& deal) {
    std::istringstream words(text.size() > 2 ? text.substr(2) : "");
    int count = 0;
    for (std::string word; words >> word;) ++count;
    HandTexts hands;
    const std::string refusal = splitDealString(count == 3 ? text + " " + kMissingHand : text, hands);
    return refusal.empty() ? readHands(hands, deal) : refusal;
}

std::string splitDealString(const std::string& text, HandTexts& hands) {
    const Seat first =
        text.size() >= 2 && text[1] == ':' ? letterPosition(text[0], kSeatLetters) : -1;
    if (first < 0) return "a deal string starts with N:, E:, S: or W:";
    std::istringstream words(text.substr(2));
    std::string word;
    int count = 0;
    for (; words >> word; ++count) {
        if (count == 4) return "a deal string holds four hands, not more";
        hands[(first + count) & 3] = word;
    }
    if (count < 4) return "a deal string holds four hands, this one " + std::to_string(count);
    return {};
}

std::string cardName(Card card) { return {cardSuitChar(card), cardRankChar(card)}; }

std::string handText(CardSet cards) {
    std::string text;
    for (Suit suit = 3; suit >= 0; --suit) {
        for (Rank rank = 12; rank >= 0; --rank)
            if (cards & cardBit(makeCard(rank, suit))) text += rankChar(rank);
        if (suit > 0) text += '.';
    }
    return text;
}

std::string missingHand(CardSet held) {
    constexpr CardSet kEveryCard = (CardSet{1} << kNumCards) - 1;
    return handText(kEveryCard & ~held);
}

std::string handString(const Deal& deal, Seat seat) {
    CardSet cards = 0;
    for (Card card = 0; card < kNumCards; ++card)
        if (deal.holder[card] == seat) cards |= cardBit(card);
    return handText(cards);
}

std::string dealString(const Deal& deal) {
    std::string text = "N:";
    for (Seat seat = 0; seat < 4; ++seat) {
        if (seat > 0) text += ' ';
        text += handString(deal, seat);
    }
    return text;
}
