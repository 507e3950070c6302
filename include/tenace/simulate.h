// Simulations: single-dummy questions answered over many random deals, each solved double
// dummy on every core. How often does a contract make, which of two contracts scores better,
// which opening lead beats a contract most often.
//
// Deal number n of a seed is the first deal satisfying the condition that a dealer seeded from
// (seed, n) deals: a deal depends on its number alone, never on the threads or on the deals
// before it. Runs over separate ranges of numbers therefore merge into exactly the run over
// their union, whatever machine each ran on. Results keep counts only, so that merging is
// exact; the figures are computed from the counts.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tenace/dealer.h"
#include "tenace/export.h"
#include "tenace/score.h"
#include "tenace/solve.h"
#include "tenace/types.h"

namespace tenace {

// A mean over the deals and its standard error (0 with fewer than two deals).
struct Estimate {
    double value = 0;
    double error = 0;
};

// Which deals a simulation solves: numbers start .. start + count - 1 of the seed, each
// satisfying `condition` with the `fixed` cards given first (as Dealer takes them).
struct SimulationDeals {
    uint64_t seed = 0;
    uint64_t start = 0;
    uint64_t count = 1000;
    std::string condition;
    std::array<std::string, 4> fixed;
    uint64_t maxTries = Dealer::kDefaultMaxTries;  // for each deal

    friend bool operator==(const SimulationDeals&, const SimulationDeals&) = default;
};

// Deal number `number` of the seed, condition and fixed cards (start and count are not
// looked at): the deal the simulations solve under that number. Throws InvalidInput for a bad
// condition or bad fixed cards and NoDealFound when maxTries deals miss the condition.
TENACE_API Deal simulationDeal(const SimulationDeals& deals, uint64_t number);

// One solved deal: the declarer's tricks of each pair of a contract simulation (in the order
// of its figures), or the defenders' tricks after each lead of a lead simulation (in the order
// of equalLeads of the leader's hand).
struct SimulatedDeal {
    uint64_t number;
    Deal deal;
    std::vector<int> tricks;
};

// How a simulation runs. `progress` is called after each deal solved (deals solved, count),
// one call at a time; `dealSolved` with every deal of the results, in the order of numbers, one
// call at a time. A callback that throws ends the run and the exception is passed on. Setting
// the token ends the run soon after with the results of the deals solved before the first one
// not finished (`stopped` set): a range that a later run can take up from.
struct SimulationRun {
    int threads = 0;  // 0: one per core
    SolveOptions options;
    Progress progress;
    std::function<void(const SimulatedDeal&)> dealSolved;
};

// How many deals ended with each number of tricks, 0 to 13.
struct TENACE_API TrickCounts {
    std::array<uint64_t, 14> deals{};

    uint64_t total() const;
    Estimate mean() const;
    // The chance of at least `tricks` tricks.
    Estimate atLeast(int tricks) const;

    friend bool operator==(const TrickCounts&, const TrickCounts&) = default;
};

// A contract and its declarer: "4S by S".
struct PlayedContract {
    Contract contract;
    Seat declarer = Seat::South;

    friend bool operator==(const PlayedContract&, const PlayedContract&) = default;
};

struct DeclarerStrain {
    Seat declarer = Seat::South;
    Strain strain = Strain::NoTrumps;

    friend bool operator==(const DeclarerStrain&, const DeclarerStrain&) = default;
};

// One declarer in one strain over the deals: the tricks, the chance of making each level and
// the average score of each level, undoubled.
struct TENACE_API ContractFigures {
    DeclarerStrain pair;
    TrickCounts tricks;  // the declarer's

    Estimate makes(int level) const;
    Estimate averageScore(int level, Vulnerability vulnerability) const;

    friend bool operator==(const ContractFigures&, const ContractFigures&) = default;
};

// Two contracts played at the two tables of a team match (or two pairs' contracts in a pairs
// event), scored from the first contract's declaring side.
struct TENACE_API ContractComparison {
    std::array<PlayedContract, 2> contracts;
    // Deals by the first declarer's tricks (row) and the second's (column).
    std::array<std::array<uint64_t, 14>, 14> deals{};

    // The contract's score (0: the first, 1: the second) for the first contract's side.
    Estimate averageScore(int which, Vulnerability vulnerability) const;
    // The IMPs the first contract gains over the second, a deal.
    Estimate imps(Vulnerability vulnerability) const;
    // The first contract's share of the matchpoints: 1 on a deal it scores more, 1/2 when the
    // scores tie, 0 when it scores less.
    Estimate matchpoints(Vulnerability vulnerability) const;

    friend bool operator==(const ContractComparison&, const ContractComparison&) = default;
};

struct ContractQuestion {
    std::vector<DeclarerStrain> pairs;  // each pair's figures
    std::optional<std::array<PlayedContract, 2>> compare;
    Vulnerability vulnerability = Vulnerability::None;

    friend bool operator==(const ContractQuestion&, const ContractQuestion&) = default;
};

struct TENACE_API ContractResults {
    SimulationDeals deals;
    ContractQuestion question;
    uint64_t solved = 0;   // deals deals.start .. deals.start + solved - 1
    bool stopped = false;  // the token ended the run before every deal was solved
    // The pairs asked, then those of the compared contracts that were not asked.
    std::vector<ContractFigures> figures;
    std::optional<ContractComparison> comparison;

    // Adds the results of a run of the same question whose deals follow on from these (or that
    // these follow on from): the results of the run over both ranges. Runs of another seed,
    // condition or question, or ranges that do not join, throw InvalidInput saying so.
    void merge(const ContractResults& other);

    friend bool operator==(const ContractResults&, const ContractResults&) = default;
};

// The pairs are solved, only the strains and declarers needed, on every core; InvalidInput for
// bad deals or a question without pairs or contracts.
TENACE_API ContractResults simulateContracts(const SimulationDeals& deals,
                                             const ContractQuestion& question,
                                             const SimulationRun& run = {});

// The cards of a hand (spades.hearts.diamonds.clubs, 13 cards or fewer) in groups of equal
// leads: cards of one suit with no card of the suit between them held elsewhere, which always
// take the same tricks. Spades first; each group and the groups of a suit highest first.
TENACE_API std::vector<std::vector<Card>> equalLeads(std::string_view hand);

struct TENACE_API LeadFigures {
    std::vector<Card> cards;  // the equal cards of the lead, highest first
    TrickCounts defence;      // the defenders' tricks after the lead

    // The chance the lead beats the contract.
    Estimate defeats(const Contract& contract) const;
    // The defenders' average score, doubled and redoubled as the contract says.
    Estimate averageScore(const Contract& contract, bool declarerVulnerable) const;

    friend bool operator==(const LeadFigures&, const LeadFigures&) = default;
};

struct LeadQuestion {
    PlayedContract contract;  // the opening leader is the declarer's left-hand opponent
    Vulnerability vulnerability = Vulnerability::None;

    friend bool operator==(const LeadQuestion&, const LeadQuestion&) = default;
};

struct TENACE_API LeadResults {
    SimulationDeals deals;
    LeadQuestion question;
    uint64_t solved = 0;
    bool stopped = false;
    // Every lead, best first: by the defenders' average tricks, then by the chance of beating
    // the contract, then by rank.
    std::vector<LeadFigures> leads;

    // As ContractResults::merge.
    void merge(const LeadResults& other);

    friend bool operator==(const LeadResults&, const LeadResults&) = default;
};

// The leader's hand must be fixed whole in `deals`; the conditions speak of the other hands
// (or of the leader's too). InvalidInput for bad deals or a leader's hand not fixed whole.
TENACE_API LeadResults simulateLeads(const SimulationDeals& deals, const LeadQuestion& question,
                                     const SimulationRun& run = {});

}  // namespace tenace
