/*
 * Converts between text and card holdings in both directions. Reading runs from readDealString,
 * which strips a PBN tag and splits the string by seat, through readHands, which parses the hands
 * and may fill in one, to enterEachHand, which checks the cards and records them in deal.holder;
 * enterHands and handSizesRefusal join at that last step. A refusal travels back as a message, an
 * empty string meaning success, and holder may be partly filled after a refusal. Writing goes the
 * other way, with handText as the common formatter.
 */
#include "model/notation.h"

#include <iomanip>
#include <sstream>
#include <string_view>

#include "model/excerpt.h"

int letterPosition(char letter, const char* table) {
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    // The view stops before the table's terminating null, so a '\0' letter gives -1 and not the
    // position past the last letter.
    const auto position = std::string_view(table).find(letter);
    return position == std::string_view::npos ? -1 : static_cast<int>(position);
}

CardList parseHand(const std::string& text) {
    CardList hand;
    // Suits count down from spades at 3 to clubs at 0, so "AK.Q" gives two cards of suit 3 and one
    // of suit 2. Fewer than three dots are no error here; the remaining suits stay empty.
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
    // The strain letters include one for no trumps, which is a valid strain but no suit a card can
    // have.
    if (suit < 0 || suit == kNoTrumps || rank < 0) return -1;
    return makeCard(rank, suit);
}

const char* fullSeatName(Seat seat) {
    constexpr const char* kSeatNames[] = {"North", "East", "South", "West"};
    return kSeatNames[seat];
}

namespace {

// The size every hand must have: 13, unless `sizes` takes an ending and no hand holds 13; then
// the size most hands have (the first such hand's seat names it), so that the odd hand out is
// the one refused.
struct ExpectedSize {
    size_t size = 13;
    // kNoSeat means that the rule is the plain 13; a real seat means that the size was taken from
    // that seat's hand.
    Seat seat = kNoSeat;
};

ExpectedSize expectedSize(const std::array<CardList, 4>& hands, HandSizes sizes) {
    ExpectedSize expected;
    if (sizes == HandSizes::thirteen) return expected;
    int best = 0;
    for (Seat seat = 0; seat < 4; ++seat) {
        if (hands[seat].size() == 13) return {};
        int same = 0;
        for (const CardList& other : hands) same += other.size() == hands[seat].size();
        // The strict comparison keeps the earliest seat on a tie: sizes 4, 4, 3, 3 give 4 with
        // North. An empty hand never sets the size, so that it is the one refused.
        if (same > best && !hands[seat].empty()) {
            best = same;
            expected = {hands[seat].size(), seat};
        }
    }
    return expected;
}

// Gives the seat the cards of `cards`, its hand text `text` read; returns why they are not a
// hand of the expected size or hold a card somebody holds already, empty when they are.
std::string enterHand(Seat seat, const CardList& cards, const std::string& text, Deal& deal,
                      const ExpectedSize& expected) {
    const std::string who = fullSeatName(seat);
    // This comes first because a -1 entry would be counted as a card below and would index holder
    // out of range.
    for (const Card card : cards)
        if (card < 0)
            return who + "'s hand \"" + excerpt(text) +
                   "\" is not spades.hearts.diamonds.clubs in rank letters";
    const std::string holds = who + " holds " + std::to_string(cards.size()) +
                              (cards.size() == 1 ? " card" : " cards");
    if (expected.seat == kNoSeat && cards.size() != 13) return holds + ", not 13";
    // Needed even when the size comes from the hands themselves: four hands of 14 would agree with
    // one another.
    if (cards.size() > 13) return holds + ", more than 13";
    if (cards.empty()) return who + " holds no cards";
    if (cards.size() != expected.size)
        return holds + ", " + fullSeatName(expected.seat) + " " + std::to_string(expected.size) +
               ": every hand holds as many cards";
    for (const Card card : cards) {
        // Each card is recorded as soon as it passes, so this catches a repeat within one hand as
        // well as a card of an earlier seat.
        if (deal.holder[card] != kNoSeat) return cardName(card) + " is held twice";
        deal.holder[card] = seat;
    }
    return {};
}

// Enters the hands of `hands` in seat order, leaving out the seats of `skipped`.
std::string enterEachHand(const std::array<CardList, 4>& cards, const HandTexts& texts,
                          Deal& deal, HandSizes sizes, Seat skipped = kNoSeat) {
    deal.holder.fill(kNoSeat);
    const ExpectedSize expected = expectedSize(cards, sizes);
    // A skipped seat has an empty card list, which enterHand would refuse; its cards stay at
    // kNoSeat.
    for (Seat seat = 0; seat < 4; ++seat)
        if (seat != skipped)
            if (std::string why = enterHand(seat, cards[seat], texts[seat], deal, expected);
                !why.empty())
                return why;
    return {};
}

// The hand text with each "10" read as the ten.
std::string tensAsT(const std::string& text) {
    std::string read;
    for (size_t i = 0; i < text.size(); ++i) {
        // "K103" becomes "KT3". A '1' without a '0' after it is copied unchanged and left for
        // parseHand to judge.
        const bool ten = text[i] == '1' && i + 1 < text.size() && text[i + 1] == '0';
        read += ten ? 'T' : text[i];
        i += ten;
    }
    return read;
}

}  // namespace

std::string enterHands(const HandTexts& hands, Deal& deal, HandSizes sizes) {
    std::array<CardList, 4> cards;
    for (Seat seat = 0; seat < 4; ++seat) cards[seat] = parseHand(hands[seat]);
    return enterEachHand(cards, hands, deal, sizes);
}

// Rebuilds the four card lists from holder and enters them into a scratch deal, so the caller's
// deal is untouched. The hand texts can be empty because they are quoted only for a -1 entry, and
// the lists hold real cards only.
std::string handSizesRefusal(const Deal& deal, HandSizes sizes) {
    std::array<CardList, 4> cards;
    for (Card card = 0; card < kNumCards; ++card)
        if (deal.holder[card] != kNoSeat) cards[deal.holder[card]].push_back(card);
    Deal entered;
    return enterEachHand(cards, HandTexts{}, entered, sizes);
}

std::string readHands(const HandTexts& hands, Deal& deal, HandSizes sizes) {
    std::vector<Seat> missing;
    for (Seat seat = 0; seat < 4; ++seat)
        if (hands[seat] == kMissingHand) missing.push_back(seat);
    if (missing.size() > 1) {
        std::string names;
        // Three missing seats read "North, East and West", two read "North and East".
        for (size_t i = 0; i < missing.size(); ++i)
            names += (i == 0 ? "" : i + 1 == missing.size() ? " and " : ", ") +
                     std::string(fullSeatName(missing[i]));
        return "the deal leaves out the hands of " + names + " (\"-\"); only one can be filled in";
    }
    std::array<CardList, 4> cards;
    for (Seat seat = 0; seat < 4; ++seat)
        if (hands[seat] != kMissingHand) cards[seat] = parseHand(tensAsT(hands[seat]));
    // Only three hands of 13 cards leave one hand, the 13 cards they lack, to fill in; three
    // hands of an ending are refused as such.
    const Seat left = missing.empty() ? kNoSeat : missing[0];
    if (left != kNoSeat && sizes == HandSizes::equal) {
        // The seat after the missing one serves as the reference size. Three equal hands below 13
        // are refused here; unequal ones go on to enterEachHand, whose message names the hand at
        // fault.
        const size_t size = cards[(left + 1) & 3].size();
        bool equal = true;
        for (Seat seat = 0; seat < 4; ++seat) equal &= seat == left || cards[seat].size() == size;
        if (equal && size < 13)
            return std::string(fullSeatName(left)) +
                   "'s hand is left out (\"-\"), which only a deal of 13 cards a hand can fill in";
    }
    // With a hand left out the size rule is always 13, whatever `sizes` says, since the filling
    // below depends on it.
    if (std::string why = enterEachHand(cards, hands, deal,
                                        left == kNoSeat ? sizes : HandSizes::thirteen, left);
        !why.empty())
        return why;
    // Three hands of 13 different cards have been entered by now, so exactly 13 cards are still at
    // kNoSeat. Filling in before the checks would hide a short hand.
    if (left != kNoSeat)
        for (Seat& holder : deal.holder)
            if (holder == kNoSeat) holder = left;
    return {};
}

namespace {

// The value of a PBN deal tag, [Deal "N:..."] with blanks anywhere between its parts, or the
// text itself when it is no such tag.
std::string untaggedDeal(const std::string& text) {
    static constexpr std::string_view kBlanks = " \t\r\n";
    const size_t open = text.find_first_not_of(kBlanks);
    const size_t close = text.find_last_not_of(kBlanks);
    // A lone bracket fails one of the two tests, so `close` lies beyond `open` and the length
    // taken below cannot drop under zero.
    if (open == std::string::npos || text[open] != '[' || text[close] != ']') return text;
    std::istringstream tag(text.substr(open + 1, close - open - 1));
    std::string name;
    tag >> name;
    std::string value;
    // Skipping blanks must reach the end of the tag's content; if anything else follows the value,
    // the whole text is returned and judged as a plain deal string.
    if (name != "Deal" || !(tag >> std::quoted(value)) || !(tag >> std::ws).eof()) return text;
    return value;
}

}  // namespace

std::string readDealString(const std::string& given, Deal& deal, HandSizes sizes) {
    const std::string text = untaggedDeal(given);
    // Skips the two-character seat prefix to count the hands alone. With three, a "-" is appended
    // as the fourth: after "E:" the hands go to East, South and West, and North is filled in.
    std::istringstream words(text.size() > 2 ? text.substr(2) : "");
    int count = 0;
    for (std::string word; words >> word;) ++count;
    HandTexts hands;
    const std::string refusal = splitDealString(count == 3 ? text + " " + kMissingHand : text, hands);
    return refusal.empty() ? readHands(hands, deal, sizes) : refusal;
}

std::string splitDealString(const std::string& text, HandTexts& hands) {
    const Seat first =
        text.size() >= 2 && text[1] == ':' ? letterPosition(text[0], kSeatLetters) : -1;
    if (first < 0) return "a deal string starts with N:, E:, S: or W:";
    std::istringstream words(text.substr(2));
    std::string word;
    int count = 0;
    for (; words >> word; ++count) {
        // Refused before the fifth word is stored, as its index would wrap round to the first
        // seat.
        if (count == 4) return "a deal string holds four hands, not more";
        // Wraps clockwise past West: with "S:" first is 2, so the third hand goes to (2 + 2) & 3 =
        // 0, North.
        hands[(first + count) & 3] = word;
    }
    if (count < 4) return "a deal string holds four hands, this one " + std::to_string(count);
    return {};
}

std::string cardName(Card card) { return {cardSuitChar(card), cardRankChar(card)}; }

// The three dots are written even around empty suits, so a void keeps its place and no cards at
// all give "...".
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
    // The low 52 bits; without this mask ~held would also set the bits above the deck.
    constexpr CardSet kEveryCard = (CardSet{1} << kNumCards) - 1;
    return handText(kEveryCard & ~held);
}

// Passing kNoSeat gives the cards that nobody holds.
std::string handString(const Deal& deal, Seat seat) {
    CardSet cards = 0;
    for (Card card = 0; card < kNumCards; ++card)
        if (deal.holder[card] == seat) cards |= cardBit(card);
    return handText(cards);
}

// Nothing is checked here: a deal with uneven or empty hands is written as it stands.
std::string dealString(const Deal& deal) {
    std::string text = "N:";
    for (Seat seat = 0; seat < 4; ++seat) {
        if (seat > 0) text += ' ';
        text += handString(deal, seat);
    }
    return text;
}
