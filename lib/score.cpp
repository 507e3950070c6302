/*
 * Reads and writes contracts and scores them, checking levels and tricks before handing over to
 * the scoring functions.
 */
#include "tenace/score.h"

#include "analysis/scoring.h"

namespace tenace {

namespace {

constexpr int kMaxLevel = 7;

InvalidInput badContract(std::string_view text) {
    return InvalidInput('"' + std::string(text) +
                        "\" is no contract: a level 1 to 7, a strain, then X or XX, as 4S, 3NT or 5DX");
}

}  // namespace

Contract Contract::parse(std::string_view text) {
    if (text.empty() || text[0] < '1' || text[0] > '0' + kMaxLevel) throw badContract(text);
    std::string_view rest = text.substr(1);
    int doubles = 0;
    // Doubles are taken off the end, two at most: 5DX leaves D with one double, 3NTXX leaves NT
    // with two. A third X stays in the text given to parseStrain.
    while (!rest.empty() && (rest.back() == 'X' || rest.back() == 'x') && doubles < 2) {
        rest.remove_suffix(1);
        ++doubles;
    }
    Contract contract{text[0] - '0', Strain::NoTrumps, static_cast<Doubling>(doubles)};
    try {
        // The strain's own error is replaced by one that quotes the whole contract.
        contract.strain = parseStrain(rest);
    } catch (const InvalidInput&) {
        throw badContract(text);
    }
    return contract;
}

std::string Contract::toString() const {
    static constexpr const char* kDoublings[] = {"", "X", "XX"};
    return std::to_string(level) + tenace::toString(strain) + kDoublings[static_cast<int>(doubling)];
}

bool isVulnerable(Vulnerability vulnerability, Seat declarer) {
    const bool northSouth = declarer == Seat::North || declarer == Seat::South;
    return vulnerability == Vulnerability::Both ||
           vulnerability == (northSouth ? Vulnerability::NorthSouth : Vulnerability::EastWest);
}

// The ranges are checked here, so callers can also use this to test a level, with 0 tricks, before
// a long run.
int score(const Contract& contract, int tricks, bool vulnerable) {
    if (contract.level < 1 || contract.level > kMaxLevel)
        throw InvalidInput("a contract's level is 1 to 7, not " + std::to_string(contract.level));
    if (tricks < 0 || tricks > 13)
        throw InvalidInput("a declarer takes 0 to 13 tricks, not " + std::to_string(tricks));
    return duplicateScore(static_cast<::Strain>(contract.strain), contract.level,
                          static_cast<int32_t>(contract.doubling), tricks, vulnerable);
}

int imps(int difference) { return impsOf(difference); }

// Each score is compared with every other: 1 for a win, 0.5 for a tie. Scores 620, 620 and -100
// get 1.5, 1.5 and 0. A lone score gets 0.
std::vector<double> matchpoints(std::span<const int> scores) {
    std::vector<double> points(scores.size(), 0.0);
    for (size_t i = 0; i < scores.size(); ++i)
        for (size_t j = 0; j < scores.size(); ++j)
            if (i != j) points[i] += scores[i] > scores[j] ? 1.0 : scores[i] == scores[j] ? 0.5 : 0.0;
    return points;
}

}  // namespace tenace
