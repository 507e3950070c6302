// Conditions on dealt hands in the notation dealing programs have long used, e.g.
//   hcp(north) >= 15 && hcp(north) <= 17 && shape(north, any 4333 + any 4432 + any 5332)
// compiled once into a stack program that each deal runs.
//
// Values are 64-bit integers; comparisons and &&, ||, ! give 1 or 0, and any value other than
// 0 counts as true. Arithmetic wraps around; division or remainder by 0 gives 0. Names are
// case-insensitive:
//   hcp(seat[, suit])       high-card points, A 4 K 3 Q 2 J 1
//   spades(seat) .. clubs(seat)   the suit's length
//   controls(seat[, suit])  A 2 K 1
//   losers(seat[, suit])    losing tricks: in each suit, of the top min(length, 3) ranks
//                           (A, K, Q), the ones the hand does not hold
//   hascard(seat, SA)       1 when the seat holds the card (suit and rank in either order)
//   shape(seat, patterns)   1 when the hand's spade-heart-diamond-club lengths fit: patterns
//                           such as 5431 (exact order), x for any length (5xxx), `any` before
//                           a pattern for any order of its suits, joined by + (or) and
//                           - (but not), read from left to right
// Seats are north, east, south, west; suits spades, hearts, diamonds, clubs. Operators, loosest
// first: || (or), && (and), == !=, < <= > >=, + -, * / %, then ! (not) and unary -.
#pragma once

#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/dealer.h"

class DealCondition {
public:
    // Brackets and unary operators nest at most this deep.
    static constexpr int32_t kMaxNesting = 64;

    // The program of `text`, or nothing with `error` naming the column (from 1) and what was
    // expected there: "column 12: expected ')', found 'north'".
    static std::optional<DealCondition> compile(const std::string& text, std::string& error);

    int64_t evaluate(const Hands& hands) const;
    bool holds(const Hands& hands) const { return evaluate(hands) != 0; }

    enum class Op : uint8_t {
        Number, Hcp, SuitHcp, Length, Controls, SuitControls, Losers, SuitLosers, HasCard, Shape,
        Negate, Not, Add, Subtract, Multiply, Divide, Remainder,
        Less, LessEqual, Greater, GreaterEqual, Equal, NotEqual, And, Or,
    };
    // One step: a number pushed, a hand's figure pushed, or an operator on the top values.
    struct Step {
        Op op;
        Seat seat = 0;
        int32_t operand = 0;  // suit, card, or index of the shape set
        int64_t number = 0;
    };
    // The spade-heart-diamond lengths of the shapes a shape() accepts, bit s * 196 + h * 14 + d.
    using ShapeSet = std::bitset<14 * 14 * 14>;

private:
    // The stack the deepest program needs: each nesting level holds at most one pending value
    // per binary precedence level (six) besides its own.
    static constexpr int32_t kMaxStack = (kMaxNesting + 2) * 8;

    std::vector<Step> program_;
    std::vector<ShapeSet> shapes_;

    friend class ConditionParser;
};

// Deals until a deal satisfies the condition, at most `maxTries` deals; nothing, with `error`
// "no deal satisfied the condition in N tries", when none did.
std::optional<Hands> dealSatisfying(Dealer& dealer, const DealCondition& condition,
                                    uint64_t maxTries, std::string& error);
