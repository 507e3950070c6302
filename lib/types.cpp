/*
 * Turns text, ranks and indices into the public seats, strains, vulnerabilities, cards and deals,
 * and writes them back as text. Input that fits nothing ends in an InvalidInput that says what was
 * expected. A deal is first built as the model's global ::Deal, judged, and only then converted
 * through DealAccess; the solver's helpers get it converted back the same way. Public enums and
 * model integers are cast straight into each other, so both must keep the same numbering.
 */
#include <algorithm>
#include <sstream>

#include "analysis/ddtable.h"
#include "lib/internal.h"
#include "model/notation.h"
#include "tenace/tenace.h"

namespace tenace {

namespace {

std::string quoted(std::string_view text) { return '"' + std::string(text) + '"'; }

// Changes ASCII letters only and ignores the locale. The bytes of the UTF-8 suit symbols pass
// through as they are, so those symbols match byte for byte.
constexpr char upper(char letter) {
    return letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

struct Word {
    const char* text;
    int value;
};

// The value of the first word `text` equals, ignoring case; -1 when none.
template <size_t N>
int wordValue(std::string_view text, const std::array<Word, N>& words) {
    for (const Word& word : words)
        if (equalsIgnoringCase(text, word.text)) return word.value;
    return -1;
}

// The names written, then every word read for the same value.
constexpr std::array<const char*, 4> kSeatNames = {"N", "E", "S", "W"};
// Indexed by the enum's integer value, so the order must agree with the values in kStrainWords.
constexpr std::array<const char*, 5> kStrainNames = {"C", "D", "H", "S", "NT"};
constexpr std::array<const char*, 4> kVulnerabilityNames = {"None", "NS", "EW", "All"};
constexpr std::array<Word, 8> kSeatWords = {{{"N", 0}, {"E", 1}, {"S", 2}, {"W", 3},
                                             {"North", 0}, {"East", 1}, {"South", 2}, {"West", 3}}};
// Several spellings share a value: "N", "NT" and "No trump" all read as 4, while only "NT" is ever
// written.
constexpr std::array<Word, 18> kStrainWords = {{
    {"C", 0}, {"D", 1}, {"H", 2}, {"S", 3}, {"NT", 4}, {"N", 4},
    {"Clubs", 0}, {"Diamonds", 1}, {"Hearts", 2}, {"Spades", 3},
    {"Notrump", 4}, {"Notrumps", 4}, {"No trump", 4}, {"No trumps", 4},
    {"\u2663", 0}, {"\u2666", 1}, {"\u2665", 2}, {"\u2660", 3}}};
constexpr std::array<Word, 5> kVulnerabilityWords = {
    {{"None", 0}, {"NS", 1}, {"EW", 2}, {"All", 3}, {"Both", 3}}};

// An empty `why` means the deal was accepted. The throw comes before the conversion, so a partly
// read deal never reaches the caller.
Deal judgedDeal(const std::string& why, const ::Deal& deal) {
    if (!why.empty()) throw InvalidInput("bad deal: " + why);
    return DealAccess::publicDeal(deal);
}

}  // namespace

const char* version() { return TENACE_VERSION; }

std::string toString(Seat seat) { return kSeatNames[static_cast<int>(seat)]; }
std::string toString(Strain strain) { return kStrainNames[static_cast<int>(strain)]; }
std::string toString(Vulnerability vulnerability) {
    return kVulnerabilityNames[static_cast<int>(vulnerability)];
}

// The table's values are the enum's integers, so a match is cast directly; -1 has to be caught
// first because it is no seat.
Seat parseSeat(std::string_view text) {
    const int value = wordValue(text, kSeatWords);
    if (value < 0) throw InvalidInput(quoted(text) + " names no seat: N, E, S or W");
    return static_cast<Seat>(value);
}

Strain parseStrain(std::string_view text) {
    const int value = wordValue(text, kStrainWords);
    if (value < 0) throw InvalidInput(quoted(text) + " names no strain: C, D, H, S or NT");
    return static_cast<Strain>(value);
}

Vulnerability parseVulnerability(std::string_view text) {
    const int value = wordValue(text, kVulnerabilityWords);
    if (value < 0)
        throw InvalidInput(quoted(text) + " names no vulnerability: None, NS, EW or All");
    return static_cast<Vulnerability>(value);
}

// Public ranks run from 2 to 14, the model's from 0 to 12, hence the shift by 2. The ace of spades
// is makeCard(12, 3) = 12 * 4 + 3 = 51.
Card::Card(Suit suit, int rank) : index_(0) {
    if (rank < 2 || rank > 14)
        throw InvalidInput("a card's rank is 2 to 14 (the ace), not " + std::to_string(rank));
    index_ = static_cast<uint8_t>(makeCard(rank - 2, static_cast<::Suit>(suit)));
}

Card Card::fromIndex(int index) {
    if (index < 0 || index >= kNumCards)
        throw InvalidInput("a card's index is 0 to 51, not " + std::to_string(index));
    return Card(index);
}

Card Card::parse(std::string_view text) {
    // The length is tested first, so a ten must be written with its one letter: "ST" has two
    // characters, "S10" has three and is refused.
    const ::Card card = text.size() == 2 ? parseCardToken(std::string(text)) : -1;
    if (card < 0)
        throw InvalidInput(quoted(text) + " is no card: a suit letter then a rank letter, as S5 or hk");
    return Card(card);
}

std::string Card::toString() const { return cardName(index_); }

Deal Deal::parse(std::string_view text) {
    ::Deal deal;
    const std::string why = readDealString(std::string(text), deal, HandSizes::equal);
    return judgedDeal(why, deal);
}

Deal Deal::fromHands(std::string_view north, std::string_view east, std::string_view south,
                     std::string_view west) {
    ::Deal deal;
    const std::string why =
        readHands({std::string(north), std::string(east), std::string(south), std::string(west)},
                  deal, HandSizes::equal);
    return judgedDeal(why, deal);
}

Deal Deal::fromHolders(const Holders& holders, std::optional<Seat> leader) {
    ::Deal deal;
    for (int card = 0; card < kNumCards; ++card)
        deal.holder[card] = holders[card] ? static_cast<::Seat>(*holders[card]) : kNoSeat;
    return judgedDeal(handSizesRefusal(deal, HandSizes::equal), deal).withLeader(leader);
}

Deal::Holders Deal::holders() const {
    Holders result;
    for (int card = 0; card < kNumCards; ++card)
        if (dealt(Card::fromIndex(card))) result[card] = static_cast<Seat>(holders_[card]);
    return result;
}

Deal Deal::withLeader(std::optional<Seat> leader) const {
    // Works on a copy, so the deal it is called on keeps its own leader.
    Deal led = *this;
    led.leader_ = leader;
    return led;
}

Seat Deal::leaderFor(Seat declarer) const {
    // Without a set leader, the seat after declarer leads: for West, (3 + 1) & 3 = 0, North.
    return leader_.value_or(static_cast<Seat>(nextSeat(static_cast<::Seat>(declarer))));
}

int Deal::tricks() const { return dealtTricks(DealAccess::solverDeal(*this)); }

bool Deal::dealt(Card card) const { return holders_[card.index()] != kNoSeat; }

Seat Deal::holder(Card card) const {
    // Refuses before the cast, since kNoSeat is 4 and names no seat.
    if (!dealt(card)) throw InvalidInput(card.toString() + " is in no hand of the ending");
    return static_cast<Seat>(holders_[card.index()]);
}

std::string Deal::toString() const { return dealString(DealAccess::solverDeal(*this)); }

std::string Deal::hand(Seat seat) const {
    return handString(DealAccess::solverDeal(*this), static_cast<::Seat>(seat));
}

std::string Table::toString() const {
    if (dealTricks != 13) {
        // An ending's rows hold the counts themselves: no contract is made in one.
        std::string text;
        for (const Seat seat : {Seat::North, Seat::South, Seat::East, Seat::West}) {
            // The newline goes before each row but the first, so the text does not end in one.
            if (!text.empty()) text += '\n';
            text += tenace::toString(seat);
            for (const Strain strain : kStrains) text += ' ' + std::to_string(tricks(seat, strain));
        }
        return text;
    }
    DdTable table;
    // Copied by plain index, so `cells` must keep DdTable's order, seat * 5 + strain: East in
    // hearts is 1 * 5 + 2 = 7.
    for (size_t i = 0; i < table.size(); ++i) table[i] = cells[i];
    std::ostringstream text;
    printDdTable(text, table);
    return text.str();
}

}  // namespace tenace
