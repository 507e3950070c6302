/*
 * Solves endings with our solver and with the peer library and compares tricks and leader nodes. A
 * batch draws seeded random positions for each trick count, passes each through solveBoth, prints
 * one row of averages and ratio spreads, and finally lists the positions with the largest ratios
 * in the form the single-ending entry takes. Both entries go through solveBoth, which needs only
 * the deal of its EndingRun set and fills in the rest. The PeerLibrary must already be loaded. A
 * peer failure and a disagreement both give status 1.
 */
#include "bench/endings.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <sstream>
#include <vector>

#include "bench/figures.h"
#include "model/notation.h"
#include "solver/driver.h"

namespace {

constexpr int kFewestTricks = 3;
constexpr int kMostTricks = 9;
constexpr size_t kWorstShown = 3;

// Both solvers on one ending.
struct EndingRun {
    Deal deal;
    int ourTricks = 0, peerTricks = 0;
    uint64_t ourNodes = 0, peerNodes = 0;
    double ratio = 0;  // our leader nodes over the peer's, the peer's counted as at least one
    double ourCpu = 0, peerCpu = 0;  // seconds
};

// Returns the peer's error message, empty on success; after an error the peer's figures and the
// ratio in `run` are not to be used. The table is built afresh for each call, so the nodes of one
// ending never depend on the endings solved before it. Building it lies outside the timed span.
std::string solveBoth(const PeerLibrary& peer, EndingRun& run) {
    // The peer steps down from 7 tricks for North or South on lead, 6 for East or West: ours
    // steps from the same guess.
    const Seat leader = nextSeat(run.deal.declarer);
    TranspositionTable table(SearchMode::accelerated);
    SearchCounters work;
    double start = cpuSeconds();
    const TrickBounds bounds = solveBounds(run.deal, PlayRecord{}, table,
                                           {.work = &work, .guess = 7 - sideOf(leader)});
    run.ourCpu = cpuSeconds() - start;
    run.ourTricks = bounds.overall.lower;
    run.ourNodes = work.leaderNodes;
    start = cpuSeconds();
    if (std::string error = solveEndingWithPeer(peer, run.deal, run.peerTricks, run.peerNodes);
        !error.empty())
        return error;
    run.peerCpu = cpuSeconds() - start;
    // The floor of one keeps the division defined when the peer reports no nodes: 50 of ours
    // against 0 gives a ratio of 50.
    run.ratio = static_cast<double>(run.ourNodes) / std::max<uint64_t>(run.peerNodes, 1);
    return "";
}

// A random ending of `tricks` tricks: that many random cards for each hand, random trumps and
// a random seat on lead.
Deal randomEnding(std::mt19937_64& rng, int tricks) {
    std::array<Card, kNumCards> cards;
    for (Card card = 0; card < kNumCards; ++card) cards[card] = card;
    std::shuffle(cards.begin(), cards.end(), rng);
    Deal deal;
    deal.holder.fill(kNoSeat);
    // Dealing the shuffled cards round the table gives each hand exactly `tricks` cards. With 3
    // tricks, cards[0] to cards[11] are dealt and the other 40 keep kNoSeat, which marks them as
    // out of play.
    for (int i = 0; i < 4 * tricks; ++i) deal.holder[cards[i]] = i % 4;
    deal.trumps = static_cast<Strain>(rng() % 5);
    deal.declarer = static_cast<Seat>(rng() % 4);
    return deal;
}

// Writes the seat on lead, not the declarer, because runEnding takes the leader and works the
// declarer out from it.
void printEndingArguments(const Deal& deal) {
    std::printf("\"%s\" %c %c", dealString(deal).c_str(), strainChar(deal.trumps),
                seatChar(nextSeat(deal.declarer)));
}

}  // namespace

int runEndings(const PeerLibrary& peer, size_t count, uint64_t seed) {
    // One generator runs through all trick counts, so a changed `count` also changes the endings
    // of every trick count after the first. The same seed repeats a run only with the same
    // standard library, as std::shuffle's use of the generator is not standardised.
    std::mt19937_64 rng(seed);
    int disagreements = 0;
    std::printf("tricks  endings  our nodes  peer nodes  total ratio   ratio median     p90"
                "     max  cpu ours/peer\n");
    std::vector<std::vector<EndingRun>> worst;
    for (int tricks = kFewestTricks; tricks <= kMostTricks; ++tricks) {
        std::vector<EndingRun> runs;
        std::vector<double> ratios;
        uint64_t ours = 0, theirs = 0;
        double ourCpu = 0, peerCpu = 0;
        for (size_t i = 0; i < count; ++i) {
            EndingRun run;
            run.deal = randomEnding(rng, tricks);
            if (std::string error = solveBoth(peer, run); !error.empty()) {
                std::fprintf(stderr, "the peer library failed: %s\n", error.c_str());
                return 1;
            }
            ourCpu += run.ourCpu;
            peerCpu += run.peerCpu;
            if (run.ourTricks != run.peerTricks) {
                ++disagreements;
                std::printf("DISAGREE ours %d peer %d: ", run.ourTricks, run.peerTricks);
                printEndingArguments(run.deal);
                std::printf("\n");
            }
            ours += run.ourNodes;
            theirs += run.peerNodes;
            ratios.push_back(run.ratio);
            runs.push_back(run);
        }
        // The total ratio divides summed nodes, so large searches dominate it, while the median
        // and p90 weigh every ending alike. Endings of 100 against 10 and 10 against 10 nodes give
        // a total ratio of 110 / 20 = 5.5 from single ratios of 10 and 1.
        std::printf("%6d %8zu %10.1f %11.1f %12.2f %14.2f %7.2f %7.2f %14.2f\n", tricks, count,
                    static_cast<double>(ours) / count, static_cast<double>(theirs) / count,
                    static_cast<double>(ours) / std::max<uint64_t>(theirs, 1),
                    quantile(ratios, 0.5), quantile(ratios, 0.9),
                    *std::max_element(ratios.begin(), ratios.end()),
                    peerCpu > 0 ? ourCpu / peerCpu : 0.0);
        std::fflush(stdout);
        // Only the leading kWorstShown places need sorting, as the resize drops the rest; the
        // minimum covers a `count` below that.
        std::partial_sort(runs.begin(), runs.begin() + std::min(kWorstShown, runs.size()),
                          runs.end(), [](const EndingRun& a, const EndingRun& b) {
                              return a.ratio > b.ratio;
                          });
        runs.resize(std::min(kWorstShown, runs.size()));
        worst.push_back(runs);
    }
    std::printf("\nthe largest ratios of each count (tenace_bench ending DEAL TRUMPS LEADER"
                " repeats one):\n");
    for (const std::vector<EndingRun>& runs : worst)
        for (const EndingRun& run : runs) {
            std::printf("  ours %7llu  peer %6llu  ratio %7.2f  ",
                        static_cast<unsigned long long>(run.ourNodes),
                        static_cast<unsigned long long>(run.peerNodes), run.ratio);
            printEndingArguments(run.deal);
            std::printf("\n");
        }
    if (disagreements) std::printf("%d endings where the solvers disagree\n", disagreements);
    return disagreements == 0 ? 0 : 1;
}

int runEnding(const PeerLibrary& peer, const std::string& text, const std::string& trumps,
              const std::string& leader) {
    HandTexts hands;
    if (!splitDealString(text, hands).empty() || trumps.size() != 1 || leader.size() != 1)
        return 2;
    EndingRun run;
    run.deal.holder.fill(kNoSeat);
    run.deal.trumps = letterPosition(trumps[0], kStrainLetters);
    const Seat onLead = letterPosition(leader[0], kSeatLetters);
    if (run.deal.trumps < 0 || onLead < 0) return 2;
    // The declarer sits just before the leader, and adding 3 modulo 4 steps back one seat: leader
    // 0 gives declarer 3.
    run.deal.declarer = (onLead + 3) & 3;
    size_t length = 0;
    for (Seat seat = 0; seat < 4; ++seat) {
        const CardList cards = parseHand(hands[seat]);
        if (seat > 0 && cards.size() != length) return 2;
        length = cards.size();
        for (const Card card : cards) {
            // The sign is tested first, so an unreadable card never indexes the holder array. A
            // seat already entered there means that the card was named twice.
            if (card < 0 || run.deal.holder[card] != kNoSeat) return 2;
            run.deal.holder[card] = seat;
        }
    }
    if (length < 2) return 2;
    if (std::string error = solveBoth(peer, run); !error.empty()) {
        std::fprintf(stderr, "the peer library failed: %s\n", error.c_str());
        return 1;
    }
    std::printf("ours: %d tricks, %llu leader nodes\npeer: %d tricks, %llu nodes\n",
                run.ourTricks, static_cast<unsigned long long>(run.ourNodes), run.peerTricks,
                static_cast<unsigned long long>(run.peerNodes));
    return run.ourTricks == run.peerTricks ? 0 : 1;
}
