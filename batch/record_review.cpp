/*
 * Reviews the recorded play of one deal and renders the outcome as JSON, text or csv. reviewRecord
 * gathers the play, converts it to the library's types and runs the review; the writers only read
 * its result. That result holds the review and the error separately, so a play that breaks off
 * still shows the cards reviewed before the break. Without a contract there is no review: JSON
 * then gets nulls, text a single line and csv no rows.
 */
#include "batch/record_review.h"

#include <cstdio>

#include "records/play_section.h"
#include "batch/review_json.h"
#include "model/notation.h"

namespace {

using tenace::PlayReview;
using tenace::ReviewedCard;

// The side's name in the closing line.
const char* sideName(int side) { return side == 0 ? "N/S" : "E/W"; }

// The declarer's tricks before card `i` of the review.
int valueBefore(const PlayReview& review, size_t i) {
    // Each reviewed card holds the tricks after it, so the value before a card is the one its
    // predecessor left. With a start of 9 and a first card that leaves 8, card 0 has 9 before it
    // and card 1 has 8.
    return i == 0 ? review.start : review.cards[i - 1].declarerTricks;
}

}  // namespace

RecordReview reviewRecord(const BatchRecord& record, uint64_t tableBytes) {
    const RecordedPlay play =
        record.fromPbn ? readPbnPlay(record.game, dealtCards(record.deal)) : record.play;
    RecordReview result;
    // Copied before the contract is looked at, so that an error in reading is reported even when
    // there is nothing to review.
    result.error = play.error;
    result.errorLine = play.errorLine;
    if (!play.hasContract) return result;
    std::vector<tenace::Card> cards;
    for (const Card card : play.cards) cards.push_back(tenace::Card::fromIndex(card));
    const std::optional<tenace::Seat> leader =
        play.leader ? std::optional(static_cast<tenace::Seat>(*play.leader)) : std::nullopt;
    // The claim is passed on only when the play was read without error: it belongs after the last
    // card, and would be judged at the wrong point if cards were lacking. The casts need the
    // records and the library to number strains and seats alike.
    result.review = tenace::reviewUntilRefused(
        libraryDeal(record.deal).withLeader(leader),
        static_cast<tenace::Strain>(play.trumps), static_cast<tenace::Seat>(play.declarer), cards,
        play.error.empty() ? play.claim : std::nullopt, {.tableBytes = tableBytes});
    // A card the play cannot follow comes before any the file could not give.
    if (!result.review->refusal.empty()) {
        result.error = result.review->refusal;
        // The review stops at the card it cannot follow, or after the last card at the claim.
        const size_t stop = result.review->cards.size();
        // If 12 cards were reviewed out of 20, the refused one is at index 12 and its line is
        // reported. If all 20 were reviewed, the refusal concerns the claim. A card without a
        // recorded line gives 0, which stands for unknown.
        result.errorLine = stop < play.cards.size()
                               ? (stop < play.cardLines.size() ? play.cardLines[stop] : 0)
                               : play.claimLine;
    }
    return result;
}

nlohmann::ordered_json recordReviewJson(const RecordReview& review) {
    nlohmann::ordered_json object =
        review.review ? reviewJson<nlohmann::ordered_json>(*review.review)
                      : nlohmann::ordered_json{{"declarer", nullptr},
                                               {"strain", nullptr},
                                               {"start", nullptr},
                                               {"cards", nlohmann::ordered_json::array()}};
    // The key is present only when there is an error, with or without a contract.
    if (!review.error.empty()) object["error"] = review.error;
    return object;
}

std::string reviewText(const RecordReview& result) {
    if (!result.review)
        return "Review: no contract" + (result.error.empty() ? "" : ": " + result.error) + "\n";
    const PlayReview& review = *result.review;
    std::string text = "Review: declarer " + tenace::toString(review.declarer) + " in " +
                       tenace::toString(review.strain) + ", " + std::to_string(review.start) +
                       " tricks with best play from the start\n";
    // Indexed by side as sideName has it: 0 for N/S, 1 for E/W.
    std::string costly[2];
    for (size_t i = 0; i < review.cards.size(); ++i) {
        const ReviewedCard& card = review.cards[i];
        // Four cards make a trick, so the card at index 5 is in trick 2.
        const int trick = static_cast<int>(i / 4) + 1;
        if (i % 4 == 0) {
            char head[16];
            std::snprintf(head, sizeof head, "%2d ", trick);
            text += head;
        }
        char cell[16];
        const std::string mark = card.cost > 0 ? " -" + std::to_string(card.cost) : "";
        // A one-letter seat and a two-character card make the cell nine characters wide: the mark
        // is padded to four, enough for " -13". The filler for missing cards below must keep the
        // same width.
        std::snprintf(cell, sizeof cell, " %s %s%-4s", tenace::toString(card.seat).c_str(),
                      card.card.toString().c_str(), mark.c_str());
        text += cell;
        if (card.cost > 0)
            costly[sideOf(card.seat)] += std::string(costly[sideOf(card.seat)].empty() ? "" : ", ") +
                                         tenace::toString(card.seat) + " " + card.card.toString() + " -" +
                                         std::to_string(card.cost) + " in trick " +
                                         std::to_string(trick);
        // A row closes at the trick's fourth card or at the last card played, whichever comes
        // first.
        if (i % 4 == 3 || i + 1 == review.cards.size()) {
            // Fills up a broken-off trick so that the tricks column stays aligned: after two cards
            // i % 4 is 1 and two blank cells are added.
            for (size_t rest = i % 4; rest < 3; ++rest) text += std::string(9, ' ');
            text += "  " + std::to_string(card.declarerTricks) + "\n";
        }
    }
    if (review.claim)
        text += "Claim: " + std::to_string(review.claim->tricks) + " tricks, " +
                std::to_string(review.claim->declarerTricks) + " with best play\n";
    if (!result.error.empty()) text += "Play not followed further: " + result.error + "\n";
    // The sides are 0 and 1, so `declaring ^ 1` is the defenders' side.
    const int declaring = sideOf(review.declarer);
    text += std::string("Costly cards: ") + sideName(declaring) + " (declarer) " +
            (costly[declaring].empty() ? "none" : costly[declaring]) + "; " +
            sideName(declaring ^ 1) + " (defenders) " +
            (costly[declaring ^ 1].empty() ? "none" : costly[declaring ^ 1]) + "\n";
    return text;
}

std::string reviewCsvHeader() {
    return "board,declarer,strain,trick,seat,card,before,declarer_tricks,cost,claim\n";
}

// A review without cards also gives no rows, even if it has a claim. The error is not part of the
// rows. Without a claim the last column is empty, but its comma stays, so the column count always
// matches the header.
std::string reviewCsvRows(const BatchRecord& record, const RecordReview& result) {
    if (!result.review) return {};
    const PlayReview& review = *result.review;
    const std::string head = std::to_string(record.board) + "," + tenace::toString(review.declarer) +
                             "," + tenace::toString(review.strain) + ",";
    const std::string claim = review.claim ? std::to_string(review.claim->tricks) : "";
    std::string rows;
    for (size_t i = 0; i < review.cards.size(); ++i) {
        const ReviewedCard& card = review.cards[i];
        rows += head + std::to_string(i / 4 + 1) + "," + tenace::toString(card.seat) + "," +
                card.card.toString() + "," + std::to_string(valueBefore(review, i)) + "," +
                std::to_string(card.declarerTricks) + "," + std::to_string(card.cost) + "," +
                claim + "\n";
    }
    return rows;
}
