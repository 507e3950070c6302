// tenace-batch's review of a record's play: the review itself, and its json, text and csv.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "records/record.h"
#include "tenace/review.h"

// The review of a record; `review` is empty when the record names no contract (a deal line, a
// passed-out deal). `error` says why the play could not be followed to its end (the review's
// refusal) or, short of that, read to its end.
struct RecordReview {
    std::optional<tenace::PlayReview> review;
    std::string error;
    int64_t errorLine = 0;  // the line of the card or claim that `error` is about, when known
};

// Reviews the record's play (LIN's as read, PBN's from its play section) with a table of at
// most `tableBytes`.
RecordReview reviewRecord(const BatchRecord& record, uint64_t tableBytes);

// {"declarer", "strain", "start", "cards", "claim"}, with nulls and no cards under no contract.
nlohmann::ordered_json recordReviewJson(const RecordReview& review);

// One line a trick with its cards in playing order, each costly card marked with the tricks it
// cost ("HK -1"), and the declarer's tricks after the trick; then the claim, and a line naming
// the costly cards by side.
std::string reviewText(const RecordReview& review);

// One row a card: board, declarer, strain, trick, seat, card, before, declarer_tricks, cost,
// claim (the claimed tricks, on every row of a play that ends in a claim).
std::string reviewCsvHeader();
std::string reviewCsvRows(const BatchRecord& record, const RecordReview& review);
