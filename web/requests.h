// The JSON requests of the web API, read into the library's types (the hand-record export into
// tenace-batch's record); every refusal says why.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "records/record.h"
#include "tenace/solve.h"
#include "tenace/types.h"

// A position to solve: the deal with its trumps and declarer, and the cards played so far.
using PositionRequest = tenace::PositionRequest;

// Reads {"deal" or "hands", "trumps", "declarer", "played"}; returns why the body is refused,
// empty when it is accepted (and `request` is set). Every card played must be one the seat to
// play may play then.
std::string readPositionRequest(const std::string& body, std::optional<PositionRequest>& request);

// A play to review: the position's fields, the played cards being the play, and a claim of
// tricks for the declarer in the whole deal where the play ends in one.
struct ReviewRequest {
    PositionRequest position;
    std::optional<int32_t> claim;
};

// Reads the position's fields and "claim"; the claim must be one the position can give.
std::string readReviewRequest(const std::string& body, std::optional<ReviewRequest>& request);

// A deal's table under a board's dealer and vulnerability.
struct TableRequest {
    tenace::Deal deal;
    int32_t board = 1;
};

// Reads {"deal" or "hands", "board"} (1 when absent); returns why the body is refused, empty
// when it is accepted.
std::string readTableRequest(const std::string& body, std::optional<TableRequest>& request);

// A board to write as a hand-record file.
enum class ExportFormat { pbn, lin };
struct ExportRequest {
    ExportFormat format = ExportFormat::pbn;
    BatchRecord board;  // board, conditions, deal, play (contract, cards, claim), details
};

// Reads {"format": "pbn" or "lin", the deal ("deal" or "hands"), "board" (1 when absent),
// "dealer" and "vulnerable" (the board's by the 16-board cycle when absent), "trumps",
// "declarer", "level" (1 to 7; absent or null for no contract), "doubled" (0, 1 for X, 2 for
// XX), "played", "claim" (as a review's), "auction" (calls from the dealer such as "1H",
// "3NT", "Pass", "X", "XX", "!" after an alerted one), "players" ({"N": name, ...}) and
// "event"}; returns why the body is refused, empty when it is accepted. A play or a claim
// needs a contract.
std::string readExportRequest(const std::string& body, ExportRequest& request);
