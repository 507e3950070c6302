/*
 * Binds three calls for Python: two that deal hands and answer a question about them, and one that
 * joins two JSON reports. A simulation call turns its plain arguments into deal and question
 * structures, so bad input throws before a run starts, then passes a callable to runSimulation.
 * That wraps it in a cancellable run, feeds solved deals to an optional writer, and returns report
 * text, deal lines and an interrupted flag. The writer fills a string stream owned by the
 * binding's lambda, which has to outlive the run.
 */
#include "python/simulations.h"

#include <pybind11/stl.h>

#include <atomic>
#include <memory>
#include <optional>
#include <sstream>

#include "python/interruptible.h"
#include "sim/deal_writer.h"
#include "sim/report.h"
#include "tenace/tenace.h"

namespace py = pybind11;
using namespace py::literals;
using python_support::runInterruptibly;

namespace {

using Fixed = std::map<std::string, std::string>;

tenace::SimulationDeals dealsOf(uint64_t seed, uint64_t start, uint64_t count, const std::string& condition,
                                const Fixed& fixed, uint64_t maxTries) {
    tenace::SimulationDeals deals;
    deals.seed = seed;
    deals.start = start;
    deals.count = count;
    deals.condition = condition;
    // Throws InvalidInput when two keys name the same seat, so a bad mapping ends the call before
    // any deal is made.
    deals.fixed = fixedHands(fixed);
    deals.maxTries = maxTries;
    return deals;
}

// Runs `simulate(run)` without the GIL, calling `progress(done, total)` (unless None) as deals
// are solved; Ctrl-C stops the run and is answered with its results so far.
template <typename Simulate>
py::tuple runSimulation(const Simulate& simulate, uint64_t total, int threads,
                        std::unique_ptr<DealWriter> writer, const std::ostringstream& dealLines,
                        const py::object& progress) {
    // Atomic because the run stores the count while `report` reads it, possibly from another
    // thread.
    std::atomic<uint64_t> done{0};
    // Empty until `simulate` returns, which is how the handler below tells a stopped run with
    // results from one that has none.
    std::optional<SimulationResults> results;
    const auto work = [&](const tenace::CancelToken& token) {
        tenace::SimulationRun run;
        run.threads = threads;
        run.options.cancel = &token;
        run.progress = [&done](size_t solved, size_t) { done.store(solved); };
        // Left unset without a writer; with one, deals go into the stream behind `dealLines`,
        // which is read back once the run is over.
        if (writer) run.dealSolved = [&writer](const tenace::SimulatedDeal& deal) { writer->write(deal); };
        results = simulate(run);
        return true;
    };
    uint64_t reported = 0;
    const auto report = [&] {
        // Skips the call when the count has not moved since the last one, so `progress` never sees
        // the same number twice in a row, nor an initial 0.
        if (progress.is_none() || done.load() == reported) return;
        reported = done.load();
        // Calls into Python, so `report` must run with the GIL held; an exception raised by the
        // callback surfaces here as error_already_set.
        progress(reported, total);
    };
    bool interrupted = false;
    try {
        runInterruptibly(work, report);
        // Deals solved after the last report inside the run would otherwise go unannounced.
        report();
    } catch (py::error_already_set& error) {
        // Any other Python error, such as one raised by `progress`, goes on to the caller, and so
        // does a Ctrl-C that left no results to give back.
        if (!error.matches(PyExc_KeyboardInterrupt) || !results) throw;
        interrupted = true;
    }
    py::object deals = py::none();
    if (writer) deals = py::str(dealLines.str());
    return py::make_tuple(resultsJson(*results).dump(), deals, interrupted);
}

}  // namespace

// Seats missing from the mapping keep an empty string.
std::array<std::string, 4> fixedHands(const Fixed& fixed) {
    std::array<std::string, 4> hands;
    // Kept apart from the hands because a named hand may itself be empty: {"N": "", "north": "AK"}
    // must still be refused.
    std::array<bool, 4> named{};
    for (const auto& [seatName, hand] : fixed) {
        const int seat = static_cast<int>(tenace::parseSeat(seatName));
        if (named[seat]) throw tenace::InvalidInput("bad fixed cards: " + seatName + " named twice");
        named[seat] = true;
        hands[seat] = hand;
    }
    return hands;
}

void bindSimulations(py::module_& m) {
    // The argument names at the end pair with the lambda's parameters by position, so both lists
    // have to change together.
    m.def("_simulate_contracts",
          [](uint64_t seed, uint64_t start, uint64_t count, const std::string& condition, const Fixed& fixed,
             uint64_t maxTries, const std::vector<std::string>& pairs, const std::vector<std::string>& compare,
             const std::string& vulnerable, int threads, bool keepDeals, const py::object& progress) {
              const tenace::SimulationDeals deals = dealsOf(seed, start, count, condition, fixed, maxTries);
              tenace::ContractQuestion question;
              question.vulnerability = tenace::parseVulnerability(vulnerable);
              for (const std::string& pair : pairs) question.pairs.push_back(parsePair(pair));
              // An empty list means no comparison; a single contract has nothing to be compared
              // with.
              if (compare.size() != 0 && compare.size() != 2)
                  throw tenace::InvalidInput("compare takes two contracts, as ('4S:S', '3NT:N')");
              if (compare.size() == 2) question.compare = {parsePlayed(compare[0]), parsePlayed(compare[1])};
              // Declared here rather than in runSimulation because the writer is built on it and
              // its text is read after the run.
              std::ostringstream lines;
              std::unique_ptr<DealWriter> writer;
              if (keepDeals) writer = contractDealWriter(lines, DealFormat::json, question);
              return runSimulation(
                  [&](const tenace::SimulationRun& run) {
                      return SimulationResults(tenace::simulateContracts(deals, question, run));
                  },
                  count, threads, std::move(writer), lines, progress);
          },
          "seed"_a, "start"_a, "count"_a, "condition"_a, "fixed"_a, "max_tries"_a, "pairs"_a, "compare"_a,
          "vulnerable"_a, "threads"_a, "keep_deals"_a, "progress"_a);

    m.def("_simulate_leads",
          [](uint64_t seed, uint64_t start, uint64_t count, const std::string& condition, const Fixed& fixed,
             uint64_t maxTries, const std::string& contract, const std::string& vulnerable, int threads,
             bool keepDeals, const py::object& progress) {
              const tenace::SimulationDeals deals = dealsOf(seed, start, count, condition, fixed, maxTries);
              const tenace::LeadQuestion question{parsePlayed(contract), tenace::parseVulnerability(vulnerable)};
              std::ostringstream lines;
              std::unique_ptr<DealWriter> writer;
              // Unlike the contract writer, this one is also given the deals' description.
              if (keepDeals) writer = leadDealWriter(lines, DealFormat::json, question, deals);
              return runSimulation(
                  [&](const tenace::SimulationRun& run) {
                      return SimulationResults(tenace::simulateLeads(deals, question, run));
                  },
                  count, threads, std::move(writer), lines, progress);
          },
          "seed"_a, "start"_a, "count"_a, "condition"_a, "fixed"_a, "max_tries"_a, "contract"_a, "vulnerable"_a,
          "threads"_a, "keep_deals"_a, "progress"_a);

    m.def("_merge_reports",
          [](const std::string& first, const std::string& second) {
              SimulationResults merged = resultsOfJson(nlohmann::json::parse(first));
              // Folds the second report into `merged` in place; text that is not valid JSON throws
              // from parse before this point.
              mergeResults(merged, resultsOfJson(nlohmann::json::parse(second)));
              return resultsJson(merged).dump();
          },
          "first"_a, "second"_a, "The two reports merged, as tenace-sim merge merges them.");
}
