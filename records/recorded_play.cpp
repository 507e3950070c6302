/*
 * Reads the card and strain names of a recorded play, and works out the contract an auction ends
 * in. The name readers answer -1 for text they cannot read, which readAuctionContract() uses to
 * tell bids from other calls.
 */
#include "records/recorded_play.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "model/notation.h"

Card readPlayedCard(std::string_view token) {
    if (token.size() == 3 && token.substr(1) == "10") return parseCardToken(std::string{token[0], 'T'});
    return token.size() == 2 ? parseCardToken(std::string(token)) : -1;
}

Strain readStrainName(std::string_view text) {
    const bool noTrumps = text.size() == 2 && std::toupper(static_cast<unsigned char>(text[0])) == 'N' &&
                          std::toupper(static_cast<unsigned char>(text[1])) == 'T';
    if (noTrumps) return kNoTrumps;
    return text.size() == 1 ? letterPosition(text[0], kStrainLetters) : -1;
}

bool readAuctionContract(const std::vector<std::string>& calls, Seat dealer, RecordedPlay& play) {
    // Cleared first, and set again only after the last call is read, so a bad call midway leaves
    // no half-read contract.
    play.hasContract = false;
    play.level = play.doubled = 0;
    std::vector<std::pair<Seat, Strain>> bids;
    int32_t level = 0, doubled = 0;
    Seat seat = dealer;
    for (const std::string& text : calls) {
        const std::string_view call = std::string_view(text).substr(0, text.find('!'));
        const Strain strain = call.size() >= 2 ? readStrainName(call.substr(1)) : -1;
        if (strain >= 0 && call[0] >= '1' && call[0] <= '7') {
            bids.emplace_back(seat, strain);
            level = call[0] - '0';
            // A new bid cancels an earlier double.
            doubled = 0;
        } else if (call == "X" || call == "XX") {
            doubled = static_cast<int32_t>(call.size());
        } else if (call != "Pass") {
            return false;
        }
        seat = nextSeat(seat);
    }
    if (bids.empty()) return true;
    // Named copies, not a structured binding: clang 14 cannot capture a binding in the lambda.
    const Seat lastSeat = bids.back().first;
    const Strain strain = bids.back().second;
    play.hasContract = true;
    play.level = level;
    play.doubled = doubled;
    play.trumps = strain;
    // With North dealing, 1H Pass 4H Pass makes South the last bidder, but North named hearts
    // first for that side and declares. The search cannot fail, as the last bid itself matches.
    play.declarer = std::find_if(bids.begin(), bids.end(), [&](const auto& bid) {
                        return sideOf(bid.first) == sideOf(lastSeat) && bid.second == strain;
                    })->first;
    return true;
}
