#include "model/notation.h"

#include <string_view>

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
