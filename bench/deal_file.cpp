/*
 * Reads deal files and the peer's recorded work, and matches the two. A deal's place in the list
 * from readDeals, together with the file's name without its directories, is the key under which
 * findPeerWork looks for a record.
 */
#include "bench/deal_file.h"

#include <filesystem>
#include <fstream>
#include <sstream>

bool parseDealLine(const std::string& line, FileDeal& out) {
    std::istringstream words(line);
    for (auto& hand : out.hands)
        if (!(words >> hand)) return false;
    out.deal = Deal{};
    if (!enterHands(out.hands, out.deal).empty()) return false;
    out.hasExpected = true;
    // Once a cell fails, the rest are not read; the deal itself is still accepted.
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

bool readPeerWork(const std::string& path, PeerWorkByDeal& out) {
    std::ifstream in(path);
    if (!in) return false;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string file;
        size_t index;
        PeerWork work;
        std::string extra;
        // Exactly five fields: a missing, unreadable or sixth one fails the whole read, though
        // earlier records stay in out.
        if (!(words >> file >> index >> work.nodes >> work.milliseconds >> work.north) ||
            words >> extra)
            return false;
        out[{file, index}] = work;
    }
    return true;
}

const PeerWork* findPeerWork(const PeerWorkByDeal& work, const std::string& dealFilePath,
                             size_t index, const std::string& north) {
    const auto found =
        work.find({std::filesystem::path(dealFilePath).filename().string(), index});
    // Points into the caller's map, so it lasts only as long as that entry.
    return found != work.end() && found->second.north == north ? &found->second : nullptr;
}
