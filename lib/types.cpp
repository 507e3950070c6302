#include <algorithm>
#include <sstream>

#include "analysis/ddtable.h"
#include "lib/internal.h"
#include "model/notation.h"
#include "tenace/tenace.h"

namespace tenace {

namespace {

std::string quoted(std::string_view text) { return '"' + std::string(text) + '"'; }

constexpr char upper(char letter) {
    return letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

// The index of the first name `text` equals, ignoring case; -1 when none.
template <size_t N>
int nameIndex(std::string_view text, const std::array<const char*, N>& names) {
    for (size_t i = 0; i < N; ++i)
        if (equalsIgnoringCase(text, names[i])) return static_cast<int>(i);
    return -1;
}

constexpr std::array<const char*, 4> kSeatNames = {"N", "E", "S", "W"};
constexpr std::array<const char*, 6> kStrainNames = {"C", "D", "H", "S", "NT", "N"};
constexpr std::array<const char*, 5> kVulnerabilityNames = {"None", "NS", "EW", "All", "Both"};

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

Seat parseSeat(std::string_view text) {
    const int index = nameIndex(text, kSeatNames);
    if (index < 0) throw InvalidInput(quoted(text) + " names no seat: N, E, S or W");
    return static_cast<Seat>(index);
}

Strain parseStrain(std::string_view text) {
    const int index = nameIndex(text, kStrainNames);
    if (index < 0) throw InvalidInput(quoted(text) + " names no strain: C, D, H, S or NT");
    return static_cast<Strain>(std::min(index, 4));
}

Vulnerability parseVulnerability(std::string_view text) {
    const int index = nameIndex(text, kVulnerabilityNames);
    if (index < 0)
        throw InvalidInput(quoted(text) + " names no vulnerability: None, NS, EW or All");
    return static_cast<Vulnerability>(std::min(index, 3));
}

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
    const ::Card card = text.size() == 2 ? parseCardToken(std::string(text)) : -1;
    if (card < 0)
        throw InvalidInput(quoted(text) + " is no card: a suit letter then a rank letter, as S5 or hk");
    return Card(card);
}

std::string Card::toString() const { return cardName(index_); }

Deal Deal::parse(std::string_view text) {
    ::Deal deal;
    const std::string why = readDealString(std::string(text), deal);
    return judgedDeal(why, deal);
}

Deal Deal::fromHands(std::string_view north, std::string_view east, std::string_view south,
                     std::string_view west) {
    ::Deal deal;
    const std::string why =
        readHands({std::string(north), std::string(east), std::string(south), std::string(west)}, deal);
    return judgedDeal(why, deal);
}

std::string Deal::toString() const { return dealString(DealAccess::solverDeal(*this)); }

std::string Deal::hand(Seat seat) const {
    return handString(DealAccess::solverDeal(*this), static_cast<::Seat>(seat));
}

std::string Table::toString() const {
    DdTable table;
    for (size_t i = 0; i < table.size(); ++i) table[i] = cells[i];
    std::ostringstream text;
    printDdTable(text, table);
    return text.str();
}

}  // namespace tenace
