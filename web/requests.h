// The JSON requests of the web API, read into the solver's types; every refusal says why.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/cards.h"
#include "model/notation.h"

// A position to solve: the deal with its trumps and declarer, and the cards played so far.
struct PositionRequest {
    Deal deal;
    PlayRecord record;
};

// Reads {"deal" or "hands", "trumps", "declarer", "played"}; returns why the body is refused,
// empty when it is accepted. Every card played must be one the seat to play may play then.
std::string readPositionRequest(const std::string& body, PositionRequest& request);

// A play to review: the position's fields, the played cards being the play, and a claim of
// tricks for the declarer in the whole deal where the play ends in one.
struct ReviewRequest {
    PositionRequest position;
    std::optional<int32_t> claim;
};

// Reads the position's fields and "claim"; the claim must be one the position can give.
std::string readReviewRequest(const std::string& body, ReviewRequest& request);

// Reads {"deal" or "hands", "board"} into the deal and its board number (1 when absent);
// returns why the body is refused, empty when it is accepted.
std::string readTableRequest(const std::string& body, Deal& deal);
