// Timing and work figures of the solver: per full double-dummy table over a deal file, a fixed
// node-count signature of the search, the per-card solves of interactive play and leads, and
// (when the peer library is installed) the same tables side by side with the peer's.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/ddtable.h"
#include "bench/deal_file.h"
#include "bench/figures.h"
#include "model/notation.h"
#include "solver/driver.h"
#ifdef TENACE_PEER
#include "bench/endings.h"
#include "bench/peer_solver.h"
#endif

namespace {

// The last-trick evaluations count as nodes here, as the signature and play figures need the whole
// work of a search; the ratios to the peer use the leader nodes alone.
uint64_t nodesOf(const SearchCounters& work) {
    return work.leaderNodes + work.followerNodes + work.lastTricks;
}

// The cells of the table that differ from the file's expected table (none when it has none).
int wrongCells(const DdTable& table, const FileDeal& deal) {
    int wrong = 0;
    // A deal without a full expected table gives 0, so it is never shown as wrong and cannot turn
    // the exit status to 1.
    if (deal.hasExpected)
        for (int cell = 0; cell < 20; ++cell) wrong += table[cell] != deal.expected[cell];
    return wrong;
}

// The name is both the label in the printed rows and the MODE operand that runCommand compares
// with, so changing it changes the command line.
struct ModeRun {
    SearchMode mode;
    const char* name;
};
// The reference mode stands first because runSignature goes through this array in order and its
// "nodes" line has to come before the other output.
constexpr ModeRun kModes[] = {{SearchMode::reference, "reference"},
                              {SearchMode::accelerated, "accelerated"}};

// The figures of one mode over the deals, one value per deal.
struct ModeFigures {
    // Raw units are kept here (seconds, counts, bytes); runTables scales them only when it prints
    // the spreads.
    std::vector<double> wall, cpu, leader, follower, last, entries, bytes;
    // This one can be shorter than the other vectors, or empty, since a deal without a recorded
    // peer figure adds nothing to it.
    std::vector<double> peerRatio;  // leader nodes over the peer's nodes, where recorded
    SearchCounters work;            // summed over the deals
    int wrongCells = 0;
};

// In statistics builds: how often the search left a node by each exit, over all deals.
void printExits([[maybe_unused]] const SearchCounters& work) {
#ifdef TENACE_SEARCH_STATISTICS
    std::printf("node exits (per cent of leader nodes for the leader's, of follower nodes for"
                " the follower's):\n");
    for (int i = 0; i < kNodeExits; ++i) {
        // This one exit is measured against the follower nodes, the others against the leader
        // nodes: 50 exits at 200 nodes of their kind print as 25.00 %.
        const bool follower = i == static_cast<int>(NodeExit::followerTakesTrick);
        const double base =
            static_cast<double>(follower ? work.followerNodes : work.leaderNodes);
        // A search that counted no node of the kind has a base of 0, which would make the division
        // meaningless, so its share is printed as 0.
        std::printf("  %-24s %14llu %7.2f %%\n", kNodeExitNames[i],
                    static_cast<unsigned long long>(work.exits[i]),
                    base > 0 ? 100.0 * static_cast<double>(work.exits[i]) / base : 0.0);
    }
#endif
}

// Full tables of the deals in `path` in the chosen modes, each deal's modes side by side, with
// the peer's recorded nodes on the deal where `peerWork` holds them.
int runTables(const std::string& path, size_t limit, const std::vector<ModeRun>& modes,
              const PeerWorkByDeal& peerWork) {
    const std::vector<FileDeal> deals = readDeals(path, limit);
    // A file that cannot be opened also ends up here, because readDeals then returns an empty
    // list. Status 1 rather than 2 keeps main from printing the usage text.
    if (deals.empty()) {
        std::fprintf(stderr, "no deals read from %s\n", path.c_str());
        return 1;
    }
    // Entry m belongs to modes[m] throughout, both while solving and in the summaries.
    std::vector<ModeFigures> figures(modes.size());
    std::printf("deal  mode           wall s    cpu s   leader nodes  follower nodes  peak entries"
                "  peak MiB   peer nodes  ratio\n");
    for (size_t i = 0; i < deals.size(); ++i) {
        // The index counts the deals accepted by readDeals, not the lines of the file: comments,
        // empty lines and lines that do not parse take no number. North's hand goes along so that
        // a record made for another deal at this index is not used.
        const PeerWork* peer = findPeerWork(peerWork, path, i, deals[i].hands[0]);
        for (size_t m = 0; m < modes.size(); ++m) {
            ModeFigures& f = figures[m];
            // Fresh for each solve, so that the figures pushed below belong to this deal and mode
            // alone.
            DdSolveStats stats;
            const double wallStart = wallSeconds(), cpuStart = cpuSeconds();
            const DdTable table = solveDdTable(deals[i].deal, &stats, modes[m].mode);
            f.wall.push_back(wallSeconds() - wallStart);
            f.cpu.push_back(cpuSeconds() - cpuStart);
            f.leader.push_back(static_cast<double>(stats.work.leaderNodes));
            f.follower.push_back(static_cast<double>(stats.work.followerNodes));
            f.last.push_back(static_cast<double>(stats.work.lastTricks));
            // Only printExits reads this sum, so it shows up in statistics builds alone.
            f.work += stats.work;
            f.entries.push_back(static_cast<double>(stats.peakEntries));
            f.bytes.push_back(static_cast<double>(stats.peakBytes));
            const int wrong = wrongCells(table, deals[i]);
            f.wrongCells += wrong;
            std::printf("%4zu  %-11s %9.3f %8.3f %14llu %15llu %13llu %9.1f", i, modes[m].name,
                        f.wall.back(), f.cpu.back(),
                        static_cast<unsigned long long>(stats.work.leaderNodes),
                        static_cast<unsigned long long>(stats.work.followerNodes),
                        static_cast<unsigned long long>(stats.peakEntries),
                        stats.peakBytes / 1048576.0);
            // The ratio sets leader nodes against the peer's nodes: 300 of ours to 200 recorded
            // gives 1.50, and below 1 means that our search visited fewer. A deal without a record
            // gets dashes of the same widths, which keeps the columns aligned.
            if (peer) {
                f.peerRatio.push_back(f.leader.back() / static_cast<double>(peer->nodes));
                std::printf(" %12llu %6.2f", static_cast<unsigned long long>(peer->nodes),
                            f.peerRatio.back());
            } else {
                std::printf(" %12s %6s", "-", "-");
            }
            std::printf("%s\n", wrong ? "  WRONG" : "");
            // Flushed after each row, so that a long run shows its progress even when the output
            // goes to a pipe or a file.
            std::fflush(stdout);
        }
    }
    // From here on this total hides the function of the same name, so the cells have to be
    // compared before this point, as the loop above does.
    int wrongCells = 0;
    for (size_t m = 0; m < modes.size(); ++m) {
        const ModeFigures& f = figures[m];
        wrongCells += f.wrongCells;
        // Each table has twenty cells, each counted as one solve: 10 deals make 200 solves in this
        // mode.
        std::printf("\n%s: %zu deals, %zu solves, %d wrong cells\n", modes[m].name, deals.size(),
                    20 * deals.size(), f.wrongCells);
        // The number after each vector turns the stored unit into the printed one: seconds times
        // 1000 are milliseconds, counts times 1e-6 are millions, and bytes over 1048576 are MiB.
        printSpread("wall per table", f.wall, 1000, "ms");
        printSpread("cpu per table", f.cpu, 1000, "ms");
        printSpread("leader nodes", f.leader, 1e-6, "M");
        printSpread("follower nodes", f.follower, 1e-6, "M");
        printSpread("last-trick evaluations", f.last, 1e-6, "M");
        printSpread("peak table entries", f.entries, 1e-6, "M");
        printSpread("peak table bytes", f.bytes, 1.0 / 1048576, "MiB");
        // Without any recorded deal there is no median to speak of, so the line is left out.
        if (!f.peerRatio.empty()) {
            // The unit text carries the number of deals behind the ratio, which may be below the
            // number solved. The string hides the outer list of deals and has to live until the
            // call below has used its characters.
            const std::string deals = "(" + std::to_string(f.peerRatio.size()) + " deals)";
            printSpread("node ratio to peer", f.peerRatio, 1, deals.c_str());
        }
        printExits(f.work);
    }
    std::printf("peak resident memory   %.1f MiB\n", peakResidentKiB() / 1024.0);
    // One differing cell in any of the chosen modes is enough for status 1, so a script can use
    // the run as a check of the tables too.
    return wrongCells == 0 ? 0 : 1;
}

// Three fast deals of tests/data/tables.txt whose twenty solves make the search's signature.
constexpr const char* kSignatureDeals[] = {
    "762.95.QJ3.AJT72 QJ43.AKJT2.8.K94 T5.643.AKT9.8653 AK98.Q87.76542.Q",
    "QT654.Q8.752.T92 97.AKT6542.K.AK5 AK.93.AQJT6.Q873 J832.J7.9843.J64",
    "5.A987642.T97.95 96.KQJ3.AK653.86 AJ42.T.J8.QJT743 KQT873.5.Q42.AK2",
};

// The reference mode's node count is the signature, printed first; then both modes' work.
int runSignature() {
    for (const ModeRun& mode : kModes) {
        // Starts from zero for each mode, so the two totals can be compared directly.
        SearchCounters total;
        const double wallStart = wallSeconds();
        for (const char* line : kSignatureDeals) {
            FileDeal deal;
            // The result can be ignored because the lines are constants of this file. They hold
            // four hands and no cells, so hasExpected stays false and the tables are not checked
            // here.
            parseDealLine(line, deal);
            DdSolveStats stats;
            solveDdTable(deal.deal, &stats, mode.mode);
            total += stats.work;
        }
        const double seconds = wallSeconds() - wallStart;
        // Only the node count goes on this line, without the time, which differs from run to run;
        // the indented lines below carry both.
        if (mode.mode == SearchMode::reference)
            std::printf("nodes %llu\n", static_cast<unsigned long long>(nodesOf(total)));
        std::printf("  %-11s %12llu nodes %8.3f s\n", mode.name,
                    static_cast<unsigned long long>(nodesOf(total)), seconds);
    }
    return 0;
}

// One solve with the per-card phase, as interactive play and the lead analysis make it.
void timePerCardSolve(const char* what, const Deal& deal, const PlayRecord& record) {
    for (const ModeRun& mode : kModes) {
        // Each mode gets a table of its own, so the second search finds no entries left by the
        // first. It is built before the clock is read, which keeps its construction out of the
        // time.
        TranspositionTable table(mode.mode);
        SearchCounters work;
        const double wallStart = wallSeconds();
        // The returned bounds serve only for the "best" column, which prints the lower one over
        // all cards; the nodes arrive through the work pointer, so the counters must outlive the
        // call.
        const TrickBounds bounds =
            solveBounds(deal, record, table, {.refineEach = true, .work = &work});
        std::printf("%-16s %-11s %9.3f s  %12llu nodes  %10llu entries  best %d\n", what,
                    mode.name, wallSeconds() - wallStart,
                    static_cast<unsigned long long>(nodesOf(work)),
                    static_cast<unsigned long long>(table.entryCount()), bounds.overall.lower);
    }
}

int runPlay() {
    for (const char* line : kSignatureDeals) {
        FileDeal deal;
        parseDealLine(line, deal);
        // A deal line holds only the hands, so the contract is filled in here, and after the
        // parsing, because parseDealLine resets the whole deal. With seat 2, South, as declarer,
        // seat 3, West, has the opening lead.
        deal.deal.trumps = kNoTrumps;
        deal.deal.declarer = 2;
        // An empty record puts the solve before the first card, with all thirteen tricks still to
        // play.
        PlayRecord none;
        timePerCardSolve("opening leads", deal.deal, none);
        // West leads its lowest card; North is to play second.
        PlayRecord afterLead;
        // The scan goes up through the card numbers and must stop at the first one West holds;
        // without the break all of West's hand would be recorded as played. The holder entries are
        // left alone: the record by itself says that the card has gone.
        for (Card card = 0; card < kNumCards; ++card)
            if (deal.deal.holder[card] == 3) {
                afterLead.played[afterLead.numPlayed++] = card;
                break;
            }
        timePerCardSolve("after the lead", deal.deal, afterLead);
    }
    std::printf("peak resident memory %.1f MiB\n", peakResidentKiB() / 1024.0);
    return 0;
}

#ifdef TENACE_PEER
// The peer's figures on one deal: its twenty single solves, then its own table call.
struct PeerRun {
    // Two separate answers of the peer for the same deal, each with its own time, so that a fault
    // in one way of calling it shows up beside the other.
    PeerSolves solves;
    DdTable table{};
    double solvesCpu = 0, tableCpu = 0;
};

// Returns an empty string on success, else the peer's error. A failure in the single solves skips
// the table call, so the run's figures are complete only when the result is empty.
std::string runPeerOn(const PeerLibrary& peer, const Deal& deal, PeerRun& run) {
    double start = cpuSeconds();
    if (std::string error = solveWithPeerSolves(peer, deal, run.solves); !error.empty())
        return error;
    run.solvesCpu = cpuSeconds() - start;
    // The clock is read again, so the table call's time does not include the twenty solves before
    // it.
    start = cpuSeconds();
    if (std::string error = solveWithPeerTable(peer, deal, run.table); !error.empty())
        return error;
    run.tableCpu = cpuSeconds() - start;
    return "";
}

// Each deal's accelerated table, then the peer's, both on this one thread.
int runPeer(const std::string& path, size_t limit) {
    const std::vector<FileDeal> deals = readDeals(path, limit);
    if (deals.empty()) {
        std::fprintf(stderr, "no deals read from %s\n", path.c_str());
        return 1;
    }
    // Loaded only once there are deals to solve, so a wrong file name is reported even where the
    // library cannot be used.
    PeerLibrary library;
    if (std::string error = loadPeerOnOneThread(library); !error.empty()) {
        std::fprintf(stderr, "cannot use the peer library: %s\n", error.c_str());
        return 1;
    }
    // Each deal that gets through adds one value to every vector, so equal indices mean the same
    // deal.
    std::vector<double> ourNodes, ourCpu, ourBytes, peerNodes, peerCpu, peerTableCpu, nodeRatio,
        cpuRatio;
    int ourWrong = 0, peerWrong = 0, peerTableWrong = 0;
    std::printf("deal    our nodes   our ms   peer nodes  peer ms  table ms  node ratio"
                "  time ratio\n");
    for (size_t i = 0; i < deals.size(); ++i) {
        DdSolveStats stats;
        const double start = cpuSeconds();
        const DdTable table = solveDdTable(deals[i].deal, &stats, SearchMode::accelerated);
        ourCpu.push_back(cpuSeconds() - start);
        ourNodes.push_back(static_cast<double>(stats.work.leaderNodes));
        ourBytes.push_back(static_cast<double>(stats.peakBytes));
        PeerRun peer;
        if (std::string error = runPeerOn(library, deals[i].deal, peer); !error.empty()) {
            std::fprintf(stderr, "deal %zu: the peer library failed: %s\n", i, error.c_str());
            // One failure ends the whole run without the summary; the rows already printed stay,
            // as each was flushed.
            return 1;
        }
        peerNodes.push_back(static_cast<double>(peer.solves.nodes));
        peerCpu.push_back(peer.solvesCpu);
        peerTableCpu.push_back(peer.tableCpu);
        // Both ratios put ours on top, so below 1 is in our favour: 30 ms against the peer's 60 ms
        // gives 0.500. The time is set against the peer's twenty single solves, whose nodes are
        // the ones counted, and not against its table call.
        nodeRatio.push_back(ourNodes.back() / peerNodes.back());
        cpuRatio.push_back(ourCpu.back() / peerCpu.back());
        // All three tables are held against the file's cells and not against each other, so the
        // row can name which solver is off. Without expected cells all three counts are 0.
        const int wrong[] = {wrongCells(table, deals[i]), wrongCells(peer.solves.table, deals[i]),
                             wrongCells(peer.table, deals[i])};
        ourWrong += wrong[0];
        peerWrong += wrong[1];
        peerTableWrong += wrong[2];
        std::printf("%4zu %12llu %8.1f %12llu %8.1f %9.1f %11.3f %11.3f%s%s%s\n", i,
                    static_cast<unsigned long long>(stats.work.leaderNodes),
                    ourCpu.back() * 1000, static_cast<unsigned long long>(peer.solves.nodes),
                    peerCpu.back() * 1000, peerTableCpu.back() * 1000, nodeRatio.back(),
                    cpuRatio.back(), wrong[0] ? "  WRONG ours" : "",
                    wrong[1] ? "  WRONG peer" : "", wrong[2] ? "  WRONG peer table" : "");
        std::fflush(stdout);
    }
    std::printf("\n%zu deals, %zu solves by each solver; wrong cells: ours %d, peer %d,"
                " peer table %d\n",
                deals.size(), 20 * deals.size(), ourWrong, peerWrong, peerTableWrong);
    printSpread("our leader nodes", ourNodes, 1e-6, "M");
    printSpread("peer nodes", peerNodes, 1e-6, "M");
    printSpread("our cpu per table", ourCpu, 1000, "ms");
    printSpread("peer cpu, 20 solves", peerCpu, 1000, "ms");
    printSpread("peer cpu, table call", peerTableCpu, 1000, "ms");
    printSpread("node ratio ours/peer", nodeRatio, 1, "");
    printSpread("time ratio ours/peer", cpuRatio, 1, "");
    printSpread("our peak table bytes", ourBytes, 1.0 / 1048576, "MiB");
    std::printf("peak resident memory   %.1f MiB (both solvers)\n", peakResidentKiB() / 1024.0);
    // The sum is taken before the comparison, so a wrong cell in any of the three tables gives
    // status 1, the peer's included.
    return ourWrong + peerWrong + peerTableWrong == 0 ? 0 : 1;
}
#endif

// Goes to standard output for --help and to standard error for a usage error. The MODE names have
// to agree with kModes, and the defaults of 200 and 1 with those in runCommand.
constexpr const char* kUsage =
    "usage: tenace_bench [--peer-nodes PATH] tables FILE [LIMIT [MODE]]\n"
    "       tenace_bench signature | play | peer FILE [LIMIT]\n"
    "       tenace_bench endings [COUNT [SEED]] | ending DEAL TRUMPS LEADER\n"
    "  tables     full double-dummy tables of the first LIMIT deals in FILE (tables.txt\n"
    "             format) in MODE: reference, accelerated or both (the default), with the\n"
    "             peer library's recorded nodes per deal and our leader nodes' ratio to them\n"
    "  signature  the total node count of the fixed deals' twenty solves\n"
    "  play       per-card solves of opening leads and after the lead\n"
    "  peer       the accelerated tables of FILE side by side with the peer library's, on one\n"
    "             thread (in builds that found libdds-dev)\n"
    "  endings    COUNT (default 200) random endings of each of 3 to 9 tricks at a trick's\n"
    "             lead, from SEED (default 1), solved by both: the spread of the node ratio\n"
    "             ours/peer per count and the worst endings (builds with libdds-dev)\n"
    "  ending     one ending, a deal string of equal hands with trumps (C D H S N) and the\n"
    "             seat on lead (N E S W), solved by both (builds with libdds-dev)\n"
    "options:\n"
    "  --peer-nodes PATH  the peer's recorded nodes per deal (default: the tests'\n"
    "                     peer-nodes.txt)\n"
    "  --help             show this text\n"
    "  --version          show the version\n";

struct Arguments {
    std::vector<std::string> words;  // the command and its operands
    // The default path is a macro set by the build; --peer-nodes replaces it, and the last one
    // given wins.
    std::string peerNodesPath = TENACE_PEER_NODES;
    bool help = false;
    bool version = false;
};

// GNU-style long options anywhere, "--" ending them; false on an unknown one or a missing value.
bool parseArguments(int argc, char** argv, Arguments& out) {
    const std::string peerNodes = "--peer-nodes";
    bool optionsEnded = false;
    // The order of the tests matters. A lone "-" or a word such as "-x" does not start with two
    // dashes and counts as an operand, as does everything after "--". A "--peer-nodes" at the very
    // end has no value to take, matches neither of its two forms and falls through to false. The
    // form with "=" accepts an empty value.
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (optionsEnded || word.size() < 2 || word.compare(0, 2, "--") != 0)
            out.words.push_back(word);
        else if (word == "--")
            optionsEnded = true;
        else if (word == "--help")
            out.help = true;
        else if (word == "--version")
            out.version = true;
        else if (word == peerNodes && i + 1 < argc)
            out.peerNodesPath = argv[++i];
        else if (word.compare(0, peerNodes.size() + 1, peerNodes + "=") == 0)
            out.peerNodesPath = word.substr(peerNodes.size() + 1);
        else
            return false;
    }
    return true;
}

// The whole text must be a number: "12x" stops at the x and fails, as do an empty text, a minus
// sign and a value too large for size_t. Since "12x" still leaves 12 in count, callers must look
// at the result first. Zero passes.
bool parseCount(const std::string& text, size_t& count) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    return error == std::errc{} && end == text.data() + text.size();
}

// The command the words name; 2 for a usage error.
int runCommand(const Arguments& arguments) {
    const std::vector<std::string>& words = arguments.words;
    const std::string command = words.empty() ? "" : words[0];
    // Stands for no limit when the LIMIT operand is left out.
    size_t limit = SIZE_MAX;
    // The FILE and LIMIT operands are checked here for both commands; surplus words are caught by
    // the size tests below, which let them fall through to the final 2.
    if ((command == "tables" || command == "peer") &&
        (words.size() < 2 || (words.size() > 2 && !parseCount(words[2], limit))))
        return 2;
    if (command == "tables" && words.size() <= 4) {
        const std::string only = words.size() > 3 ? words[3] : "both";
        std::vector<ModeRun> modes;
        for (const ModeRun& mode : kModes)
            if (only == "both" || only == mode.name) modes.push_back(mode);
        // Nothing is selected when the MODE operand is neither "both" nor a name in kModes, which
        // makes it a usage error.
        if (modes.empty()) return 2;
        PeerWorkByDeal peerWork;
        // The file must be readable even if it has no record of these deals; a deal missing from
        // it only loses its ratio. This is status 1, as the command itself was well formed.
        if (!readPeerWork(arguments.peerNodesPath, peerWork)) {
            std::fprintf(stderr, "cannot read the peer's nodes from %s\n",
                         arguments.peerNodesPath.c_str());
            return 1;
        }
        return runTables(words[1], limit, modes, peerWork);
    }
    if (command == "peer" && words.size() <= 3) {
#ifdef TENACE_PEER
        endWithPeerLoaded(runPeer(words[1], limit));
#else
        // With status 2, main prints the usage text after this message.
        std::fprintf(stderr, "tenace_bench: built without the peer library (libdds-dev)\n");
        return 2;
#endif
    }
    if ((command == "endings" && words.size() <= 3) || (command == "ending" && words.size() == 4)) {
#ifdef TENACE_PEER
        // The defaults hold for operands left out. The words of "ending" are a deal, trumps and a
        // seat, so they are not parsed as numbers; a count of 0 is refused, a seed of 0 is not.
        size_t count = 200, seed = 1;
        if (command == "endings" && ((words.size() > 1 && !parseCount(words[1], count)) ||
                                     (words.size() > 2 && !parseCount(words[2], seed)) ||
                                     count == 0))
            return 2;
        PeerLibrary library;
        if (std::string error = loadPeerOnOneThread(library); !error.empty()) {
            std::fprintf(stderr, "cannot use the peer library: %s\n", error.c_str());
            return 1;
        }
        // This relies on endWithPeerLoaded ending the process: if it came back, a single ending
        // would run on into the random ones.
        if (command == "ending")
            endWithPeerLoaded(runEnding(library, words[1], words[2], words[3]));
        endWithPeerLoaded(runEndings(library, count, seed));
#else
        std::fprintf(stderr, "tenace_bench: built without the peer library (libdds-dev)\n");
        return 2;
#endif
    }
    // These two take no operands, so "play 3" falls through to the usage error.
    if (command == "signature" && words.size() == 1) return runSignature();
    if (command == "play" && words.size() == 1) return runPlay();
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Arguments arguments;
    // Help and version count only if every word was understood: "--help" beside an unknown option
    // is still a usage error. Given both, help wins.
    const bool parsed = parseArguments(argc, argv, arguments);
    if (parsed && arguments.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (parsed && arguments.version) {
        std::printf("tenace_bench (tenace) %s\n", TENACE_VERSION);
        return 0;
    }
    // Status 2 is kept for usage errors, which is what brings out the usage text; runs that fail
    // or find wrong cells return 1.
    const int status = parsed ? runCommand(arguments) : 2;
    if (status == 2) std::fputs(kUsage, stderr);
    return status;
}
