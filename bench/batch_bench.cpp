// Throughput of tenace-batch's run beside the peer library's batch call of full tables, on the
// same deal file and the same numbers of threads; it asserts nothing.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <dds/dll.h>

#include "batch/program.h"
#include "batch/runner.h"
#include "model/cards.h"

namespace {

// A line of a deal file: the hands of North, East, South, West and the file's twenty cells.
struct FileDeal {
    std::string pbn;
    DdTable expected{};
};

std::vector<FileDeal> readDeals(const std::string& path) {
    std::ifstream in(path);
    std::vector<FileDeal> deals;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string hands[4];
        FileDeal deal;
        if (!(words >> hands[0] >> hands[1] >> hands[2] >> hands[3])) continue;
        deal.pbn = "N:" + hands[0] + " " + hands[1] + " " + hands[2] + " " + hands[3];
        for (int32_t& cell : deal.expected) words >> cell;
        deals.push_back(deal);
    }
    return deals;
}

// The process's processor seconds so far, over all its threads.
double processorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) { return time.tv_sec + time.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The peer's tables of all deals, in batches of its largest size; returns the wrong cells.
int solveWithPeer(const std::vector<FileDeal>& deals) {
    int wrong = 0;
    auto batch = std::make_unique<ddTableDealsPBN>();
    auto results = std::make_unique<ddTablesRes>();
    auto par = std::make_unique<allParResults>();
    int filter[DDS_STRAINS] = {0, 0, 0, 0, 0};
    for (size_t first = 0; first < deals.size(); first += MAXNOOFTABLES) {
        const size_t count = std::min<size_t>(MAXNOOFTABLES, deals.size() - first);
        batch->noOfTables = static_cast<int>(count);
        for (size_t i = 0; i < count; ++i)
            std::snprintf(batch->deals[i].cards, sizeof batch->deals[i].cards, "%s",
                          deals[first + i].pbn.c_str());
        if (CalcAllTablesPBN(batch.get(), -1, filter, results.get(), par.get()) !=
            RETURN_NO_FAULT) {
            std::fprintf(stderr, "the peer library failed\n");
            std::exit(1);
        }
        // The peer's strains are S, H, D, C, NT and its hands N, E, S, W.
        for (size_t i = 0; i < count; ++i)
            for (Seat seat = 0; seat < 4; ++seat)
                for (Strain strain = 0; strain < 5; ++strain) {
                    const int peerStrain = strain == kNoTrumps ? 4 : 3 - strain;
                    wrong += results->results[i].resTable[peerStrain][seat] !=
                             deals[first + i].expected[seat * 5 + strain];
                }
    }
    return wrong;
}

// One run of a solver over the file: its wall and processor seconds.
struct RunFigures {
    double wall = 0;
    double cpu = 0;
};

RunFigures runOurs(const std::string& path, int threads, int outputFd) {
    BatchSettings settings;
    settings.format = OutputFormat::csv;
    settings.threads = threads;
    settings.tableBytes = defaultTableBytes(threads);
    settings.outputFd = outputFd;
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = processorSeconds();
    runBatch({path}, settings);
    return {secondsSince(start), processorSeconds() - cpuStart};
}

RunFigures runPeer(const std::vector<FileDeal>& deals, int threads, int& wrong) {
    SetMaxThreads(threads);
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = processorSeconds();
    wrong = solveWithPeer(deals);
    return {secondsSince(start), processorSeconds() - cpuStart};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// A value's median over the rounds, with its smallest and largest.
void printSpread(const char* name, const std::vector<double>& values) {
    std::printf(" %s %5.2f (%4.2f-%4.2f)", name, median(values),
                *std::min_element(values.begin(), values.end()),
                *std::max_element(values.begin(), values.end()));
}

constexpr const char* kUsage = "usage: tenace_batch_bench [--rounds N] FILE THREADS...\n";

}  // namespace

int main(int argc, char** argv) {
    int first = 1;
    int rounds = 1;
    if (argc > 2 && std::string(argv[1]) == "--rounds") {
        rounds = std::atoi(argv[2]);
        first = 3;
    }
    if (argc < first + 2 || rounds < 1) {
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }
    const std::string path = argv[first];
    const std::vector<FileDeal> deals = readDeals(path);
    const int devNull = open("/dev/null", O_WRONLY);
    std::printf("%zu deals of %s\n", deals.size(), path.c_str());
    for (int arg = first + 1; arg < argc; ++arg) {
        const int threads = std::atoi(argv[arg]);
        if (threads < 1) {
            std::fprintf(stderr, "%s", kUsage);
            return 2;
        }
        std::vector<double> ourRates, peerRates, rateRatios, cpuRatios;
        for (int round = 0; round < rounds; ++round) {
            // The two take turns at going first, so that a drift in the machine's other load
            // favours neither.
            int wrong = 0;
            RunFigures ours, peer;
            if (round % 2 == 0) {
                ours = runOurs(path, threads, devNull);
                peer = runPeer(deals, threads, wrong);
            } else {
                peer = runPeer(deals, threads, wrong);
                ours = runOurs(path, threads, devNull);
            }
            // The ratios are above 1 when tenace-batch gets through more deals a second, or a
            // processor second, than the peer; on a machine shared with other work the second
            // depends less on the others' load.
            std::printf("threads %3d  tenace-batch %7.2f s %7.2f deals/s %7.2f cpu s  peer %7.2f s "
                        "%7.2f deals/s %7.2f cpu s  tenace/peer deals/s %5.2f per cpu s %5.2f%s\n",
                        threads, ours.wall, deals.size() / ours.wall, ours.cpu, peer.wall,
                        deals.size() / peer.wall, peer.cpu, peer.wall / ours.wall,
                        peer.cpu / ours.cpu, wrong ? "  peer WRONG" : "");
            std::fflush(stdout);
            ourRates.push_back(deals.size() / ours.wall);
            peerRates.push_back(deals.size() / peer.wall);
            rateRatios.push_back(peer.wall / ours.wall);
            cpuRatios.push_back(peer.cpu / ours.cpu);
        }
        if (rounds > 1) {
            // The ratios of each round's pair, whose two runs saw about the same load.
            std::printf("threads %3d  median of %d rounds (smallest-largest):", threads, rounds);
            printSpread("tenace-batch deals/s", ourRates);
            printSpread(" peer deals/s", peerRates);
            printSpread(" tenace/peer deals/s", rateRatios);
            printSpread(" per cpu s", cpuRatios);
            std::printf("\n");
            std::fflush(stdout);
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident memory of both %.1f MiB\n", usage.ru_maxrss / 1024.0);
    return 0;
}
