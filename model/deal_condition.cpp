/*
 * Compiles a condition such as "hcp(north) >= 15 && hearts(south) > 4" into a flat postfix program
 * and runs it on dealt hands. The text is cut into tokens, and ConditionParser walks them once,
 * appending steps and shape sets to the DealCondition it was given. The first error wins and
 * leaves the caller with a message and no condition. Evaluation replays the steps on a fixed stack
 * of 64-bit integers, where tests yield 1 or 0. Deals can then be drawn until one meets the
 * condition or the tries run out.
 */
#include "model/deal_condition.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>

#include "model/notation.h"

namespace {

// Matching uses `key`, so case does not matter, while error messages quote `text` and point at
// `column`.
struct Token {
    enum Kind { Word, Symbol, End } kind;
    std::string text;  // as written
    std::string key;   // lower-cased, for matching
    int32_t column;    // from 1
};

// Words are runs of letters, digits and '_'; symbols the operators, brackets and ','.
std::vector<Token> tokenize(const std::string& text, std::string& error) {
    // Two-character symbols must come before their one-character prefixes. With "<" first, "<="
    // would be split and its "=" refused as an unexpected character.
    static constexpr const char* kSymbols[] = {"&&", "||", "==", "!=", "<=", ">=", "<", ">",
                                               "!",  "+",  "-",  "*",  "/",  "%",  "(", ")", ","};
    std::vector<Token> tokens;
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const int32_t column = static_cast<int32_t>(i) + 1;
        if (std::isspace(c)) {
            ++i;
        } else if (std::isalnum(c) || c == '_') {
            std::string word, key;
            for (; i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_'); ++i) {
                word += text[i];
                key += static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
            }
            tokens.push_back({Token::Word, word, key, column});
        } else {
            const char* symbol = nullptr;
            for (const char* s : kSymbols)
                if (text.compare(i, std::char_traits<char>::length(s), s) == 0) {
                    symbol = s;
                    break;
                }
            if (symbol == nullptr) {
                error = "column " + std::to_string(column) + ": unexpected character '" +
                        text.substr(i, 1) + "'";
                // The empty list lacks the End token the parser relies on, so the caller must
                // check `error` before parsing.
                return {};
            }
            tokens.push_back({Token::Symbol, symbol, symbol, column});
            i += std::char_traits<char>::length(symbol);
        }
    }
    // The parser steps forward only past tokens that are not End, so with this one last it can
    // peek without a bounds check.
    tokens.push_back({Token::End, "", "", static_cast<int32_t>(text.size()) + 1});
    return tokens;
}

// The order is that of the Seat integers, as a name's index is used directly as the seat.
constexpr const char* kSeatNames[] = {"north", "east", "south", "west"};
constexpr const char* kSuitNames[] = {"clubs", "diamonds", "hearts", "spades"};  // by Suit

int32_t nameIndex(const std::string& word, const char* const* names) {
    for (int32_t i = 0; i < 4; ++i)
        if (word == names[i]) return i;
    return -1;
}

// A card as suit and rank letters in either order ("sa", "as"), 10 for the ten; or -1.
Card cardOfWord(std::string word) {
    // Turns "h10" into "ht" and "10h" into "th", so the two-letter rule below covers tens as well.
    if (const size_t ten = word.find("10"); ten != std::string::npos) word.replace(ten, 2, "t");
    if (word.size() != 2) return -1;
    // Suit letters and rank letters do not overlap, so at most one order fits: "as" fails suit
    // first, then gives 12 * 4 + 3 = 51.
    for (const auto& [suitAt, rankAt] : {std::pair{0, 1}, std::pair{1, 0}}) {
        const Suit suit = letterPosition(word[suitAt], kStrainLetters);
        const Rank rank = letterPosition(word[rankAt], kRankLetters);
        // kStrainLetters also holds N for no trumps, which is no card's suit.
        if (suit >= 0 && suit != kNoTrumps && rank >= 0) return makeCard(rank, suit);
    }
    return -1;
}

// The four cards of a rank are neighbouring bits; the aces are bits 48 to 51.
constexpr CardSet rankMask(Rank rank) { return CardSet{0xF} << (rank * 4); }
constexpr Rank kAce = 12, kKing = 11, kQueen = 10, kJack = 9;

// Works on any card set, so evaluate passes a hand cut down to one suit to get that suit's points.
int64_t hcpOf(CardSet cards) {
    return 4 * std::popcount(cards & rankMask(kAce)) + 3 * std::popcount(cards & rankMask(kKing)) +
           2 * std::popcount(cards & rankMask(kQueen)) + std::popcount(cards & rankMask(kJack));
}

int64_t controlsOf(CardSet cards) {
    return 2 * std::popcount(cards & rankMask(kAce)) + std::popcount(cards & rankMask(kKing));
}

// Looks at no more top ranks than the suit has cards, three at most, and takes one loser off for
// each held. A, Q and a small card leave 3 - 2 = 1; a lone king leaves 1, since only the ace is
// looked for.
int64_t suitLosers(CardSet hand, Suit suit) {
    const int32_t counted = std::min(std::popcount(hand & suitMask(suit)), 3);
    int32_t losers = counted;
    for (int32_t i = 0; i < counted; ++i)
        if (hand & cardBit(makeCard(kAce - i, suit))) --losers;
    return losers;
}

int64_t losersOf(CardSet hand) {
    int64_t losers = 0;
    for (Suit suit = 0; suit < 4; ++suit) losers += suitLosers(hand, suit);
    return losers;
}

// Wrapping arithmetic: the operations on the unsigned values, read back as signed.
int64_t wrap(uint64_t value) { return static_cast<int64_t>(value); }

}  // namespace

// Recursive descent over the tokens, one function per precedence level, emitting the program
// in postfix order; the nesting of brackets and unary operators is capped.
class ConditionParser {
public:
    // Keeps a reference to the condition and writes into it while parsing, so the condition must
    // outlive the parser.
    ConditionParser(std::vector<Token> tokens, DealCondition& condition)
        : tokens_(std::move(tokens)), condition_(condition) {}

    std::string parse() {
        parseOr();
        // One whole expression must use up the text; in "hcp(north) 5" the 5 is left over and
        // reported.
        if (error_.empty() && peek().kind != Token::End)
            fail("an operator or the end");
        // Never true while kMaxStack holds to its bound; kept so that no program can outgrow
        // the evaluation stack.
        if (error_.empty() && maxDepth_ > DealCondition::kMaxStack)
            error_ = "the condition is nested too deeply";
        return error_;
    }

private:
    using Op = DealCondition::Op;

    const Token& peek() const { return tokens_[position_]; }
    bool at(const char* text) const { return peek().kind != Token::End && peek().key == text; }
    bool accept(const char* text) {
        // Refuses everything once an error is set, so the descent unwinds without consuming more
        // tokens.
        if (!error_.empty() || !at(text)) return false;
        ++position_;
        return true;
    }
    void fail(const std::string& expected) {
        // Keeps the first error, because later ones tend to be its consequences.
        if (!error_.empty()) return;
        const Token& token = peek();
        error_ = "column " + std::to_string(token.column) + ": expected " + expected + ", found " +
                 (token.kind == Token::End ? std::string("the end") : "'" + token.text + "'");
    }
    void expect(const char* text) {
        if (!accept(text)) fail(std::string("'") + text + "'");
    }

    // Emits a step; `pops` values leave the stack and one is pushed.
    void emit(DealCondition::Step step, int32_t pops) {
        condition_.program_.push_back(step);
        // Mirrors the stack evaluate will use: an operand adds one, a unary operator changes
        // nothing, a binary one takes one away. For 1 + 2 * 3 the depth runs 1, 2, 3, 2, 1, so
        // maxDepth_ is 3.
        depth_ += 1 - pops;
        maxDepth_ = std::max(maxDepth_, depth_);
    }

    // `next` parses the next tighter level. Each operator is emitted after its right operand and
    // before the next operator is read, which groups to the left: 8 - 3 - 2 becomes 8 3 - 2 -,
    // giving 3.
    template <typename Next>
    void binaryLevel(Next next, std::initializer_list<std::pair<const char*, Op>> operators) {
        next();
        for (;;) {
            const std::pair<const char*, Op>* found = nullptr;
            for (const auto& entry : operators)
                if (at(entry.first)) found = &entry;
            // at() ignores errors, so without the test here the loop would go on past a failed
            // operand.
            if (found == nullptr || !error_.empty()) return;
            ++position_;
            next();
            emit({found->second}, 2);
        }
    }

    // The loosest level, and so the entry point both for the whole text and for the inside of a
    // bracket.
    void parseOr() {
        binaryLevel([this] { parseAnd(); }, {{"||", Op::Or}, {"or", Op::Or}});
    }
    void parseAnd() {
        binaryLevel([this] { parseEquality(); }, {{"&&", Op::And}, {"and", Op::And}});
    }
    void parseEquality() {
        binaryLevel([this] { parseRelation(); }, {{"==", Op::Equal}, {"!=", Op::NotEqual}});
    }
    // Relations chain like any other level: 3 > 2 > 1 is (3 > 2) > 1, that is 1 > 1, which gives
    // 0.
    void parseRelation() {
        binaryLevel([this] { parseSum(); }, {{"<", Op::Less}, {"<=", Op::LessEqual},
                                             {">", Op::Greater}, {">=", Op::GreaterEqual}});
    }
    void parseSum() {
        binaryLevel([this] { parseTerm(); }, {{"+", Op::Add}, {"-", Op::Subtract}});
    }
    void parseTerm() {
        binaryLevel([this] { parseUnary(); },
                    {{"*", Op::Multiply}, {"/", Op::Divide}, {"%", Op::Remainder}});
    }

    // Enters one level of nesting at the bracket or operator in `column`; false (with the
    // error set) past the cap.
    bool enter(int32_t column) {
        // The level is counted even when refused, so callers lower nesting_ again in either case.
        // The cap also bounds the parser's own recursion.
        if (++nesting_ <= DealCondition::kMaxNesting) return true;
        if (error_.empty())
            error_ = "column " + std::to_string(column) + ": nested more than " +
                     std::to_string(DealCondition::kMaxNesting) + " deep";
        return false;
    }

    // Unary operators bind tighter than every binary one, "not" included: "not hcp(north) > 10"
    // compares the 0 or 1 from "not" with 10. Use brackets to negate a comparison.
    void parseUnary() {
        if (!error_.empty()) return;
        const int32_t column = peek().column;
        Op op;
        if (accept("!") || accept("not")) op = Op::Not;
        else if (accept("-")) op = Op::Negate;
        else return parsePrimary();
        if (enter(column)) {
            parseUnary();
            emit({op}, 1);
        }
        --nesting_;
    }

    void parsePrimary() {
        const Token token = peek();
        if (accept("(")) {
            if (enter(token.column)) {
                parseOr();
                expect(")");
            }
            --nesting_;
            return;
        }
        if (token.kind != Token::Word) return fail("a number, a function or '('");
        // The word is consumed before it is understood; number and parseFunction step back one
        // token when they refuse it, so that fail reports this word and not the one after.
        ++position_;
        if (std::isdigit(static_cast<unsigned char>(token.text[0]))) return number(token);
        parseFunction(token);
    }

    void number(const Token& token) {
        int64_t value = 0;
        for (const char c : token.text) {
            if (!std::isdigit(static_cast<unsigned char>(c))) {
                --position_;
                return fail("a number");
            }
            // Checks before multiplying, as signed overflow is undefined. After 922337203685477580
            // a final 7 still fits, being INT64_MAX, while an 8 is refused.
            if (value > (INT64_MAX - (c - '0')) / 10) {
                error_ = "column " + std::to_string(token.column) + ": the number " + token.text +
                         " is too large";
                return;
            }
            value = value * 10 + (c - '0');
        }
        emit({Op::Number, 0, 0, value}, 0);
    }

    Seat seatArgument() {
        const int32_t seat = peek().kind == Token::Word ? nameIndex(peek().key, kSeatNames) : -1;
        if (seat < 0) {
            fail("a seat (north, east, south or west)");
            // Only a placeholder: the error is set, and parseFunction checks it before emitting.
            return 0;
        }
        ++position_;
        return seat;
    }

    // The suit after an optional second argument's ',', or -1 when the call ends there.
    Suit optionalSuit() {
        if (!accept(",")) return -1;
        const int32_t suit = peek().kind == Token::Word ? nameIndex(peek().key, kSuitNames) : -1;
        if (suit < 0) {
            fail("a suit (spades, hearts, diamonds or clubs)");
            return -1;
        }
        ++position_;
        return suit;
    }

    // Expects the name to be consumed already. Each accepted call emits one step that pushes one
    // value, with the seat and the suit, card or shape index packed into it.
    void parseFunction(const Token& name) {
        struct Function {
            const char* name;
            Op whole, bySuit;  // bySuit == whole: no suit argument
        };
        static constexpr Function kFunctions[] = {
            {"hcp", Op::Hcp, Op::SuitHcp},
            {"controls", Op::Controls, Op::SuitControls},
            {"losers", Op::Losers, Op::SuitLosers},
        };
        const std::string& word = name.key;
        // A suit's name used as a function asks for that suit's length, as in spades(north).
        const int32_t lengthSuit = nameIndex(word, kSuitNames);
        const Function* function = nullptr;
        for (const Function& f : kFunctions)
            if (word == f.name) function = &f;
        if (function == nullptr && lengthSuit < 0 && word != "hascard" && word != "shape") {
            --position_;
            return fail("a number, a function or '('");
        }
        expect("(");
        const Seat seat = seatArgument();
        if (!error_.empty()) return;
        if (function != nullptr) {
            const Suit suit = optionalSuit();
            // A bad suit also lands here, but the error is set by then and compile discards the
            // condition.
            if (suit < 0) emit({function->whole, seat}, 0);
            else emit({function->bySuit, seat, suit}, 0);
        } else if (lengthSuit >= 0) {
            emit({Op::Length, seat, lengthSuit}, 0);
        } else if (word == "hascard") {
            expect(",");
            const Card card = peek().kind == Token::Word ? cardOfWord(peek().key) : -1;
            if (card < 0) return fail("a card such as SA or H9");
            ++position_;
            // The operand is the card's number: H9 is 7 * 4 + 2 = 30.
            emit({Op::HasCard, seat, card}, 0);
        } else {
            expect(",");
            const ShapeSet shapes = parseShapes();
            // Takes the size before the push below, which makes it the index of the set about to
            // be added.
            emit({Op::Shape, seat, static_cast<int32_t>(condition_.shapes_.size())}, 0);
            condition_.shapes_.push_back(shapes);
        }
        expect(")");
    }

    using ShapeSet = DealCondition::ShapeSet;

    ShapeSet parseShapes() {
        // Here + and - join and remove sets of shapes, strictly left to right, so a pattern
        // removed early can be added back by a later one. On an error accept refuses both signs
        // and the loop ends.
        ShapeSet shapes = parsePattern();
        for (;;) {
            if (accept("+")) shapes |= parsePattern();
            else if (accept("-")) shapes &= ~parsePattern();
            else return shapes;
        }
    }

    // One pattern, `any` optionally before it: the shapes it fits.
    ShapeSet parsePattern() {
        ShapeSet shapes;
        if (!error_.empty()) return shapes;
        const bool anyOrder = accept("any");
        const Token token = peek();
        constexpr const char* kExpected = "a shape pattern such as 5431 or 5xxx";
        const std::string& text = token.key;
        if (token.kind != Token::Word || text.size() != 4 ||
            text.find_first_not_of("0123456789x") != std::string::npos) {
            fail(kExpected);
            return shapes;
        }
        std::array<int32_t, 4> pattern{};  // -1 for x
        int32_t sum = 0;
        for (int32_t i = 0; i < 4; ++i) {
            pattern[i] = text[i] == 'x' ? -1 : text[i] - '0';
            sum += std::max(pattern[i], 0);
        }
        const bool wild = text.find('x') != std::string::npos;
        // Without an x the digits must total 13. With one they may total less or exactly 13: 76xx
        // is allowed and leaves both other suits void. As each suit has one digit, lengths of ten
        // or more are reached only through x.
        if (wild ? sum > 13 : sum != 13) {
            error_ = "column " + std::to_string(token.column) + ": the pattern " + token.text +
                     (wild ? " holds more than 13 cards" : " does not add up to 13 cards");
            return shapes;
        }
        ++position_;
        // next_permutation visits every distinct order only when it starts from the sorted one.
        // Repeated digits give no repeated orders, so 4333 is tried in 4 ways.
        std::sort(pattern.begin(), pattern.end());
        // Walks all 560 ways to split 13 cards over four suits; the club length follows from the
        // other three.
        for (int32_t s = 0; s <= 13; ++s)
            for (int32_t h = 0; s + h <= 13; ++h)
                for (int32_t d = 0; s + h + d <= 13; ++d) {
                    const std::array<int32_t, 4> lengths = {s, h, d, 13 - s - h - d};
                    std::array<int32_t, 4> order = pattern;
                    bool fits = false;
                    // In the written order only, or in every order of the pattern's suits.
                    if (!anyOrder) {
                        // Reads the text again because `pattern` has been sorted and has lost the
                        // written order: spades, hearts, diamonds, clubs.
                        for (int32_t i = 0; i < 4; ++i)
                            order[i] = text[i] == 'x' ? -1 : text[i] - '0';
                        fits = fitsLengths(order, lengths);
                    } else {
                        do fits = fitsLengths(order, lengths);
                        while (!fits && std::next_permutation(order.begin(), order.end()));
                    }
                    // Packs three lengths as base-14 digits: 5431 sets bit 5 * 196 + 4 * 14 + 3 =
                    // 1039. evaluate must use the same formula.
                    if (fits) shapes.set(s * 196 + h * 14 + d);
                }
        return shapes;
    }

    // A negative entry stands for x and accepts any length.
    static bool fitsLengths(const std::array<int32_t, 4>& pattern,
                            const std::array<int32_t, 4>& lengths) {
        for (int32_t i = 0; i < 4; ++i)
            if (pattern[i] >= 0 && pattern[i] != lengths[i]) return false;
        return true;
    }

    std::vector<Token> tokens_;
    DealCondition& condition_;
    size_t position_ = 0;
    int32_t nesting_ = 0;
    // Values on the evaluation stack after the steps emitted so far, and the highest count
    // reached.
    int32_t depth_ = 0, maxDepth_ = 0;
    std::string error_;
};

std::optional<DealCondition> DealCondition::compile(const std::string& text, std::string& error) {
    // An empty error is what marks success below, so text left by an earlier call must go first.
    error.clear();
    std::vector<Token> tokens = tokenize(text, error);
    if (!error.empty()) return std::nullopt;
    DealCondition condition;
    error = ConditionParser(std::move(tokens), condition).parse();
    if (!error.empty()) return std::nullopt;
    return condition;
}

// Does no bounds checks on the stack; it relies on the parser having kept the program's depth
// within kMaxStack and leaving exactly one value.
int64_t DealCondition::evaluate(const Hands& hands) const {
    std::array<int64_t, kMaxStack> stack;
    int32_t top = -1;  // index of the top value
    for (const Step& step : program_) {
        const CardSet hand = hands[step.seat];
        // Computed for each step, though only suit steps use it. The mask keeps the lookup in
        // range when the operand is a card or a shape index.
        const CardSet suit = suitMask(step.operand & 3);
        int64_t value = 0;
        switch (step.op) {
            case Op::Number: value = step.number; break;
            case Op::Hcp: value = hcpOf(hand); break;
            case Op::SuitHcp: value = hcpOf(hand & suit); break;
            case Op::Length: value = std::popcount(hand & suit); break;
            case Op::Controls: value = controlsOf(hand); break;
            case Op::SuitControls: value = controlsOf(hand & suit); break;
            case Op::Losers: value = losersOf(hand); break;
            case Op::SuitLosers: value = suitLosers(hand, step.operand); break;
            case Op::HasCard: value = (hand & cardBit(step.operand)) != 0; break;
            case Op::Shape: {
                const int32_t s = std::popcount(hand & suitMask(3));
                const int32_t h = std::popcount(hand & suitMask(2));
                const int32_t d = std::popcount(hand & suitMask(1));
                value = shapes_[step.operand].test(s * 196 + h * 14 + d);
                break;
            }
            // Operators rewrite the top value in place and `continue`, skipping the push after the
            // switch that operands need.
            case Op::Negate: stack[top] = wrap(0 - static_cast<uint64_t>(stack[top])); continue;
            case Op::Not: stack[top] = stack[top] == 0; continue;
            default: {
                // The right operand was pushed last, so it comes off first; the result then
                // overwrites the left one.
                const int64_t b = stack[top--];
                const int64_t a = stack[top];
                const uint64_t ua = static_cast<uint64_t>(a), ub = static_cast<uint64_t>(b);
                int64_t& result = stack[top];
                switch (step.op) {
                    case Op::Add: result = wrap(ua + ub); break;
                    case Op::Subtract: result = wrap(ua - ub); break;
                    case Op::Multiply: result = wrap(ua * ub); break;
                    // The one quotient that overflows, INT64_MIN / -1, wraps like the others.
                    case Op::Divide: result = b == 0 ? 0 : b == -1 ? wrap(0 - ua) : a / b; break;
                    // Any remainder by -1 is 0, and answering it here avoids the undefined
                    // INT64_MIN % -1. A zero divisor gives 0, as in division.
                    case Op::Remainder: result = b == 0 || b == -1 ? 0 : a % b; break;
                    case Op::Less: result = a < b; break;
                    case Op::LessEqual: result = a <= b; break;
                    case Op::Greater: result = a > b; break;
                    case Op::GreaterEqual: result = a >= b; break;
                    case Op::Equal: result = a == b; break;
                    case Op::NotEqual: result = a != b; break;
                    // Both sides have been evaluated by now, so nothing is short-circuited; any
                    // non-zero value counts as true.
                    case Op::And: result = a != 0 && b != 0; break;
                    case Op::Or: result = a != 0 || b != 0; break;
                    default: break;
                }
                continue;
            }
        }
        stack[++top] = value;
    }
    // Each operand pushes one value and each binary operator removes one, so the answer ends up at
    // the bottom.
    return stack[0];
}

std::optional<Hands> dealSatisfying(Dealer& dealer, const DealCondition& condition,
                                    uint64_t maxTries, std::string& error) {
    // With maxTries of 0 no hand is dealt and the error is returned at once. On success `error` is
    // left untouched.
    for (uint64_t tries = 0; tries < maxTries; ++tries) {
        const Hands hands = dealer.deal();
        if (condition.holds(hands)) return hands;
    }
    error = "no deal satisfied the condition in " + std::to_string(maxTries) + " tries";
    return std::nullopt;
}
