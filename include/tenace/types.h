// The values a caller holds: seats, strains, cards, deals, tables, contracts, par results and
// the values of a position; and the errors every call reports with.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tenace/export.h"

namespace tenace {

// Input that makes no deal, card, seat, strain or play; the message says what is wrong, in the
// words the tools use ("bad deal: West holds 12 cards, not 13").
struct TENACE_API InvalidInput : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

// A call whose cancellation token was set before it finished.
struct TENACE_API Cancelled : std::runtime_error {
    Cancelled() : std::runtime_error("cancelled") {}
};

enum class Seat : uint8_t { North, East, South, West };
// The seat's side: 0 for North-South, 1 for East-West, as Game::tricksWon counts tricks.
constexpr int sideOf(Seat seat) { return static_cast<int>(seat) & 1; }
enum class Suit : uint8_t { Clubs, Diamonds, Hearts, Spades };
enum class Strain : uint8_t { Clubs, Diamonds, Hearts, Spades, NoTrumps };
enum class Vulnerability : uint8_t { None, NorthSouth, EastWest, Both };

inline constexpr std::array<Seat, 4> kSeats = {Seat::North, Seat::East, Seat::South, Seat::West};
inline constexpr std::array<Strain, 5> kStrains = {Strain::Clubs, Strain::Diamonds, Strain::Hearts,
                                                   Strain::Spades, Strain::NoTrumps};

// "N", "E", "S", "W"; "C", "D", "H", "S", "NT"; "None", "NS", "EW", "All".
TENACE_API std::string toString(Seat seat);
TENACE_API std::string toString(Strain strain);
TENACE_API std::string toString(Vulnerability vulnerability);
// The same names in either case, and the words: a seat's name ("north"), a suit's name or
// symbol ("Spades", "\u2660"), "N", "notrump" or "no trumps" for no trumps, "Both" for All;
// anything else throws InvalidInput.
TENACE_API Seat parseSeat(std::string_view text);
TENACE_API Strain parseStrain(std::string_view text);
TENACE_API Vulnerability parseVulnerability(std::string_view text);

// A card: its suit and its rank, 2 to 14 (the ace).
class TENACE_API Card {
  public:
    Card(Suit suit, int rank);
    // Suit letter then rank letter, in either case: "SA", "hT", "c2"; anything else throws
    // InvalidInput.
    static Card parse(std::string_view text);

    Suit suit() const { return static_cast<Suit>(index_ & 3); }
    int rank() const { return index_ / 4 + 2; }
    // 0 (the two of clubs) to 51 (the ace of spades), by rank, then suit: the order of play's
    // reports.
    int index() const { return index_; }
    static Card fromIndex(int index);
    std::string toString() const;  // "SA"

    friend bool operator==(Card, Card) = default;
    friend auto operator<=>(Card a, Card b) { return a.index_ <=> b.index_; }

  private:
    explicit Card(int index) : index_(static_cast<uint8_t>(index)) {}
    uint8_t index_;
};

// All four hands of a deal: 13 cards each, or, for an ending, the same number each, 1 to 13;
// and for an ending, the seat on lead when it is not the declarer's left-hand opponent.
class TENACE_API Deal {
  public:
    // A PBN deal string: "N:" (or "E:", "S:", "W:", the seat of the first hand), then four
    // hands clockwise, separated by blanks, each spades.hearts.diamonds.clubs in rank letters.
    // One hand of a deal of 13 cards a hand may be left out, as "-" or by giving only three
    // (the fourth is the one before the first seat); it holds the 13 cards the others lack.
    // The string may come as PBN's tag, [Deal "N:..."]. tenace-batch reads deals alike. A string that is no deal (hands of unequal sizes, of more
    // than 13 cards or none, a card twice) throws InvalidInput ("bad deal: ...").
    static Deal parse(std::string_view text);
    // The four hands, one of which may be "-", as parse reads them.
    static Deal fromHands(std::string_view north, std::string_view east, std::string_view south,
                          std::string_view west);

    // Who holds each card, by Card::index: a seat, or none for a card an ending leaves out.
    using Holders = std::array<std::optional<Seat>, 52>;
    // The deal of the hands `holders` gives, with `leader` on lead as withLeader puts it: the
    // way in for a program that holds its deals as cards rather than text. Hands that make no
    // deal (of unequal sizes, of more than 13 cards or of none) throw InvalidInput as parse
    // words it ("bad deal: North holds 2 cards, East 1: every hand holds as many cards").
    static Deal fromHolders(const Holders& holders, std::optional<Seat> leader = std::nullopt);
    // The holder of every card, as fromHolders takes them.
    Holders holders() const;

    // The same hands with `leader` on lead at the first trick (none: the declarer's left-hand
    // opponent, as in a deal of 13 cards a hand). Games, positions and reviews of the deal
    // start with the leader's card, whoever the declarer; tables give every leader's tricks and
    // ignore it.
    Deal withLeader(std::optional<Seat> leader) const;
    std::optional<Seat> leader() const { return leader_; }
    // The seat on lead at the first trick when `declarer` declares.
    Seat leaderFor(Seat declarer) const;

    // The tricks the deal plays: the cards each hand holds, 13 unless it is an ending.
    int tricks() const;

    // The deal string from North: "N:KQ76.642.T86.764 T.J95.A952.AKJT5 ...".
    std::string toString() const;
    // The seat's hand as spades.hearts.diamonds.clubs, each suit from its highest card down.
    std::string hand(Seat seat) const;
    // Whether a hand holds the card: every card of a deal of 13 cards a hand, some in an ending.
    bool dealt(Card card) const;
    // The seat holding the card; a card the deal leaves out throws InvalidInput.
    Seat holder(Card card) const;

    friend bool operator==(const Deal&, const Deal&) = default;

  private:
    friend struct DealAccess;
    Deal() = default;
    std::array<uint8_t, 52> holders_{};  // by card index: a seat 0..3, or 4 for none
    std::optional<Seat> leader_;
};

// Declarer's tricks for every seat as declarer in every strain, the seat after the declarer on
// lead. In an ending of n tricks a cell counts the declarer's tricks of the n, so the leader's
// side takes the rest: leaderTricks.
struct TENACE_API Table {
    std::array<int8_t, 20> cells{};  // seat * 5 + strain
    int8_t dealTricks = 13;          // the tricks the deal plays: fewer in an ending

    int tricks(Seat declarer, Strain strain) const {
        return cells[static_cast<int>(declarer) * 5 + static_cast<int>(strain)];
    }
    // The tricks the leader's side takes with `leader` on lead.
    int leaderTricks(Seat leader, Strain strain) const {
        return dealTricks - tricks(static_cast<Seat>((static_cast<int>(leader) + 3) % 4), strain);
    }
    // The rows N, S, E, W as the par report prints them ("N --44-"), with line ends between;
    // an ending's rows give the tricks of each strain, clubs to no trumps ("N 2 3 1 0 2").
    std::string toString() const;

    friend bool operator==(const Table&, const Table&) = default;
};

enum class Doubling : uint8_t { Undoubled, Doubled, Redoubled };

struct TENACE_API Contract {
    int level = 1;  // 1 to 7
    Strain strain = Strain::NoTrumps;
    Doubling doubling = Doubling::Undoubled;

    // The level, the strain (a letter, "NT", a symbol or a word as parseStrain reads it), then
    // "X" or "XX" for a double or redouble, in either case: "4S", "3NT", "3N", "6HXX", "4\u2660x".
    // Anything else throws InvalidInput.
    static Contract parse(std::string_view text);
    std::string toString() const;  // "4S", "3NTX", "6HXX"

    friend bool operator==(const Contract&, const Contract&) = default;
};

// One par contract: the contract (doubled when it goes down: a sacrifice), its declarer and the
// declarer's tricks.
struct TENACE_API ParContract {
    Contract contract;
    Seat declarer = Seat::North;
    int tricks = 0;
    int score = 0;  // the declaring side's: negative for a sacrifice

    // The tricks over the contract (positive), or short of it (negative): "4S+1" is 1.
    int result() const { return tricks - (contract.level + 6); }
    // As the par report writes it, no trumps as N: "4SX-1 E", "3N= S".
    std::string toString() const;

    friend bool operator==(const ParContract&, const ParContract&) = default;
};

// The par result: perfect bidding by both sides, valued by duplicate scoring.
struct TENACE_API Par {
    int score = 0;                       // from North-South's side; 0 when passed out
    // Every par contract as the par report writes them ("4SX-1 E"), in auction order, each by
    // each declarer of its side who makes the par score in it (both, when partners take as
    // many tricks); the line's contract is among them. None when passed out.
    std::vector<std::string> contracts;
    std::string line;  // the par report's line, one contract: "Par: 4SX-1 E. N/S +100"
    // The same contracts as values, contracts[i] being everyContract[i].toString().
    std::vector<ParContract> everyContract;
    // The line's contract; none when passed out.
    std::optional<ParContract> lineContract;

    friend bool operator==(const Par&, const Par&) = default;
};

struct CardValue {
    Card card;
    int tricks;  // the side's tricks from the trick in progress on, after the card

    friend bool operator==(const CardValue&, const CardValue&) = default;
};

// The tricks a side takes, as far as a solve has narrowed them: at least `lower`, at most
// `upper`; settled once the two meet.
struct TrickRange {
    int lower = 0;
    int upper = 13;

    bool settled() const { return lower == upper; }
    friend bool operator==(const TrickRange&, const TrickRange&) = default;
};

struct CardRange {
    Card card;
    TrickRange tricks;  // as CardValue counts them

    friend bool operator==(const CardRange&, const CardRange&) = default;
};

// The values of a position while they are being solved, counted as PositionValues counts them.
struct PositionBounds {
    TrickRange overall;
    std::vector<CardRange> cards;  // every legal card, in card order
};

// The values of a position, counted for the side of the seat to play.
struct PositionValues {
    std::optional<Seat> seat;       // none once every card dealt is played
    int tricks = 0;                 // from the trick in progress on, counted whole
    std::vector<CardValue> cards;   // every legal card, in card order
    std::vector<Card> best;         // the cards worth `tricks`
};

}  // namespace tenace
