// The contract and the play of a record as its file gives them, before the review follows them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/cards.h"

struct RecordedPlay {
    bool hasContract = false;  // false for no contract or a passed-out deal
    int32_t level = 0;    // 1 to 7 under a contract
    int32_t doubled = 0;  // 1 doubled, 2 redoubled
    Strain trumps = 0;
    Seat declarer = 0;
    // The seat that leads the first trick of an ending when not the declarer's left-hand
    // opponent, as its [Play] tag names it.
    std::optional<Seat> leader;
    std::vector<Card> cards;       // in order of play
    std::optional<int32_t> claim;  // the declarer's tricks in the whole deal, when claimed
    // Why the contract or the play could not be read (further), naming the trick and the card
    // where there is one; the cards before it stand.
    std::string error;
    // Where the file gives each card, the claim and the error (0: not known, the record's line).
    std::vector<int64_t> cardLines;
    int64_t claimLine = 0;
    int64_t errorLine = 0;
};

// The card a play token names: a suit letter, then a rank letter or 10, either case; -1 when
// it names none.
Card readPlayedCard(std::string_view token);
// The strain a contract or bid names by its letter (C, D, H, S, N or NT, either case); -1
// when it names none.
Strain readStrainName(std::string_view text);

// The contract of an auction from `dealer` on, its calls as BoardDetails writes them ("1H",
// "3NT", "Pass", "X", "XX", each perhaps followed by "!"): the last bid, declared by the first
// of its side to name its strain, doubled or redoubled by the calls after it; no contract when
// no call is a bid. The play's cards and claim are left as they are. False, with the contract
// unset, when a call is none of these.
bool readAuctionContract(const std::vector<std::string>& calls, Seat dealer, RecordedPlay& play);
