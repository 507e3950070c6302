// The benchmark's inputs: deal files in the tests' format (four hands, then optionally the twenty
// declarer trick counts), and the peer library's recorded node counts on their deals.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "model/cards.h"
#include "model/notation.h"

struct FileDeal {
    HandTexts hands;  // as the file writes them, by seat
    Deal deal;
    DdTable expected{};
    bool hasExpected = false;
};

// Hands of North, East, South, West, then optionally the twenty declarer trick counts.
bool parseDealLine(const std::string& line, FileDeal& out);

// The first `limit` deals of the file, skipping comment lines ('#') and lines that hold no deal.
std::vector<FileDeal> readDeals(const std::string& path, size_t limit);

// The peer library's work on one deal of a deal file, as peer-nodes.txt records it.
struct PeerWork {
    std::string north;   // the deal's North hand, to check the match
    uint64_t nodes = 0;  // over the deal's twenty solves, one node per position at a trick's lead
    double milliseconds = 0;
};

// The lines of peer-nodes.txt (FILE INDEX NODES MS NORTH) by file base name and deal index.
using PeerWorkByDeal = std::map<std::pair<std::string, size_t>, PeerWork>;

// Reads peer-nodes.txt; false when the file cannot be opened or a line is malformed.
bool readPeerWork(const std::string& path, PeerWorkByDeal& out);

// The peer's work on deal `index` of the deal file at `dealFilePath` (matched by base name),
// or null when there is none or its North hand is not `north`.
const PeerWork* findPeerWork(const PeerWorkByDeal& work, const std::string& dealFilePath,
                             size_t index, const std::string& north);
