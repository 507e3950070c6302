// The test data read into the public library's types, for the library's tests.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data_files.h"
#include "tenace/tenace.h"

namespace api_support {

using testing_support::dataLines;
using testing_support::words;

struct KnownTable {
    tenace::Deal deal;
    tenace::Table table;
};

// The first `count` deals of a tables file with their tables.
inline std::vector<KnownTable> knownTables(const std::string& file, size_t count) {
    std::vector<KnownTable> known;
    for (const std::string& line : dataLines(file)) {
        if (known.size() == count) break;
        const auto fields = words(line);
        tenace::Table table;
        for (int cell = 0; cell < 20; ++cell) table.cells[cell] = static_cast<int8_t>(std::stoi(fields[4 + cell]));
        known.push_back({tenace::Deal::fromHands(fields[0], fields[1], fields[2], fields[3]), table});
    }
    return known;
}

// A line of positions.txt: the position, and its values as the file gives them.
struct KnownPosition {
    tenace::Deal deal;
    tenace::Strain trumps;
    tenace::Seat declarer;
    std::vector<tenace::Card> played;
    tenace::Seat seat;
    int tricks;
    std::vector<tenace::CardValue> cards;
};

inline KnownPosition knownPosition(const std::string& line) {
    const auto fields = words(line);
    KnownPosition known{tenace::Deal::fromHands(fields[2], fields[3], fields[4], fields[5]),
                        tenace::parseStrain(fields[1]), tenace::parseSeat(fields[0]), {},
                        tenace::Seat::North, 0, {}};
    size_t i = 7;
    for (; fields[i] != "|"; ++i) known.played.push_back(tenace::Card::parse(fields[i]));
    known.seat = tenace::parseSeat(fields[++i]);
    known.tricks = std::stoi(fields[++i]);
    while (++i < fields.size()) {
        const size_t colon = fields[i].find(':');
        known.cards.push_back({tenace::Card::parse(fields[i].substr(0, colon)), std::stoi(fields[i].substr(colon + 1))});
    }
    return known;
}

}  // namespace api_support
