/*
 * Samples deals that fit a condition and fixed cards, solves each one, and turns the tallies into
 * estimates for contracts and opening leads. Both simulations describe per deal which trick counts
 * to solve for, and simulate runs them and passes each deal's counts back to be tallied. Only
 * tallies by number of tricks are kept, so means, scores, IMPs and matchpoints can be worked out
 * afterwards without solving again. Runs over adjoining ranges of deal numbers can be merged, as
 * long as their dealing and question agree.
 */
#include "tenace/simulate.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <span>
#include <thread>

#include "analysis/simulation.h"
#include "lib/internal.h"
#include "model/notation.h"

namespace tenace {

namespace {

// The mean of value(i) over counts[i] deals of each i, and its standard error.
template <typename Value>
Estimate estimateOver(std::span<const uint64_t> counts, Value value) {
    // Two passes over the tallies: the first finds the mean, the second the squared deviations
    // from it. With three deals of value 1 and one of 0, the mean is 0.75, the squares add up to
    // 0.75, and the error is sqrt(0.75 / 3 / 4) = 0.25. Note that value is called for indexes with
    // a count of 0 too, so it must accept each of them.
    uint64_t deals = 0;
    double sum = 0;
    for (size_t i = 0; i < counts.size(); ++i) {
        deals += counts[i];
        sum += static_cast<double>(counts[i]) * value(static_cast<int>(i));
    }
    if (deals == 0) return {};
    const double n = static_cast<double>(deals);
    const double mean = sum / n;
    // One deal has a mean but no spread, and n - 1 would divide by 0.
    if (deals < 2) return {mean, 0};
    double squares = 0;
    for (size_t i = 0; i < counts.size(); ++i) {
        const double deviation = value(static_cast<int>(i)) - mean;
        squares += static_cast<double>(counts[i]) * deviation * deviation;
    }
    return {mean, std::sqrt(squares / (n - 1) / n)};
}

bool sameSide(Seat a, Seat b) { return sideOf(a) == sideOf(b); }

SimulationDealing dealingOf(const SimulationDeals& deals) {
    // Bad fixed cards or a bad condition throw InvalidInput here, before a deal is drawn.
    return {deals.seed, fixedCards(deals.fixed), compileCondition(deals.condition), deals.maxTries};
}

SimulationSettings settingsOf(const SimulationRun& run, uint64_t count) {
    checkTableBytes(run.options.tableBytes);
    if (run.threads < 0)
        throw InvalidInput("the number of threads must be 0 (one per core) or more, not " +
                           std::to_string(run.threads));
    SimulationSettings settings;
    settings.threads = run.threads > 0 ? run.threads
                                       : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    settings.tableBytes = run.options.tableBytes;
    settings.stop = stopFlagOf(run.options.cancel);
    if (run.progress)
        settings.progress = [&run, count](uint64_t done, uint64_t) { run.progress(done, count); };
    return settings;
}

// Runs the deals, hands each on to `add` (and to the run's dealSolved) and records the range.
template <typename Results>
void simulate(Results& results, const SimulationRun& run, const DealSolve& solve,
              const std::function<void(const std::vector<int>&)>& add) {
    // The range and the dealing are read from results, so its deals must be filled in before this
    // is called.
    const SimulationDeals& deals = results.deals;
    SimulationOutcome outcome;
    try {
        outcome = runSimulation(
        dealingOf(deals), deals.start, deals.count, settingsOf(run, deals.count), solve,
        [&](uint64_t number, const Hands& hands, const DealValues& values) {
            const std::vector<int> tricks(values.begin(), values.end());
            add(tricks);
            if (run.dealSolved) run.dealSolved({number, DealAccess::publicDeal(dealOfHands(hands)), tricks});
        });
    } catch (const DealNotFound& missed) {
        // The solver's exception is replaced by the public one with the same text.
        throw NoDealFound(missed.what());
    }
    // A run that stops early is reported through these two fields: solved may then be less than
    // the count asked for.
    results.solved = outcome.solved;
    results.stopped = outcome.stopped;
}

void addCounts(TrickCounts& to, const TrickCounts& from) {
    for (size_t i = 0; i < to.deals.size(); ++i) to.deals[i] += from.deals[i];
}

// Joins the range of `other` to that of `results`, which must hold the same question; the
// counts are the caller's to add.
template <typename Results>
void joinRanges(Results& results, const Results& other) {
    SimulationDeals mine = results.deals, theirs = other.deals;
    // With start and count set to 0 in both copies, the comparison covers just what decides which
    // deal a number stands for.
    mine.start = theirs.start = mine.count = theirs.count = 0;
    if (!(mine == theirs)) throw InvalidInput("the runs differ in their seed, condition, fixed cards or tries");
    if (!(results.question == other.question)) throw InvalidInput("the runs answer different questions");
    // first is the run with the lower start, whichever side of the merge it is on.
    const Results* first = &results;
    const Results* second = &other;
    if (other.deals.start < results.deals.start) std::swap(first, second);
    // The end is counted from the deals solved, not those asked for. A run from 0 that stopped
    // after 60 of 100 joins one that starts at 60.
    const uint64_t end = first->deals.start + first->solved;
    if (second->deals.start != end)
        throw InvalidInput("the runs' deals do not join: one ends before deal " + std::to_string(end) +
                           ", the other starts at deal " + std::to_string(second->deals.start));
    // These are worked out before anything is written, because first or second points at results.
    // Joining 60 solved deals from 0 with a run of 50 from 60 gives start 0 and count 110. Whether
    // the whole was stopped depends on the later run alone, since the earlier one's gap has been
    // filled.
    const uint64_t start = first->deals.start;
    const uint64_t count = first->solved + second->deals.count;
    const bool stopped = second->stopped;
    results.deals.start = start;
    results.deals.count = count;
    results.solved += other.solved;
    results.stopped = stopped;
}

void rankLeads(std::vector<LeadFigures>& leads, const Contract& contract) {
    // Leads are ordered by mean defensive tricks, then by how often they defeat the contract, then
    // by the higher first card, so that equal figures still give a fixed order.
    std::stable_sort(leads.begin(), leads.end(), [&contract](const LeadFigures& a, const LeadFigures& b) {
        const double tricksA = a.defence.mean().value, tricksB = b.defence.mean().value;
        if (tricksA != tricksB) return tricksA > tricksB;
        const double defeatsA = a.defeats(contract).value, defeatsB = b.defeats(contract).value;
        if (defeatsA != defeatsB) return defeatsA > defeatsB;
        return a.cards.front() > b.cards.front();
    });
}

}  // namespace

// Finds a deal again from its number. The range in deals plays no part, only the seed, the fixed
// cards, the condition and the tries.
Deal simulationDeal(const SimulationDeals& deals, uint64_t number) {
    std::string error;
    const std::optional<Hands> hands = ::simulationDeal(dealingOf(deals), number, error);
    if (!hands) throw NoDealFound(error);
    return DealAccess::publicDeal(dealOfHands(*hands));
}

uint64_t TrickCounts::total() const {
    uint64_t total = 0;
    for (const uint64_t count : deals) total += count;
    return total;
}

Estimate TrickCounts::mean() const {
    return estimateOver(deals, [](int tricks) { return static_cast<double>(tricks); });
}

Estimate TrickCounts::atLeast(int tricks) const {
    return estimateOver(deals, [tricks](int taken) { return taken >= tricks ? 1.0 : 0.0; });
}

// A contract needs six tricks more than its level: level 4 makes with 10 or more.
Estimate ContractFigures::makes(int level) const { return tricks.atLeast(level + 6); }

Estimate ContractFigures::averageScore(int level, Vulnerability vulnerability) const {
    const Contract contract{level, pair.strain, Doubling::Undoubled};
    const bool vulnerable = isVulnerable(vulnerability, pair.declarer);
    return estimateOver(tricks.deals, [&](int taken) { return static_cast<double>(score(contract, taken, vulnerable)); });
}

namespace {

// The contract's score for the side of `side`'s declarer.
int scoreFor(const PlayedContract& played, int tricks, Vulnerability vulnerability, Seat side) {
    const int points = score(played.contract, tricks, isVulnerable(vulnerability, played.declarer));
    return sameSide(played.declarer, side) ? points : -points;
}

// An estimate over the 14 × 14 cells of a comparison, of value(first's score, second's).
template <typename Value>
Estimate overComparison(const ContractComparison& comparison, Vulnerability vulnerability, Value value) {
    // The rows lie next to each other, so the table can be read as one run of 196 cells. Cell 149
    // is row 10, column 9: 10 tricks in the first contract and 9 in the second.
    const std::span<const uint64_t> cells(comparison.deals.front().data(), 14 * 14);
    const Seat side = comparison.contracts[0].declarer;
    return estimateOver(cells, [&](int cell) {
        return value(scoreFor(comparison.contracts[0], cell / 14, vulnerability, side),
                     scoreFor(comparison.contracts[1], cell % 14, vulnerability, side));
    });
}

}  // namespace

// Both averages are for the side of the first contract's declarer, the second one's too.
Estimate ContractComparison::averageScore(int which, Vulnerability vulnerability) const {
    return overComparison(*this, vulnerability, [which](int first, int second) {
        return static_cast<double>(which == 0 ? first : second);
    });
}

Estimate ContractComparison::imps(Vulnerability vulnerability) const {
    return overComparison(*this, vulnerability, [](int first, int second) {
        return static_cast<double>(tenace::imps(first - second));
    });
}

Estimate ContractComparison::matchpoints(Vulnerability vulnerability) const {
    return overComparison(*this, vulnerability, [](int first, int second) {
        return first > second ? 1.0 : first == second ? 0.5 : 0.0;
    });
}

void ContractResults::merge(const ContractResults& other) {
    // Refuses runs that do not fit before any tally changes. Equal questions put the same pairs in
    // the same order, so the figures below can be added by index.
    joinRanges(*this, other);
    for (size_t i = 0; i < figures.size(); ++i) addCounts(figures[i].tricks, other.figures[i].tricks);
    if (comparison)
        for (size_t row = 0; row < 14; ++row)
            for (size_t column = 0; column < 14; ++column)
                comparison->deals[row][column] += other.comparison->deals[row][column];
}

ContractResults simulateContracts(const SimulationDeals& deals, const ContractQuestion& question,
                                  const SimulationRun& run) {
    if (question.pairs.empty() && !question.compare)
        throw InvalidInput("a contract simulation needs a declarer and strain or two contracts to compare");
    ContractResults results;
    results.deals = deals;
    results.question = question;
    // The pairs to solve start as those asked for; a compared contract adds its own only if it is
    // not there yet, and compared remembers where each one is. Comparing 4S and 5S by the same
    // seat gives the same index twice, so all the tallies fall on the diagonal.
    std::vector<DeclarerStrain> pairs = question.pairs;
    std::array<size_t, 2> compared{};
    if (question.compare) {
        results.comparison = ContractComparison{*question.compare, {}};
        for (size_t which = 0; which < 2; ++which) {
            const PlayedContract& played = (*question.compare)[which];
            score(played.contract, 0, false);  // refuses a level out of range at once
            const DeclarerStrain pair{played.declarer, played.contract.strain};
            const auto found = std::find(pairs.begin(), pairs.end(), pair);
            compared[which] = static_cast<size_t>(found - pairs.begin());
            if (found == pairs.end()) pairs.push_back(pair);
        }
    }
    // One bit mask of declarers for each strain, so that solveDeclarers gets everything wanted for
    // a deal in one call.
    std::array<uint32_t, 5> declarers{};
    for (const DeclarerStrain& pair : pairs) {
        results.figures.push_back({pair, {}});
        declarers[static_cast<int>(pair.strain)] |= 1u << static_cast<int>(pair.declarer);
    }
    const DealSolve solve = [&pairs, &declarers](const ::Deal& deal, uint64_t tableBytes, const StopFlag& halt) {
        const DeclarerTricks tricks = solveDeclarers(deal, declarers, tableBytes, &halt);
        DealValues values;
        // Values go out in the order of pairs, which is also the order of figures; the tally below
        // relies on it.
        for (const DeclarerStrain& pair : pairs)
            values.push_back(tricks[static_cast<int>(pair.strain)][static_cast<int>(pair.declarer)]);
        return values;
    };
    simulate(results, run, solve, [&](const std::vector<int>& tricks) {
        for (size_t i = 0; i < pairs.size(); ++i) ++results.figures[i].tricks.deals[tricks[i]];
        // The row is the first contract's tricks and the column the second's, as overComparison
        // reads them.
        if (results.comparison) ++results.comparison->deals[tricks[compared[0]]][tricks[compared[1]]];
    });
    return results;
}

std::vector<std::vector<Card>> equalLeads(std::string_view hand) {
    // As a set of bits, the hand loses the order in which it was written.
    CardSet held = 0;
    for (const ::Card card : parseHand(std::string(hand))) {
        if (card < 0) throw InvalidInput("\"" + std::string(hand) + "\" is not spades.hearts.diamonds.clubs in rank letters");
        held |= cardBit(card);
    }
    std::vector<std::vector<Card>> groups;
    for (::Suit suit = 3; suit >= 0; --suit) {
        // Reset for each suit, so a group never runs across two suits. From A, K and J of a suit
        // come two groups, A K and J, because the missing Q breaks the run. Within a group the
        // highest card is first.
        bool touching = false;  // the card above was held too
        for (::Rank rank = 12; rank >= 0; --rank) {
            const ::Card card = makeCard(rank, suit);
            const bool holds = (held & cardBit(card)) != 0;
            if (holds && !touching) groups.emplace_back();
            if (holds) groups.back().push_back(Card::fromIndex(card));
            touching = holds;
        }
    }
    return groups;
}

Estimate LeadFigures::defeats(const Contract& contract) const {
    // The defence needs one trick more than the declarer can spare. Level 4 needs 10 of 13, so 13
    // - 10 + 1 = 4 tricks defeat it, which is 8 - 4.
    return defence.atLeast(8 - contract.level);
}

Estimate LeadFigures::averageScore(const Contract& contract, bool declarerVulnerable) const {
    return estimateOver(defence.deals, [&](int taken) {
        // The tallies count the defenders' tricks, so the declarer has the rest of the 13, and the
        // sign is turned to give the defenders' score.
        return static_cast<double>(-score(contract, 13 - taken, declarerVulnerable));
    });
}

void LeadResults::merge(const LeadResults& other) {
    joinRanges(*this, other);
    for (LeadFigures& lead : leads) {
        // Each run has ranked its leads by its own figures, so the same lead may be at another
        // index and is looked up by its cards.
        const auto theirs = std::find_if(other.leads.begin(), other.leads.end(),
                                         [&lead](const LeadFigures& figures) { return figures.cards == lead.cards; });
        if (theirs == other.leads.end()) throw InvalidInput("the runs' leads differ");
        addCounts(lead.defence, theirs->defence);
    }
    // The added tallies can change the order, so the leads are ranked anew.
    rankLeads(leads, question.contract.contract);
}

LeadResults simulateLeads(const SimulationDeals& deals, const LeadQuestion& question,
                          const SimulationRun& run) {
    const Seat declarer = question.contract.declarer;
    const ::Seat leader = nextSeat(static_cast<::Seat>(declarer));
    score(question.contract.contract, 0, false);  // refuses a level out of range at once
    // The groups of equal leads are made once for the whole run, which holds only if the leader
    // has the same 13 cards in each deal.
    const int fixedCount = std::popcount(fixedCards(deals.fixed)[leader]);
    if (fixedCount != 13)
        throw InvalidInput(std::string("the opening leader's hand (") + fullSeatName(leader) +
                           "'s) must be fixed whole: 13 cards, not " + std::to_string(fixedCount));
    LeadResults results;
    results.deals = deals;
    results.question = question;
    const std::vector<std::vector<Card>> groups = equalLeads(deals.fixed[leader]);
    for (const std::vector<Card>& cards : groups) results.leads.push_back({cards, {}});
    // The deal is taken by value because the declarer and trumps are set on it before solving.
    const DealSolve solve = [&](::Deal deal, uint64_t tableBytes, const StopFlag& halt) {
        deal.declarer = static_cast<::Seat>(declarer);
        deal.trumps = static_cast<::Strain>(question.contract.contract.strain);
        const std::array<int8_t, kNumCards> tricks = solveOpeningLeads(deal, tableBytes, &halt);
        DealValues values;
        // One card speaks for its group: touching cards of one hand take the same number of
        // tricks.
        for (const std::vector<Card>& cards : groups) values.push_back(tricks[cards.front().index()]);
        return values;
    };
    simulate(results, run, solve, [&](const std::vector<int>& tricks) {
        for (size_t i = 0; i < groups.size(); ++i) ++results.leads[i].defence.deals[tricks[i]];
    });
    // Ranked only after the run, because the tally above needs leads and groups to share their
    // indexes.
    rankLeads(results.leads, question.contract.contract);
    return results;
}

}  // namespace tenace
