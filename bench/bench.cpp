// Timing and work figures of the solver: per full double-dummy table over a deal file, a fixed
// node-count signature of the search, and the per-card solves of interactive play and leads.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/ddtable.h"
#include "model/notation.h"
#include "solver/driver.h"

namespace {

struct FileDeal {
    Deal deal;
    DdTable expected{};
    bool hasExpected = false;
};

// Hands of North, East, South, West, then optionally the twenty declarer trick counts.
bool parseDealLine(const std::string& line, FileDeal& out) {
    std::istringstream words(line);
    HandTexts hands;
    for (auto& hand : hands)
        if (!(words >> hand)) return false;
    out.deal = Deal{};
    if (!enterHands(hands, out.deal).empty()) return false;
    out.hasExpected = true;
    for (int32_t& cell : out.expected) out.hasExpected = out.hasExpected && (words >> cell);
    return true;
}

std::vector<FileDeal> readDeals(const std::string& path, size_t limit) {
    std::ifstream in(path);
    std::vector<FileDeal> deals;
    for (std::string line; deals.size() < limit && std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        FileDeal deal;
        if (parseDealLine(line, deal)) deals.push_back(deal);
    }
    return deals;
}

double cpuSeconds() {
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec * 1e-9;
}

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

long peakResidentKiB() {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

uint64_t nodesOf(const SearchCounters& work) {
    return work.leaderNodes + work.followerNodes + work.lastTricks;
}

// The value at fraction q of the sorted values (nearest rank).
template <typename T>
T quantile(std::vector<T> values, double q) {
    std::sort(values.begin(), values.end());
    const size_t rank = static_cast<size_t>(q * (values.size() - 1) + 0.5);
    return values[rank];
}

void printSpread(const char* name, const std::vector<double>& values, double scale,
                 const char* unit) {
    std::printf("%-22s median %10.3f  p90 %10.3f  max %10.3f %s\n", name,
                quantile(values, 0.5) * scale, quantile(values, 0.9) * scale,
                *std::max_element(values.begin(), values.end()) * scale, unit);
}

struct ModeRun {
    SearchMode mode;
    const char* name;
};
constexpr ModeRun kModes[] = {{SearchMode::reference, "reference"},
                              {SearchMode::accelerated, "accelerated"}};

// The figures of one mode over the deals, one value per deal.
struct ModeFigures {
    std::vector<double> wall, cpu, leader, follower, last, entries, bytes;
    int wrongCells = 0;
};

// Full tables of the deals in `path` in the chosen modes, each deal's modes side by side.
int runTables(const std::string& path, size_t limit, const std::vector<ModeRun>& modes) {
    const std::vector<FileDeal> deals = readDeals(path, limit);
    if (deals.empty()) {
        std::fprintf(stderr, "no deals read from %s\n", path.c_str());
        return 1;
    }
    std::vector<ModeFigures> figures(modes.size());
    std::printf("deal  mode           wall s    cpu s   leader nodes  follower nodes  peak entries"
                "  peak MiB\n");
    for (size_t i = 0; i < deals.size(); ++i) {
        for (size_t m = 0; m < modes.size(); ++m) {
            ModeFigures& f = figures[m];
            DdSolveStats stats;
            const double wallStart = wallSeconds(), cpuStart = cpuSeconds();
            const DdTable table = solveDdTable(deals[i].deal, &stats, modes[m].mode);
            f.wall.push_back(wallSeconds() - wallStart);
            f.cpu.push_back(cpuSeconds() - cpuStart);
            f.leader.push_back(static_cast<double>(stats.work.leaderNodes));
            f.follower.push_back(static_cast<double>(stats.work.followerNodes));
            f.last.push_back(static_cast<double>(stats.work.lastTricks));
            f.entries.push_back(static_cast<double>(stats.peakEntries));
            f.bytes.push_back(static_cast<double>(stats.peakBytes));
            int wrong = 0;
            if (deals[i].hasExpected)
                for (int cell = 0; cell < 20; ++cell)
                    wrong += table[cell] != deals[i].expected[cell];
            f.wrongCells += wrong;
            std::printf("%4zu  %-11s %9.3f %8.3f %14llu %15llu %13llu %9.1f%s\n", i,
                        modes[m].name, f.wall.back(), f.cpu.back(),
                        static_cast<unsigned long long>(stats.work.leaderNodes),
                        static_cast<unsigned long long>(stats.work.followerNodes),
                        static_cast<unsigned long long>(stats.peakEntries),
                        stats.peakBytes / 1048576.0, wrong ? "  WRONG" : "");
            std::fflush(stdout);
        }
    }
    int wrongCells = 0;
    for (size_t m = 0; m < modes.size(); ++m) {
        const ModeFigures& f = figures[m];
        wrongCells += f.wrongCells;
        std::printf("\n%s: %zu deals, %zu solves, %d wrong cells\n", modes[m].name, deals.size(),
                    20 * deals.size(), f.wrongCells);
        printSpread("wall per table", f.wall, 1000, "ms");
        printSpread("cpu per table", f.cpu, 1000, "ms");
        printSpread("leader nodes", f.leader, 1e-6, "M");
        printSpread("follower nodes", f.follower, 1e-6, "M");
        printSpread("last-trick evaluations", f.last, 1e-6, "M");
        printSpread("peak table entries", f.entries, 1e-6, "M");
        printSpread("peak table bytes", f.bytes, 1.0 / 1048576, "MiB");
    }
    std::printf("peak resident memory   %.1f MiB\n", peakResidentKiB() / 1024.0);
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
        SearchCounters total;
        const double wallStart = wallSeconds();
        for (const char* line : kSignatureDeals) {
            FileDeal deal;
            parseDealLine(line, deal);
            DdSolveStats stats;
            solveDdTable(deal.deal, &stats, mode.mode);
            total += stats.work;
        }
        const double seconds = wallSeconds() - wallStart;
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
        TranspositionTable table(mode.mode);
        TrickBounds bounds{};
        bounds.overall = {14 - record.numPlayed / 4, 0};
        SearchCounters work;
        const double wallStart = wallSeconds();
        solveBounds(deal, record, table, nullptr, bounds, true, &work);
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
        deal.deal.trumps = kNoTrumps;
        deal.deal.declarer = 2;
        PlayRecord none;
        timePerCardSolve("opening leads", deal.deal, none);
        // West leads its lowest card; North is to play second.
        PlayRecord afterLead;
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

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "tables" && argc > 2) {
        const std::string only = argc > 4 ? argv[4] : "both";
        std::vector<ModeRun> modes;
        for (const ModeRun& mode : kModes)
            if (only == "both" || only == mode.name) modes.push_back(mode);
        if (!modes.empty())
            return runTables(argv[2], argc > 3 ? std::stoul(argv[3]) : SIZE_MAX, modes);
    }
    if (command == "signature") return runSignature();
    if (command == "play") return runPlay();
    std::fprintf(stderr,
                 "usage: tenace_bench tables FILE [LIMIT [MODE]] | signature | play\n"
                 "  tables     full double-dummy tables of the deals in FILE (tables.txt format)\n"
                 "             in MODE: reference, accelerated or both (the default)\n"
                 "  signature  the total node count of the fixed deals' twenty solves\n"
                 "  play       per-card solves of opening leads and after the lead\n");
    return 2;
}
