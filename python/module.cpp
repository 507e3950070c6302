// The Python module tenace: the library's calls under the names the module documents. Every
// long call runs on a thread of its own while the calling thread, with the GIL released,
// waits for it and looks for signals: Ctrl-C cancels the call and raises KeyboardInterrupt.
#include <pybind11/functional.h>
#include <pybind11/operators.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <atomic>
#include <cxxabi.h>
#include <exception>
#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <limits>
#include <map>
#include <optional>
#include <thread>
#include <type_traits>

#include "python/interruptible.h"
#include "python/simulations.h"
#include "tenace/tenace.h"

namespace py = pybind11;
using python_support::interruptsNoted;
using python_support::runInterruptibly;
using python_support::Timeout;
using python_support::withoutGil;
using namespace py::literals;

namespace {

// A Python progress callback fed from the library's threads: they store the count done, and the
// calling thread, with the GIL, passes each new count on.
class ProgressReport {
  public:
    // Only a reference to `progress` is kept, so the caller's optional has to outlive the report.
    ProgressReport(const std::optional<py::function>& progress, size_t total) : progress_(progress), total_(total) {}

    // The function captures `this`, so the report must stay alive and in place for as long as the
    // library may call it. It only stores a number and touches no Python object, which is why the
    // library's threads can call it without the GIL. The library's own total is ignored, since
    // total_ was fixed at construction.
    tenace::Progress counter() {
        return [this](size_t done, size_t) { done_.store(done); };
    }
    // Must run with the GIL held. It does nothing without a callback or when no new count has
    // come. Counts stored between two looks are merged: if 1, 2 and 3 arrive since the last look,
    // Python is told 3 alone. An exception raised by the callback leaves through here to the
    // caller.
    void operator()() {
        if (!progress_ || done_.load() == reported_) return;
        // The count is noted before Python is called, so one stored while the callback runs still
        // looks new at the next look.
        reported_ = done_.load();
        (*progress_)(reported_, total_);
    }

  private:
    const std::optional<py::function>& progress_;
    size_t total_;
    // The one member the library's threads write; reported_ belongs to the calling thread and so
    // needs no atomic.
    std::atomic<size_t> done_{0};
    size_t reported_ = 0;
};

// What `solve(token, counter)` gives, run interruptibly: the counter's counts of the `total`
// items go to `progress` on the calling thread as they come, and once more at the end.
template <typename Solve>
auto runWithProgress(const std::optional<py::function>& progress, size_t total, Timeout timeout, Solve solve) {
    // Declared outside the call because both lambdas refer to it: the solve through its counter,
    // the poll through operator().
    ProgressReport report(progress, total);
    // If the solve fails, is cancelled or times out, the exception leaves from here and the
    // closing report below is skipped.
    auto result = runInterruptibly(
        [&](const tenace::CancelToken& token) { return solve(token, report.counter()); },
        [&report] { report(); }, timeout);
    // The last count may have been stored after the final poll, so it is looked at once more. If
    // that count was already passed on, or is still 0, the callback is not called again.
    report();
    return result;
}

std::string cardText(const tenace::Card& card) { return card.toString(); }

// The order of the texts is kept, because callers pass a play, in which the position of a card
// decides who played it.
std::vector<tenace::Card> parseCards(const std::vector<std::string>& texts) {
    std::vector<tenace::Card> cards;
    for (const std::string& text : texts) cards.push_back(tenace::Card::parse(text));
    return cards;
}

// The position's values as Python sees them: seats and cards by name.
struct Position {
    std::optional<std::string> seat;
    int tricks;
    // Pairs rather than a map, so that the order survives into the state tuple; the Python
    // property builds its dict from them.
    std::vector<std::pair<std::string, int>> cards;  // in card order
    std::vector<std::string> best;
};

// Turns the library's seats and cards into texts once, so that Python reads the result without
// calling the library again. A position with no seat to play leaves `seat` empty, which Python
// sees as None.
Position positionOf(const tenace::PositionValues& values) {
    Position position{std::nullopt, values.tricks, {}, {}};
    if (values.seat) position.seat = tenace::toString(*values.seat);
    for (const tenace::CardValue& value : values.cards) position.cards.emplace_back(cardText(value.card), value.tricks);
    for (const tenace::Card& card : values.best) position.best.push_back(cardText(card));
    return position;
}

// The deal with `first` on lead ('N', 'E', 'S' or 'W'; None: the declarer's left-hand opponent).
tenace::Deal ledDeal(const tenace::Deal& deal, const std::optional<std::string>& first) {
    // Without `first` the deal keeps the leader it has, which for a freshly parsed deal is
    // whatever the parser set. With it, a changed deal is returned and the argument stays as it
    // was.
    if (!first) return deal;
    return deal.withLeader(tenace::parseSeat(*first));
}

// The state of a value as a tuple of plain Python values: what it pickles to, and what its
// hash and, for types without their own, its equality are taken from.
py::object firstOf(const tenace::Deal& deal) {
    // Wrapping the string in py::object gives both branches of the conditional one type.
    return deal.leader() ? py::object(py::str(tenace::toString(*deal.leader()))) : py::none();
}
// The leader is part of the state, so two deals with the same hands but different seats on lead
// pickle to different tuples.
py::tuple stateOf(const tenace::Deal& deal) { return py::make_tuple(deal.toString(), firstOf(deal)); }
// The twenty cells, then the tricks of the deal.
py::tuple stateOf(const tenace::Table& table) {
    py::tuple cells(table.cells.size() + 1);
    for (size_t i = 0; i < table.cells.size(); ++i) cells[i] = py::int_(table.cells[i]);
    cells[table.cells.size()] = py::int_(table.dealTricks);
    return cells;
}
// The contracts are cast to a list and then made a tuple: a list inside the state would make
// hashing it raise TypeError. The same holds for the lists of a Position below.
py::tuple stateOf(const tenace::Par& par) { return py::make_tuple(par.score, py::tuple(py::cast(par.contracts)), par.line); }
py::tuple stateOf(const Position& position) {
    return py::make_tuple(position.seat, py::tuple(py::cast(position.cards)), py::tuple(py::cast(position.best)),
                          position.tricks);
}
py::tuple stateOf(const tenace::ReviewedCard& card) {
    return py::make_tuple(tenace::toString(card.seat), cardText(card.card), card.declarerTricks, card.cost);
}
py::tuple stateOf(const tenace::ReviewedClaim& claim) { return py::make_tuple(claim.tricks, claim.declarerTricks); }
// Nests the states of the cards and the claim, so the whole stays a tuple of plain, hashable
// values that fromState can take apart level by level. A missing claim is None in the last place.
py::tuple stateOf(const tenace::PlayReview& review) {
    py::tuple cards(review.cards.size());
    for (size_t i = 0; i < review.cards.size(); ++i) cards[i] = stateOf(review.cards[i]);
    return py::make_tuple(tenace::toString(review.declarer), tenace::toString(review.strain), review.start, cards,
                          review.claim ? py::object(stateOf(*review.claim)) : py::none());
}

// The state unpickled: a tuple of `size` items, or ValueError.
const py::tuple& checkedState(const py::tuple& state, size_t size, const char* type) {
    // Only the number of items is checked here; their types are checked by the casts of each
    // fromState. Because every state has a fixed length, changing the number of items in a stateOf
    // makes older pickles fail here with a message that names the type.
    if (state.size() != size) throw tenace::InvalidInput(std::string("not the pickled state of a tenace.") + type);
    // The same tuple comes back, so a caller can check it and name it in one statement. The
    // reference is valid only as long as the argument.
    return state;
}

// Each specialisation reads the items in the order in which the matching stateOf wrote them, so
// the two must be changed together. They stand ahead of defineValue, which takes the address of
// fromState<T>.
template <typename T>
T fromState(const py::tuple& state);
template <>
tenace::Deal fromState(const py::tuple& state) {
    const py::tuple& checked = checkedState(state, 2, "Deal");
    // The string goes through the same parser as the constructor's, so a pickled deal meets the
    // same checks. None in the second item becomes an empty optional, and ledDeal then leaves the
    // leader alone.
    return ledDeal(tenace::Deal::parse(checked[0].cast<std::string>()),
                   checked[1].cast<std::optional<std::string>>());
}
template <>
tenace::Table fromState(const py::tuple& state) {
    tenace::Table table;
    const py::tuple& checked = checkedState(state, table.cells.size() + 1, "Table");
    // Read before the cells although it is stored after them, because it is the upper bound for
    // each of them.
    const int dealTricks = checked[table.cells.size()].cast<int>();
    // The range is checked on the int, before the narrowing to int8_t: 300 would otherwise turn
    // into 44 and be judged by that value.
    if (dealTricks < 1 || dealTricks > 13)
        throw tenace::InvalidInput("a deal plays 1 to 13 tricks, not " + std::to_string(dealTricks));
    table.dealTricks = static_cast<int8_t>(dealTricks);
    for (size_t i = 0; i < table.cells.size(); ++i) {
        const int tricks = checked[i].cast<int>();
        // In an ending of 5 tricks a cell of 6 is refused, although 6 would do in a full deal.
        if (tricks < 0 || tricks > dealTricks)
            throw tenace::InvalidInput("a table holds tricks from 0 to " + std::to_string(dealTricks) + ", not " +
                                       std::to_string(tricks));
        table.cells[i] = static_cast<int8_t>(tricks);
    }
    return table;
}
template <>
tenace::Par fromState(const py::tuple& state) {
    checkedState(state, 3, "Par");
    // Python sees the par by its score and texts alone: those are its state.
    tenace::Par par;
    par.score = state[0].cast<int>();
    par.contracts = state[1].cast<std::vector<std::string>>();
    par.line = state[2].cast<std::string>();
    return par;
}
template <>
Position fromState(const py::tuple& state) {
    checkedState(state, 4, "Position");
    // The state's order is seat, cards, best, tricks, while the struct's is seat, tricks, cards,
    // best; hence the indexes 0, 3, 1, 2.
    return {state[0].cast<std::optional<std::string>>(), state[3].cast<int>(),
            state[1].cast<std::vector<std::pair<std::string, int>>>(), state[2].cast<std::vector<std::string>>()};
}
template <>
tenace::ReviewedCard fromState(const py::tuple& state) {
    checkedState(state, 4, "ReviewedCard");
    // Seat and card are stored as texts and parsed back, so the pickle does not depend on the
    // numeric values of the library's enums.
    return {tenace::parseSeat(state[0].cast<std::string>()), tenace::Card::parse(state[1].cast<std::string>()),
            state[2].cast<int>(), state[3].cast<int>()};
}
template <>
tenace::ReviewedClaim fromState(const py::tuple& state) {
    checkedState(state, 2, "ReviewedClaim");
    return {state[0].cast<int>(), state[1].cast<int>()};
}
template <>
tenace::PlayReview fromState(const py::tuple& state) {
    checkedState(state, 5, "Review");
    // The review starts with no cards and no claim; both are filled in below from the nested
    // states.
    tenace::PlayReview review{tenace::parseSeat(state[0].cast<std::string>()),
                              tenace::parseStrain(state[1].cast<std::string>()), state[2].cast<int>(), {}, {}, {}};
    // Each card is a state tuple of its own and goes through the same length check as a
    // ReviewedCard pickled alone.
    for (const py::handle card : state[3].cast<py::tuple>())
        review.cards.push_back(fromState<tenace::ReviewedCard>(card.cast<py::tuple>()));
    if (!state[4].is_none()) review.claim = fromState<tenace::ReviewedClaim>(state[4].cast<py::tuple>());
    return review;
}

// Equality by state, for the types without their own; defined before the hash, which pybind11
// would otherwise take away.
template <typename T>
void defineEquality(py::class_<T>& type) {
    // Compares the two state tuples with Python's ==, item by item. py::is_operator makes an
    // operand of another type give NotImplemented instead of a TypeError, so `par == 3` is simply
    // False.
    type.def("__eq__", [](const T& a, const T& b) { return stateOf(a).equal(stateOf(b)); }, py::is_operator());
}

// A hash consistent with ==, and pickling (with it copy.copy and copy.deepcopy), by state.
template <typename T>
void defineValue(py::class_<T>& type) {
    // For the types that use the library's own ==, equal values must have equal states, or they
    // would hash apart and be lost in dicts and sets. A field left out of == therefore has to be
    // left out of stateOf as well. The state must also hold hashable items throughout.
    type.def("__hash__", [](const T& value) { return py::hash(stateOf(value)); })
        .def(py::pickle([](const T& value) { return stateOf(value); }, &fromState<T>));
}

// A review in the shape of tenace-batch --review's JSON: the claim only when there is one.
py::dict reviewDict(const tenace::PlayReview& review) {
    // Builds new objects on every call, so changing the result does not change the review. It
    // gives the same values as stateOf, but under names.
    py::list cards;
    for (const tenace::ReviewedCard& card : review.cards)
        cards.append(py::dict("seat"_a = tenace::toString(card.seat), "card"_a = cardText(card.card),
                              "declarer_tricks"_a = card.declarerTricks, "cost"_a = card.cost));
    py::dict object("declarer"_a = tenace::toString(review.declarer), "strain"_a = tenace::toString(review.strain),
                    "start"_a = review.start, "cards"_a = cards);
    // The key is left out altogether when there is no claim, rather than set to None, so callers
    // test for its presence.
    if (review.claim)
        object["claim"] = py::dict("tricks"_a = review.claim->tricks, "declarer_tricks"_a = review.claim->declarerTricks);
    return object;
}

// Used where an argument is refused: it gives the bare name of the type, such as 'float' for 2.5.
std::string typeName(const py::handle& value) { return py::str(py::type::handle_of(value).attr("__name__")); }

// The deal an argument stands for; anything but a Deal or a deal string raises TypeError
// naming the argument.
tenace::Deal dealOf(const py::handle& item, const std::string& name) {
    // Strings are parsed on the spot, with the GIL held, so a bad deal is reported before any
    // solving starts.
    if (py::isinstance<py::str>(item)) return tenace::Deal::parse(item.cast<std::string>());
    if (!py::isinstance<tenace::Deal>(item))
        throw py::type_error(name + " must be a Deal or a deal string, not " + typeName(item));
    // The cast to a value copies the deal out of the Python object, so a solve that runs without
    // the GIL never reads Python's own instance.
    return item.cast<tenace::Deal>();
}

// The names of an argument: one name, or an iterable of them.
template <typename Value, typename Parse>
std::vector<Value> namesOf(const py::object& names, const char* argument, Parse parse) {
    std::vector<Value> values;
    // A str is itself iterable, so it has to be tested first: 'NT' would otherwise be read as the
    // two names 'N' and 'T'.
    if (py::isinstance<py::str>(names)) {
        values.push_back(parse(names.cast<std::string>()));
        return values;
    }
    if (!py::isinstance<py::iterable>(names))
        throw py::type_error(std::string(argument) + " must be a name or names, not " + typeName(names));
    // Generators work as well as lists and are used up here. Repeated names are passed on as
    // given, and an empty iterable gives an empty list, which is not the same as None in
    // solve_table.
    for (const py::handle name : names) {
        // Checked item by item, so that a wrong one is refused with its type named instead of
        // failing in the cast below.
        if (!py::isinstance<py::str>(name))
            throw py::type_error(std::string(argument) + " must be names, not " + typeName(name));
        values.push_back(parse(name.cast<std::string>()));
    }
    return values;
}

tenace::PositionRequest positionRequestOf(const py::handle& deal, const std::string& trumps,
                                          const std::string& declarer, const std::vector<std::string>& played) {
    // Braces evaluate their items from left to right, so with several bad arguments the deal is
    // the one complained about first, then trumps, declarer and the cards.
    return {dealOf(deal, "deal"), tenace::parseStrain(trumps), tenace::parseSeat(declarer), parseCards(played)};
}

// positions[index] of solve_positions: (deal, trumps, declarer[, played]) or a dict of them.
tenace::PositionRequest positionRequestOf(const py::handle& item, size_t index) {
    // Put in front of the error messages below, so that in a long list the caller learns which
    // entry is wrong: the third one is "positions[2]".
    const std::string name = "positions[" + std::to_string(index) + "]";
    // `played` starts as an empty Python list, so an entry without cards goes through the same
    // cast as one with them and stands for the position before the opening lead.
    py::object deal, trumps, declarer, played = py::list();
    if (py::isinstance<py::dict>(item)) {
        const py::dict fields = py::reinterpret_borrow<py::dict>(item);
        // The three required keys are checked by name before any is read. `played` may be missing,
        // and keys other than these four are ignored.
        for (const char* key : {"deal", "trumps", "declarer"})
            if (!fields.contains(key)) throw py::value_error(name + " has no \"" + key + "\"");
        deal = fields["deal"], trumps = fields["trumps"], declarer = fields["declarer"];
        if (fields.contains("played")) played = fields["played"];
    } else if (py::isinstance<py::tuple>(item) || py::isinstance<py::list>(item)) {
        // Tuples and lists alone are taken as sequences, so a bare deal string is refused with a
        // TypeError instead of being split into characters.
        const py::sequence fields = py::reinterpret_borrow<py::sequence>(item);
        if (fields.size() < 3 || fields.size() > 4)
            throw py::value_error(name + " must be (deal, trumps, declarer) or (deal, trumps, declarer, played)");
        deal = fields[0], trumps = fields[1], declarer = fields[2];
        if (fields.size() == 4) played = fields[3];
    } else {
        throw py::type_error(name + " must be a tuple or a dict, not " + typeName(item));
    }
    // Failures leave in three ways: a value of the wrong Python type becomes a TypeError naming
    // the entry, a text the library refuses keeps its exception type and gains the entry's name,
    // and the TypeError dealOf raises for a wrong deal passes through unchanged.
    try {
        return positionRequestOf(deal, trumps.cast<std::string>(), declarer.cast<std::string>(),
                                 played.cast<std::vector<std::string>>());
    } catch (const py::cast_error&) {
        // Left alone, py::cast_error would reach Python as a RuntimeError. A bare string for
        // `played` ends here too, since pybind11 does not take a str as a list of strings.
        throw py::type_error(name + ": trumps and declarer must be names and played a list of cards");
    } catch (const tenace::InvalidInput& refusal) {
        throw tenace::InvalidInput(name + ": " + refusal.what());
    }
}

// A seat or strain of table[seat, strain]: a name, or its index in N E S W or C D H S NT
// (negative from the end, as for a sequence).
template <typename Value, typename Parse>
Value cellPart(const py::handle& part, const char* what, Parse parse) {
    // Four seats or five strains, chosen at compile time by the type asked for.
    constexpr long long count = std::is_same_v<Value, tenace::Seat> ? 4 : 5;
    if (py::isinstance<py::str>(part)) return parse(part.cast<std::string>());
    // In Python bool is a subclass of int, so without the second test table[True, 0] would quietly
    // mean East's clubs.
    if (!py::isinstance<py::int_>(part) || py::isinstance<py::bool_>(part))
        throw py::type_error(std::string("a table's ") + what + " is a name or an int, not " + typeName(part));
    long long index = part.cast<long long>();
    // Tested before the shift below, so each valid cell part has one negative form: for a seat -4
    // to -1 are allowed, while -5 and 4 raise IndexError.
    if (index < -count || index >= count)
        throw py::index_error(std::string("a table's ") + what + " index is 0 to " + std::to_string(count - 1) +
                              ", not " + std::to_string(index));
    // Counts from the end: seat -1 becomes 3, which is W, and strain -1 becomes 4, which is NT.
    if (index < 0) index += count;
    // Relies on the library's enums numbering seats and strains in the order N E S W and C D H S
    // NT; tableFromDict relies on the same when it computes its index.
    return static_cast<Value>(index);
}

// The board number given to par, or none: an int beyond the library's range raises ValueError,
// anything but an int TypeError, neither of them printing the arguments.
std::optional<int> boardOf(const py::object& board) {
    if (board.is_none()) return std::nullopt;
    if (!py::isinstance<py::int_>(board))
        throw py::type_error("board must be an int, not " + typeName(board));
    int overflow = 0;
    // This variant reports an int too large for long long through `overflow` instead of raising,
    // so that 10**30 gets the same out-of-range message as a number that merely exceeds int.
    const long long number = PyLong_AsLongLongAndOverflow(board.ptr(), &overflow);
    if (overflow != 0 || number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        throw py::value_error("board " + py::repr(board).cast<std::string>() + " is out of range");
    return static_cast<int>(number);
}

// Tricks for a table cell: an int from 0 to 13, else ValueError or TypeError naming the cell.
int8_t tricksOf(const py::handle& value, const std::string& cell) {
    // True and False are ints to Python and would pass as 1 and 0 tricks, so bool is refused
    // explicitly.
    if (!py::isinstance<py::int_>(value) || py::isinstance<py::bool_>(value))
        throw py::type_error("the tricks of " + cell + " must be an int, not " + typeName(value));
    // For an int beyond long long this returns -1 and leaves an OverflowError pending, which the
    // next test looks for.
    const long long tricks = PyLong_AsLongLong(value.ptr());
    if (PyErr_Occurred() || tricks < 0 || tricks > 13) {
        // The pending error must go before repr runs more Python code and before the ValueError
        // takes its place. When the number was only out of range there is nothing to clear.
        PyErr_Clear();
        throw py::value_error("the tricks of " + cell + " must be 0 to 13, not " + py::repr(value).cast<std::string>());
    }
    return static_cast<int8_t>(tricks);
}

// The inverse of seat * 5 + strain: index 9 gives 9 / 5 = 1 and 9 % 5 = 4, so "E NT". Valid for
// indexes 0 to 19.
std::string cellName(size_t index) {
    return tenace::toString(tenace::kSeats[index / 5]) + " " + tenace::toString(tenace::kStrains[index % 5]);
}

tenace::Table tableOf(const py::iterable& numbers) {
    // The items are collected first, each with a reference of its own, because an iterable may be
    // a generator: its length is unknown until it ends, and its items could be freed as the loop
    // moves on.
    std::vector<py::object> items;
    for (const py::handle number : numbers) items.push_back(py::reinterpret_borrow<py::object>(number));
    tenace::Table table;
    // Checked before a cell is written, so the index in the loop below stays within table.cells.
    if (items.size() != table.cells.size())
        throw py::value_error("a table is 20 numbers, the strains C D H S NT of N, E, S and W, not " +
                              std::to_string(items.size()));
    for (size_t index = 0; index < items.size(); ++index) table.cells[index] = tricksOf(items[index], cellName(index));
    return table;
}

tenace::Table tableFromDict(const py::dict& seats) {
    tenace::Table table;
    // Tracks which cells have been set, since a cell's value alone cannot tell a trick count that
    // was given from one that was not.
    std::array<bool, 20> given{};
    for (const auto& [seatName, strains] : seats) {
        // Keys go through str() before they are parsed, so any key whose text is a seat name is
        // accepted.
        const tenace::Seat seat = tenace::parseSeat(py::str(seatName).cast<std::string>());
        for (const auto& [strainName, tricks] : strains.cast<py::dict>()) {
            const tenace::Strain strain = tenace::parseStrain(py::str(strainName).cast<std::string>());
            const size_t index = static_cast<size_t>(seat) * 5 + static_cast<size_t>(strain);
            // A dict cannot repeat a key, but two different keys may be names of the same seat or
            // strain and so reach one cell; the second is refused instead of overwriting the
            // first.
            if (given[index]) throw py::value_error("the table gives " + cellName(index) + " twice");
            given[index] = true;
            table.cells[index] = tricksOf(tricks, cellName(index));
        }
    }
    // Reports the first missing cell in table order. An empty dict therefore fails with the clubs
    // of North.
    for (size_t index = 0; index < given.size(); ++index)
        if (!given[index]) throw py::value_error("the table lacks " + cellName(index));
    return table;
}

// The boards of a file or a text, one at a time, each as a dict of the fields of
// tenace.Board; the Python package makes the Board.
class PythonBoardReader {
  public:
    PythonBoardReader(const std::string& source, bool isPath, const std::string& name) {
        if (isPath) {
            // Binary mode hands the reader the file's bytes as they stand, without a translation
            // of line ends on platforms that do one.
            auto file = std::make_unique<std::ifstream>(source, std::ios::binary);
            if (!*file) throw py::value_error("cannot read " + source);
            in_ = std::move(file);
        } else {
            // The text is copied into the stream, so the Python string need not outlive this
            // constructor.
            in_ = std::make_unique<std::istringstream>(source);
        }
        // The reader works on the stream itself, as streams cannot be copied, so it can be made
        // only now that in_ is set; that is why reader_ is an optional.
        reader_.emplace(*in_, name);
    }

    py::dict next() {
        const std::optional<tenace::Board> board = reader_->next();
        // The end of the input becomes StopIteration, which ends a Python for loop.
        if (!board) throw py::stop_iteration();
        return fieldsOf(*board);
    }

  private:
    // An empty text becomes None, so Python code can tell "nothing there" with a plain `is None`.
    static py::object textOrNone(const std::string& text) { return text.empty() ? py::object(py::none()) : py::str(text); }

    static py::dict fieldsOf(const tenace::Board& board) {
        // Seats without a player's name are left out, so the dict may have fewer than four keys or
        // be empty.
        py::dict players;
        for (const tenace::Seat seat : tenace::kSeats)
            if (const std::string& player = board.players[static_cast<int>(seat)]; !player.empty())
                players[py::str(tenace::toString(seat))] = player;
        py::dict tags;
        // When a tag name occurs more than once, the first value is kept and the later ones are
        // dropped.
        for (const auto& [name, value] : board.tags)
            if (!tags.contains(name)) tags[py::str(name)] = value;
        py::list play;
        for (const tenace::Card& card : board.play) play.append(cardText(card));
        // The keys have to match the fields the Python package expects. A board without a deal or
        // a contract gives None for it. The declarer depends on the contract: board.declarer is
        // passed on only when there is one, and is None otherwise.
        return py::dict("file"_a = board.file, "line"_a = board.line, "board"_a = board.board,
                        "dealer"_a = tenace::toString(board.dealer), "vulnerable"_a = tenace::toString(board.vulnerable),
                        "deal"_a = board.deal ? py::cast(*board.deal) : py::none(), "error"_a = textOrNone(board.error),
                        "contract"_a = board.contract ? py::object(py::str(board.contract->toString())) : py::none(),
                        "declarer"_a = board.contract ? py::object(py::str(tenace::toString(board.declarer))) : py::none(),
                        "play"_a = py::tuple(play), "claim"_a = board.claim, "play_error"_a = textOrNone(board.playError),
                        "auction"_a = py::tuple(py::cast(board.auction)), "players"_a = players,
                        "event"_a = board.event, "tags"_a = tags, "result"_a = board.result);
    }

    // Declared ahead of reader_ so that it is destroyed after it, as the reader uses the stream.
    // The pointer lets one member hold either a file or a text.
    std::unique_ptr<std::istream> in_;
    std::optional<tenace::BoardReader> reader_;
};

// A game whose values are being solved refuses other calls until the solve ends.
class PythonGame {
  public:
    PythonGame(const tenace::Deal& deal, const std::string& trumps, const std::string& declarer)
        : game_(deal, tenace::parseStrain(trumps), tenace::parseSeat(declarer)) {}

    // The flag is taken before anything else, so a game that is being solved is refused without
    // being touched. If the card is bad, Busy's destructor releases the flag while the exception
    // leaves.
    void play(const std::string& card) {
        const Busy busy(busy_);
        game_.play(tenace::Card::parse(card));
    }
    void undo() {
        const Busy busy(busy_);
        game_.undo();
    }
    // The flag is held for the whole solve. Since the GIL is released meanwhile, another Python
    // thread can get as far as play, undo or values on this game, and is then given a RuntimeError
    // instead of changing the cards under the search.
    Position values(Timeout timeout) {
        const Busy busy(busy_);
        // The empty second argument means that there is no progress to report while waiting. The
        // conversion to Position happens once the solve has returned, still under the flag.
        return positionOf(
            runInterruptibly([this](const tenace::CancelToken& token) { return game_.values(&token); }, {}, timeout));
    }
    std::vector<std::string> played() const { return cardTexts(game_.played()); }
    std::vector<std::string> trick() const { return cardTexts(game_.currentTrick()); }
    // Returned by reference; def_property_readonly's default policy makes the Python Deal refer to
    // the game's own deal and keeps the game alive for as long as that Deal is held.
    const tenace::Deal& deal() const { return game_.deal(); }
    std::string trumps() const { return tenace::toString(game_.trumps()); }
    std::string declarer() const { return tenace::toString(game_.declarer()); }
    std::optional<std::string> seatToPlay() const {
        const std::optional<tenace::Seat> seat = game_.seatToPlay();
        if (!seat) return std::nullopt;
        return tenace::toString(*seat);
    }
    // The library counts by side in an array, with North-South at index 0 and East-West at 1;
    // Python gets a new dict on each access.
    py::dict tricksWon() const {
        const std::array<int, 2> won = game_.tricksWon();
        py::dict sides;
        sides["NS"] = won[0];
        sides["EW"] = won[1];
        return sides;
    }
    // Gives for example "<tenace.Game NT by S, 1 card played, W to play>", with "played out" in
    // the last place when no seat is left to play.
    std::string repr() const {
        const std::optional<std::string> seat = seatToPlay();
        return "<tenace.Game " + trumps() + " by " + declarer() + ", " +
               std::to_string(game_.played().size()) + (game_.played().size() == 1 ? " card" : " cards") + " played, " +
               (seat ? *seat + " to play" : std::string("played out")) + ">";
    }

  private:
    static std::vector<std::string> cardTexts(const std::vector<tenace::Card>& cards) {
        std::vector<std::string> names;
        for (const tenace::Card& card : cards) names.push_back(cardText(card));
        return names;
    }

    // Holds the game for the length of one scope, whichever way the scope is left.
    struct Busy {
        explicit Busy(std::atomic<bool>& flag) : flag_(flag) {
            // exchange sets the flag and tells its old value in one step, so of two threads
            // arriving together only one gets in. When this throws, the destructor does not run,
            // as the object was never built, and the flag stays set for the thread that holds it.
            if (flag_.exchange(true)) throw std::runtime_error("the game is solving on another thread");
        }
        ~Busy() { flag_.store(false); }
        std::atomic<bool>& flag_;
    };

    tenace::Game game_;
    std::atomic<bool> busy_{false};
};

// The dealer of tenace.deal: it deals in rounds with the GIL released, and looks for Ctrl-C
// between them, so that a rare condition neither holds up other threads nor the interrupt.
struct PythonDealer {
    // The longest stretch of tries between two looks for signals. Smaller rounds answer Ctrl-C
    // sooner but release and take the GIL more often.
    static constexpr uint64_t kRoundTries = 4096;

    tenace::Dealer dealer;
    // The limit for one call of next(), not for the life of the dealer: each call starts again
    // from the full number.
    uint64_t maxTries;

    // With maxTries at 10000 and no deal found, the rounds are of 4096, 4096 and 1808 tries, and
    // then NoDealFound is thrown. A deal found in any round is returned at once.
    tenace::Deal next() {
        uint64_t left = maxTries;
        // The test stands at the end, so at least one round runs. With maxTries at 0 that round
        // has 0 tries, and the loop then ends.
        do {
            const uint64_t tries = std::min(left, kRoundTries);
            // The GIL is released for this round alone. The lambda uses C++ values only, which it
            // must, since no Python object may be touched inside it.
            const std::optional<tenace::Deal> deal = withoutGil([&] { return dealer.tryNext(tries); });
            if (deal) return *deal;
            left -= tries;
            // Runs the pending Python signal handlers, which CPython does on the main thread only.
            // When a handler raises, as the one for Ctrl-C does, the Python error is already set
            // and error_already_set carries it out unchanged.
            if (PyErr_CheckSignals() != 0) throw py::error_already_set();
        } while (left > 0);
        throw tenace::NoDealFound("no deal satisfied the condition in " + std::to_string(maxTries) + " tries");
    }
};

}  // namespace

// Runs once, at import. Classes are registered ahead of the functions that return them: the
// signatures in the docstrings then show Python names, and a value of an unregistered class could
// not be converted at call time.
PYBIND11_MODULE(_tenace, m) {
    m.doc() = "Double-dummy bridge analysis: tables, par, the values of positions, and reviews of played deals.";
    m.attr("__version__") = tenace::version();
    // Only raises a shared atomic count; it neither waits nor throws.
    m.def("_note_interrupt", [] { interruptsNoted.fetch_add(1); },
          "Notes a Ctrl-C: every call under way stops with KeyboardInterrupt.");

    py::class_<tenace::Deal> dealType(
        m, "Deal",
        "All four hands of a deal: 13 cards each, or for an ending the same number each, 1 to 13, "
        "with the seat on lead when it is not the declarer's left-hand opponent.");
    dealType
        .def(py::init([](const std::string& text, const std::optional<std::string>& first) {
                 return ledDeal(tenace::Deal::parse(text), first);
             }),
             "text"_a, py::kw_only(), "first"_a = py::none(),
             "A PBN deal string: 'N:' (or E, S, W: the seat of the first hand), then the four "
             "hands clockwise, each spades.hearts.diamonds.clubs, all of one size. `first`, the "
             "seat on lead at the first trick (None: the declarer's left-hand opponent). A bad "
             "deal raises ValueError.")
        .def_static("from_hands",
                    [](const std::string& north, const std::string& east, const std::string& south,
                       const std::string& west, const std::optional<std::string>& first) {
                        return ledDeal(tenace::Deal::fromHands(north, east, south, west), first);
                    },
                    py::kw_only(), "north"_a, "east"_a, "south"_a, "west"_a, "first"_a = py::none(),
                    "The deal of four hands, each spades.hearts.diamonds.clubs, and its seat on lead.")
        .def_property_readonly("first", &firstOf,
                               "The seat on lead at the first trick, or None for the declarer's left-hand opponent.")
        .def_property_readonly("tricks", &tenace::Deal::tricks,
                               "The tricks the deal plays: the cards each hand holds, 13 unless it is an ending.")
        .def("hand", [](const tenace::Deal& deal, const std::string& seat) { return deal.hand(tenace::parseSeat(seat)); },
             "seat"_a, "The seat's hand ('N', 'E', 'S' or 'W') as spades.hearts.diamonds.clubs.")
        .def("__str__", &tenace::Deal::toString, "The deal string from North.")
        .def("__repr__", [](const tenace::Deal& deal) {
            // A leader is shown only when one is set, so the text reads as the constructor call
            // that gives an equal deal.
            const std::string first = deal.leader() ? ", first='" + tenace::toString(*deal.leader()) + "'" : "";
            return "tenace.Deal('" + deal.toString() + "'" + first + ")";
        })
        .def(py::self == py::self);
    // A class with __eq__ and no __hash__ is unhashable in Python; this is what lets a Deal be a
    // dict key or a member of a set.
    defineValue(dealType);

    py::class_<tenace::Table> tableType(
        m, "Table",
        "Declarer's tricks for every seat and strain, the seat after the declarer on lead; in an ending, "
        "of its fewer tricks.");
    tableType
        .def(py::init([](const py::iterable& numbers) { return tableOf(numbers); }), "cells"_a,
             "The table of 20 numbers of tricks, 0 to 13: the strains C D H S NT of North, then of "
             "East, South and West, the order of to_numpy().flatten().")
        .def_static("from_dict", &tableFromDict, "seats"_a,
                    "The table of a dict as to_dict() gives it, {'N': {'C': 9, ..., 'NT': 8}, 'E': ...}: "
                    "every seat and strain, by any of their names.")
        .def("__getitem__",
             [](const tenace::Table& table, const py::tuple& cell) {
                 // Python passes table['N', 'NT'] as one tuple, so the number of parts has to be
                 // checked here; three parts raise a TypeError.
                 if (cell.size() != 2) throw py::type_error("a table cell is table[seat, strain]");
                 return table.tricks(cellPart<tenace::Seat>(cell[0], "seat", tenace::parseSeat),
                                     cellPart<tenace::Strain>(cell[1], "strain", tenace::parseStrain));
             },
             "cell"_a,
             "table['N', 'NT'] or table[0, 4]: the declarer's tricks; seats N E S W (0 to 3), strains "
             "C D H S NT (0 to 4), by any of their names.")
        .def("__len__", [](const tenace::Table& table) { return table.cells.size(); }, "20: the cells.")
        .def("__iter__",
             [](const tenace::Table& table) {
                 // Iterates over a list made at this moment. The iterator owns that list, so it
                 // does not depend on the table afterwards.
                 py::list cells;
                 for (const tenace::Seat seat : tenace::kSeats)
                     for (const tenace::Strain strain : tenace::kStrains)
                         cells.append(py::make_tuple(tenace::toString(seat), tenace::toString(strain),
                                                     table.tricks(seat, strain)));
                 return py::iter(cells);
             },
             "The cells as (seat, strain, tricks), seats N E S W, each with the strains C D H S NT.")
        .def_property_readonly("deal_tricks", [](const tenace::Table& table) { return int{table.dealTricks}; },
                               "The tricks the deal plays: 13, fewer in an ending.")
        .def("leader_tricks",
             [](const tenace::Table& table, const std::string& leader, const std::string& strain) {
                 return table.leaderTricks(tenace::parseSeat(leader), tenace::parseStrain(strain));
             },
             "leader"_a, "strain"_a, "The tricks the side of `leader` takes with that seat on lead.")
        .def("to_dict",
             [](const tenace::Table& table) {
                 // Filled in the order N E S W and C D H S NT, which a Python dict keeps, so the
                 // repr built from it always reads in that order.
                 py::dict seats;
                 for (const tenace::Seat seat : tenace::kSeats) {
                     py::dict strains;
                     for (const tenace::Strain strain : tenace::kStrains)
                         strains[py::str(tenace::toString(strain))] = table.tricks(seat, strain);
                     seats[py::str(tenace::toString(seat))] = strains;
                 }
                 return seats;
             },
             "{'N': {'C': 9, 'D': ..., 'NT': ...}, 'E': ..., ...}")
        .def("__str__", &tenace::Table::toString,
             "The rows N, S, E, W as the par report prints them; an ending's rows give the tricks of each strain.")
        .def("__repr__", [](const tenace::Table& table) { return "<tenace.Table " + py::repr(py::cast(table).attr("to_dict")()).cast<std::string>() + ">"; })
        .def(py::self == py::self);
    defineValue(tableType);

    py::class_<tenace::Par> parType(m, "Par", "The par result: perfect bidding by both sides, by duplicate scoring.");
    parType
        .def_readonly("score", &tenace::Par::score, "The par score from North-South's side; 0 when passed out.")
        .def_readonly("contracts", &tenace::Par::contracts, "Every par contract as the par report writes them, in auction order, by each declarer who makes the par score in it, e.g. ['4SX-1 E', '4SX-1 W']; empty when passed out.")
        .def_readonly("line", &tenace::Par::line, "The par report's line, 'Par: 4SX-1 E. N/S +100'.")
        .def("__str__", [](const tenace::Par& par) { return par.line; }, "The par report's line, 'Par: 4SX-1 E. N/S +100'.")
        .def("__repr__", [](const tenace::Par& par) { return "<tenace.Par '" + par.line + "'>"; });
    defineEquality(parType);
    defineValue(parType);

    py::class_<Position> positionType(m, "Position", "The values of a position, counted for the side of the seat to play.");
    positionType
        .def_readonly("seat", &Position::seat, "The seat to play, or None once every card dealt is played.")
        .def_readonly("tricks", &Position::tricks, "Its side's tricks from the trick in progress on, counted whole.")
        .def_property_readonly("cards", [](const Position& position) { return py::dict(py::cast(position.cards)); },
                               "Each legal card, in card order, with that value after the card (a new dict).")
        .def_readonly("best", &Position::best, "The cards worth `tricks`.")
        .def("__repr__", [](const Position& position) {
            return "<tenace.Position seat=" + py::repr(py::cast(position.seat)).cast<std::string>() +
                   " tricks=" + std::to_string(position.tricks) + ">";
        });
    defineEquality(positionType);
    defineValue(positionType);

    m.def("solve_table",
          [](const py::handle& dealItem, const std::optional<py::object>& strains,
             const std::optional<py::object>& declarers, Timeout timeout) -> py::object {
              // Arguments are turned into library values here, with the GIL held, because the
              // solving thread may not touch Python objects. The other solving functions follow
              // the same order.
              const tenace::Deal deal = dealOf(dealItem, "deal");
              // With neither filter the result is a Table. As soon as one is given, even if it
              // names everything, the result is a dict, so the return type depends on the
              // arguments and not on how many cells they select.
              if (!strains && !declarers)
                  return py::cast(runInterruptibly(
                      [&deal](const tenace::CancelToken& token) { return tenace::solveTable(deal, {&token}); }, {},
                      timeout));
              // A filter left at None means all strains here, and all seats below, so giving one
              // of the two restricts that direction alone.
              const std::vector<tenace::Strain> strainList =
                  strains ? namesOf<tenace::Strain>(*strains, "strains", tenace::parseStrain)
                          : std::vector<tenace::Strain>(tenace::kStrains.begin(), tenace::kStrains.end());
              const std::vector<tenace::Seat> seatList =
                  declarers ? namesOf<tenace::Seat>(*declarers, "declarers", tenace::parseSeat)
                            : std::vector<tenace::Seat>(tenace::kSeats.begin(), tenace::kSeats.end());
              // The lambda refers to the locals of this call, which stay alive while it waits for
              // the solve.
              const tenace::Table table = runInterruptibly(
                  [&](const tenace::CancelToken& token) { return tenace::solveTable(deal, strainList, seatList, {&token}); },
                  {}, timeout);
              // A partly solved table is not handed out as a Table, whose readers would take the
              // marker kUnsolvedCell for a number of tricks. Cells with the marker are left out of
              // the dict instead.
              py::dict seats;
              for (const tenace::Seat seat : tenace::kSeats) {
                  py::dict cells;
                  for (const tenace::Strain strain : tenace::kStrains)
                      if (const int tricks = table.tricks(seat, strain); tricks != tenace::kUnsolvedCell)
                          cells[py::str(tenace::toString(strain))] = tricks;
                  // A seat with no solved cell gets no key: with declarers='S' the result has the
                  // single key 'S'.
                  if (!cells.empty()) seats[py::str(tenace::toString(seat))] = cells;
              }
              return seats;
          },
          "deal"_a, py::kw_only(), "strains"_a = py::none(), "declarers"_a = py::none(), "timeout"_a = py::none(),
          "The deal's table: declarer's tricks for every seat and strain. With `strains` or "
          "`declarers` (names, or one name), only those cells are solved, and the result is a dict "
          "in to_dict()'s shape of those cells alone. `timeout` in seconds raises TimeoutError.");

    m.def("makes",
          [](const py::handle& dealItem, const std::string& contract, const std::string& declarer, Timeout timeout) {
              const tenace::Deal deal = dealOf(dealItem, "deal");
              // Parsed on the calling thread, so a bad contract or declarer is reported before the
              // search starts.
              const tenace::Contract bid = tenace::Contract::parse(contract);
              const tenace::Seat seat = tenace::parseSeat(declarer);
              return runInterruptibly(
                  [&](const tenace::CancelToken& token) {
                      // A contract of level n needs n + 6 tricks: 4S asks for 10, 3NT for 9. Only
                      // the strain and the level are passed on, so a double in the text has no
                      // effect on the answer.
                      return tenace::makes(deal, bid.strain, seat, bid.level + 6, {&token});
                  },
                  {}, timeout);
          },
          "deal"_a, "contract"_a, "declarer"_a, py::kw_only(), "timeout"_a = py::none(),
          "Whether `declarer` makes `contract` ('4S', '3NT'; a double changes nothing) against best "
          "defence: one search for the contract's tricks, cheaper than the table. `timeout` in "
          "seconds raises TimeoutError.");

    m.def("solve_tables",
          [](const py::iterable& items, int threads, const std::optional<py::function>& progress, Timeout timeout) {
              // The whole iterable is read and checked before any solving, so one bad entry stops
              // the call with nothing solved. deals.size() is taken before the push and so is the
              // index of the entry being read: the third is named "deals[2]".
              std::vector<tenace::Deal> deals;
              for (const py::handle item : items)
                  deals.push_back(dealOf(item, "deals[" + std::to_string(deals.size()) + "]"));
              return runWithProgress(progress, deals.size(), timeout,
                                     [&](const tenace::CancelToken& token, const tenace::Progress& counter) {
                                         return tenace::solveTables(deals, threads, {&token}, counter);
                                     });
          },
          "deals"_a, "threads"_a = 0, py::kw_only(), "progress"_a = py::none(), "timeout"_a = py::none(),
          "The tables of the deals (Deal objects or deal strings), in their order, on `threads` "
          "threads (0: every core). `progress(done, total)` is called on the calling thread as "
          "deals are done; `timeout` in seconds raises TimeoutError.");

    m.def("par",
          [](const tenace::Table& table, const py::object& boardNumber, std::optional<std::string> dealer,
             std::optional<std::string> vulnerable) {
              const std::optional<int> board = boardOf(boardNumber);
              // Refused as soon as either is given beside a board, since the board's number
              // already fixes both.
              if (board && (dealer || vulnerable))
                  throw tenace::InvalidInput("give either board or dealer and vulnerable, not both");
              // Without a dealer and a vulnerability the board's number decides, and board 1
              // stands in when there is none.
              if (!dealer && !vulnerable) return tenace::par(table, board.value_or(1));
              if (!dealer) throw tenace::InvalidInput("vulnerable needs a dealer");
              // A dealer alone means that neither side is vulnerable, while a vulnerability alone
              // was refused above.
              return tenace::par(table, tenace::parseSeat(*dealer), tenace::parseVulnerability(vulnerable.value_or("None")));
          },
          "table"_a, "board"_a = py::none(), py::kw_only(), "dealer"_a = py::none(), "vulnerable"_a = py::none(),
          "The par result under the board's dealer and vulnerability (board 1 when none is "
          "given), or under `dealer` ('N', 'E', 'S', 'W') and `vulnerable` ('None', 'NS', 'EW', 'All').");

    m.def("score",
          [](const std::string& contract, const std::string& declarer, int tricks, const py::object& vulnerable) {
              const tenace::Seat seat = tenace::parseSeat(declarer);
              bool declarerVulnerable = false;
              // A bool is taken as the state of the declarer's own side. A name describes the
              // whole board and is resolved for the declarer's seat: 'NS' with declarer 'E' gives
              // not vulnerable. Other types are refused, the ints 0 and 1 included.
              if (py::isinstance<py::bool_>(vulnerable))
                  declarerVulnerable = vulnerable.cast<bool>();
              else if (py::isinstance<py::str>(vulnerable))
                  declarerVulnerable = tenace::isVulnerable(tenace::parseVulnerability(vulnerable.cast<std::string>()), seat);
              else
                  throw py::type_error("vulnerable must be a bool or a vulnerability name, not " + typeName(vulnerable));
              return tenace::score(tenace::Contract::parse(contract), tricks, declarerVulnerable);
          },
          "contract"_a, "declarer"_a, "tricks"_a, "vulnerable"_a = false,
          "The declaring side's duplicate score of `contract` ('4S', '3NT', '5DX', '6HXX') when "
          "`declarer` took `tricks` of 13: positive when made, negative when defeated. `vulnerable` "
          "is whether the declarer's side is vulnerable, or the board's vulnerability by name "
          "('None', 'NS', 'EW', 'All').");
    m.def("imps", &tenace::imps, "difference"_a,
          "The IMPs a difference of scores is worth, with its sign: 0 up to 10 points, 24 from 4000.");
    m.def("matchpoints", [](const std::vector<int>& scores) { return tenace::matchpoints(scores); }, "scores"_a,
          "The matchpoints of each score among all of them, in their order: one for each score it "
          "beats and a half for each it ties; the top is len(scores) - 1.");

    m.def("solve_position",
          [](const py::handle& dealItem, const std::string& trumps, const std::string& declarer,
             const std::vector<std::string>& played, Timeout timeout) {
              // Goes through the same conversion as review and each entry of solve_positions, so
              // all three accept deals, names and cards in the same forms.
              const tenace::PositionRequest request = positionRequestOf(dealItem, trumps, declarer, played);
              return positionOf(runInterruptibly(
                  [&](const tenace::CancelToken& token) {
                      return tenace::solvePosition(request.deal, request.trumps, request.declarer, request.played,
                                                   {&token});
                  },
                  {}, timeout));
          },
          "deal"_a, "trumps"_a, "declarer"_a, "played"_a = std::vector<std::string>{}, py::kw_only(),
          "timeout"_a = py::none(),
          "The values of the position the cards played (from the opening lead by the deal's first "
          "seat, or the declarer's left-hand opponent) lead to. A card "
          "that cannot be played raises ValueError naming it; `timeout` in seconds raises TimeoutError.");

    m.def("solve_positions",
          [](const py::iterable& items, int threads, const std::optional<py::function>& progress, Timeout timeout) {
              std::vector<tenace::PositionRequest> requests;
              // requests.size() is the index of the entry at hand, as it is read before the push.
              // As in solve_tables, all entries are checked before the first is solved.
              for (const py::handle item : items) requests.push_back(positionRequestOf(item, requests.size()));
              const std::vector<tenace::PositionValues> values = runWithProgress(
                  progress, requests.size(), timeout,
                  [&](const tenace::CancelToken& token, const tenace::Progress& counter) {
                      return tenace::solvePositions(requests, threads, {&token}, counter);
                  });
              // Converted one by one after the solve, which keeps the results in the order of the
              // requests.
              std::vector<Position> positions;
              for (const tenace::PositionValues& value : values) positions.push_back(positionOf(value));
              return positions;
          },
          "positions"_a, "threads"_a = 0, py::kw_only(), "progress"_a = py::none(), "timeout"_a = py::none(),
          "The values of every position, in their order, on `threads` threads (0: every core): each "
          "position a tuple (deal, trumps, declarer) or (deal, trumps, declarer, played), or a dict "
          "of those keys, as solve_position takes them. `progress(done, total)` is called on the "
          "calling thread; `timeout` in seconds raises TimeoutError.");

    py::class_<tenace::ReviewedCard> reviewedCardType(m, "ReviewedCard", "A card of a reviewed play.");
    reviewedCardType
        .def_property_readonly("seat", [](const tenace::ReviewedCard& card) { return tenace::toString(card.seat); },
                               "The seat that played the card.")
        .def_property_readonly("card", [](const tenace::ReviewedCard& card) { return cardText(card.card); }, "The card, as 'SK'.")
        .def_readonly("declarer_tricks", &tenace::ReviewedCard::declarerTricks,
                      "The declarer's tricks in the whole deal after the card: those won plus best play on.")
        .def_readonly("cost", &tenace::ReviewedCard::cost, "The tricks the card gave away for its side; 0 for a best card.")
        .def(py::self == py::self)
        .def("__repr__", [](const tenace::ReviewedCard& card) {
            return "<tenace.ReviewedCard " + tenace::toString(card.seat) + " " + cardText(card.card) +
                   " declarer_tricks=" + std::to_string(card.declarerTricks) + " cost=" + std::to_string(card.cost) + ">";
        });
    defineValue(reviewedCardType);

    py::class_<tenace::ReviewedClaim> reviewedClaimType(m, "ReviewedClaim", "The claim a reviewed play ends in.");
    reviewedClaimType
        .def_readonly("tricks", &tenace::ReviewedClaim::tricks, "The tricks claimed for the declarer, in the whole deal.")
        .def_readonly("declarer_tricks", &tenace::ReviewedClaim::declarerTricks,
                      "The declarer's tricks with best play where the claim was made.")
        .def(py::self == py::self)
        .def("__repr__", [](const tenace::ReviewedClaim& claim) {
            return "<tenace.ReviewedClaim tricks=" + std::to_string(claim.tricks) +
                   " declarer_tricks=" + std::to_string(claim.declarerTricks) + ">";
        });
    defineValue(reviewedClaimType);

    py::class_<tenace::PlayReview> reviewType(m, "Review", "The double-dummy review of a played deal; every value counts the declarer's tricks in the whole deal.");
    reviewType
        .def_property_readonly("declarer", [](const tenace::PlayReview& review) { return tenace::toString(review.declarer); }, "The declarer.")
        .def_property_readonly("strain", [](const tenace::PlayReview& review) { return tenace::toString(review.strain); }, "The trumps, or 'NT'.")
        .def_readonly("start", &tenace::PlayReview::start, "The declarer's tricks with best play before the opening lead.")
        .def_readonly("cards", &tenace::PlayReview::cards, "A ReviewedCard for each card played, in order.")
        .def_readonly("claim", &tenace::PlayReview::claim, "The ReviewedClaim the play ends in, or None.")
        .def("to_dict", &reviewDict,
             "The review as tenace-batch --review writes it in JSON: {'declarer': 'S', 'strain': 'NT', 'start': 9, "
             "'cards': [{'seat': 'W', 'card': 'SK', 'declarer_tricks': 9, 'cost': 0}, ...], "
             "'claim': {'tricks': 10, 'declarer_tricks': 10}}, the claim only when there is one.")
        .def(py::self == py::self)
        .def("__repr__", [](const tenace::PlayReview& review) {
            return "<tenace.Review " + tenace::toString(review.declarer) + " " + tenace::toString(review.strain) +
                   " start=" + std::to_string(review.start) + " cards=" + std::to_string(review.cards.size()) + ">";
        });
    defineValue(reviewType);

    m.def("review",
          [](const py::handle& dealItem, const std::string& trumps, const std::string& declarer,
             const std::vector<std::string>& played, std::optional<int> claim, Timeout timeout) {
              // The cards are only parsed here; whether each could be played is left to the
              // library's review. `claim` goes through as given, and None means that no claim ends
              // the play.
              const tenace::PositionRequest request = positionRequestOf(dealItem, trumps, declarer, played);
              return runInterruptibly(
                  [&](const tenace::CancelToken& token) {
                      return tenace::review(request.deal, request.trumps, request.declarer, request.played, claim,
                                            {&token});
                  },
                  {}, timeout);
          },
          "deal"_a, "trumps"_a, "declarer"_a, "played"_a = std::vector<std::string>{}, "claim"_a = py::none(),
          py::kw_only(), "timeout"_a = py::none(),
          "The double-dummy review of the cards played (from the opening lead by the deal's first "
          "seat, or the declarer's left-hand opponent), followed by a claim "
          "of `claim` tricks for the declarer when given: the declarer's tricks with best play before "
          "the lead and after each card, and what each card cost its side. A card that cannot be "
          "played raises ValueError naming the trick and the card; `timeout` in seconds raises TimeoutError.");

    // Not given defineValue or an equality: a game changes with every card, so a hash by state
    // would not hold. Games compare by identity and cannot be pickled.
    py::class_<PythonGame>(m, "Game", "A deal played card by card, its table kept warm for every position.")
        .def(py::init<const tenace::Deal&, const std::string&, const std::string&>(), "deal"_a, "trumps"_a, "declarer"_a)
        .def("play", &PythonGame::play, "card"_a, "Plays a card of the seat to play ('S5'); an illegal one raises ValueError.")
        .def("undo", &PythonGame::undo, "Takes back the last card played.")
        .def("values", &PythonGame::values, py::kw_only(), "timeout"_a = py::none(),
             "The values of the current position, as solve_position gives them; `timeout` in seconds "
             "raises TimeoutError.")
        .def_property_readonly("played", &PythonGame::played, "The cards played so far.")
        .def_property_readonly("trick", &PythonGame::trick, "The cards of the trick in progress, in the order played; empty between tricks.")
        .def_property_readonly("deal", &PythonGame::deal, "The deal played.")
        .def_property_readonly("trumps", &PythonGame::trumps, "The trumps, or 'NT'.")
        .def_property_readonly("declarer", &PythonGame::declarer, "The declarer.")
        .def_property_readonly("seat_to_play", &PythonGame::seatToPlay, "The seat to play, or None once every card dealt is played.")
        .def_property_readonly("tricks_won", &PythonGame::tricksWon, "The tricks each side has won so far, {'NS': 3, 'EW': 1}.")
        .def("__repr__", &PythonGame::repr);

    // __iter__ gives the reader itself, so it can be gone through once: a second loop goes on
    // where the first stopped instead of starting again.
    py::class_<PythonBoardReader>(m, "_BoardReader", "The reader behind tenace.read_boards.")
        .def(py::init<const std::string&, bool, const std::string&>(), "source"_a, "is_path"_a, "name"_a)
        .def("__iter__", [](PythonBoardReader& reader) -> PythonBoardReader& { return reader; })
        .def("__next__", &PythonBoardReader::next);

    // Maps the C++ exception thrown by PythonDealer::next to a Python class of the same name,
    // which callers can also catch as a RuntimeError.
    py::register_exception<tenace::NoDealFound>(m, "NoDealFound", PyExc_RuntimeError);
    py::class_<PythonDealer>(m, "_Dealer", "The dealer behind tenace.deal.")
        .def(py::init([](uint64_t seed, const std::string& condition,
                         const std::map<std::string, std::string>& fixed, uint64_t maxTries) {
                 // maxTries is handed over twice: to the library's dealer, and to PythonDealer,
                 // which counts its rounds against it.
                 return PythonDealer{tenace::Dealer(seed, condition, fixedHands(fixed), maxTries), maxTries};
             }),
             "seed"_a, "condition"_a, "fixed"_a, "max_tries"_a)
        .def("next", &PythonDealer::next,
             "The next deal that satisfies the condition; NoDealFound after max_tries deals without one.");
    // Comes last, so that any of the classes above it uses in its signatures or default values are
    // registered by then.
    bindSimulations(m);
}
