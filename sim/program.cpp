/*
 * Parses the command line into one of three subcommands and turns the outcome into an exit status.
 * Contracts and leads build a question, check the fixed cards and condition, then call
 * runSimulation with one callable that simulates and one that makes a deal writer, so seeding,
 * progress, Ctrl-C and output are handled once for both. Merge simulates nothing and combines JSON
 * reports. The cancel token is global because a signal handler takes no context; the run gets a
 * pointer to it in its options.
 */
#include "sim/program.h"

#include <csignal>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <thread>

#include <CLI/CLI.hpp>
#include <unistd.h>

#include "batch/program.h"
#include "batch/progress_line.h"
#include "sim/deal_writer.h"
#include "sim/report.h"

namespace {

// Set by Ctrl-C: the run stops, and its results so far are written.
tenace::CancelToken interruption;

// Cancels the token and no more: runSimulation writes the results later, since stream output is
// not allowed in a signal handler.
void onInterrupt(int) { interruption.cancel(); }

// What contracts and leads share: the deals, the run, the output.
struct RunOptions {
    tenace::SimulationDeals deals;
    // Empty when --seed is not given, which keeps an explicit --seed 0 apart from a request for a
    // fresh seed.
    std::optional<uint64_t> seed;
    std::string vulnerable = "None";
    int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::string format = "text";
    std::string writeDeals;
    std::string dealFormat;
    bool quiet = false;
};

// The keys serve twice: IsMember admits them at parsing and at() looks them up later, so a name
// that passed is found.
const std::map<std::string, ReportFormat> kReportFormats = {
    {"text", ReportFormat::text}, {"json", ReportFormat::json}, {"csv", ReportFormat::csv}};
const std::map<std::string, DealFormat> kDealFormats = {
    {"lines", DealFormat::lines}, {"pbn", DealFormat::pbn}, {"json", DealFormat::json}, {"csv", DealFormat::csv}};

// CLI11 keeps references to these fields and fills them during parse, so `options` must outlive
// the parsing.
void addRunOptions(CLI::App& command, RunOptions& options) {
    command.add_option("--deals", options.deals.count, "Deals to solve (default 1000)")->type_name("N");
    command.add_option("--seed", options.seed,
                       "Seed of the deals (default: a fresh one, written in the results)")
        ->type_name("N");
    command.add_option("--start", options.deals.start,
                       "Number of the first deal (default 0): runs over adjoining numbers merge")
        ->type_name("N");
    command.add_option("-c,--condition", options.deals.condition,
                       "Condition every deal satisfies, e.g. 'hcp(north) >= 15 && shape(north, any 4333)'")
        ->type_name("EXPR");
    const char* names[] = {"north", "east", "south", "west"};
    // The place in `names` is the index into `fixed`, so the order matters: seat 0 gives
    // "-n,--north" and fills fixed[0].
    for (int seat = 0; seat < 4; ++seat)
        command.add_option(std::string("-") + names[seat][0] + ",--" + names[seat], options.deals.fixed[seat],
                           std::string("Cards fixed for ") + names[seat] + ", spades.hearts.diamonds.clubs")
            ->type_name("HAND");
    command.add_option("--max-tries", options.deals.maxTries,
                       "Deals tried for each deal before the condition counts as too rare (default 1000000)")
        ->type_name("N");
    command.add_option("--vulnerable", options.vulnerable, "Vulnerability: None (the default), NS, EW or All")
        ->type_name("WHO");
    command.add_option("-j,--threads", options.threads, "Threads solving at once (default: every core)")
        ->check(CLI::Range(1, 4096))
        ->type_name("N");
    command.add_option("-f,--format", options.format, "Results as text (the default), json or csv")
        ->check(CLI::IsMember(kReportFormats))
        ->type_name("FORMAT");
    command.add_option("--write-deals", options.writeDeals,
                       "Write every deal and its values to FILE: PBN for .pbn, JSON Lines for .json "
                       "or .jsonl, CSV for .csv, deal lines otherwise")
        ->type_name("FILE");
    command.add_option("--deal-format", options.dealFormat, "Format of --write-deals: lines, pbn, json or csv")
        ->check(CLI::IsMember(kDealFormats))
        ->type_name("FORMAT");
    command.add_flag("-q,--quiet", options.quiet, "No progress line on standard error");
}

// The deal file and its writer.
struct DealOutput {
    // Declared before the writer so that it is destroyed after it: the writer is made on this
    // stream.
    std::ofstream file;
    std::unique_ptr<DealWriter> writer;
};

// Runs the simulation with the options' deals, progress, Ctrl-C and deal file, and writes the
// results. Returns the exit status.
template <typename Simulate>
int runSimulation(const RunOptions& options, const Simulate& simulate,
                  const std::function<std::unique_ptr<DealWriter>(std::ostream&, DealFormat)>& makeWriter) {
    tenace::SimulationDeals deals = options.deals;
    // Two 32-bit draws make one 64-bit seed, one in each half; the 64-bit factor widens the
    // product before it could overflow. Draws of 1 and 5 give 4294967296 + 5 = 4294967301.
    deals.seed = options.seed ? *options.seed : std::random_device{}() * (uint64_t{1} << 32) + std::random_device{}();
    tenace::SimulationRun run;
    run.threads = options.threads;
    run.options.tableBytes = defaultTableBytes(options.threads);
    run.options.cancel = &interruption;
    ProgressLine progress(!options.quiet && isatty(STDERR_FILENO), deals.count);
    run.progress = [&progress](size_t done, size_t) { progress.draw(done); };
    DealOutput dealOutput;
    // Opened before the simulation, so that an unwritable path fails at once and not after the
    // solving. Opening empties an existing file.
    if (!options.writeDeals.empty()) {
        dealOutput.file.open(options.writeDeals);
        if (!dealOutput.file) {
            std::cerr << "tenace-sim: cannot write " << options.writeDeals << "\n";
            return 1;
        }
        const DealFormat format = options.dealFormat.empty() ? dealFormatOfName(options.writeDeals)
                                                             : kDealFormats.at(options.dealFormat);
        dealOutput.writer = makeWriter(dealOutput.file, format);
        // The callbacks hold references to locals of this function, which live until simulate has
        // returned.
        run.dealSolved = [&dealOutput](const tenace::SimulatedDeal& deal) { dealOutput.writer->write(deal); };
    }
    // Until here Ctrl-C keeps its earlier effect. The braces zero sa_flags, so the handler stays
    // in place after a first signal, and a second Ctrl-C cancels again instead of killing the run.
    struct sigaction interrupt {};
    interrupt.sa_handler = onInterrupt;
    sigemptyset(&interrupt.sa_mask);
    sigaction(SIGINT, &interrupt, nullptr);
    const SimulationResults results = simulate(deals, run);
    progress.clear();
    writeResults(std::cout, results, kReportFormats.at(options.format));
    // Both streams are flushed before the signal is raised below: a process ended by a signal runs
    // no destructors and would lose what is buffered.
    std::cout.flush();
    if (dealOutput.file.is_open()) dealOutput.file.flush();
    const bool stopped = std::visit([](const auto& r) { return r.stopped; }, results);
    // The deals left form a run of their own: with --start 0 --deals 1000 and 300 solved, the hint
    // says --start 300 --deals 700. The seed is named because it may be a fresh one.
    if (stopped) {
        const uint64_t solved = std::visit([](const auto& r) { return r.solved; }, results);
        std::cerr << "tenace-sim: interrupted after " << solved << " deals; --start "
                  << deals.start + solved << " --deals " << deals.count - solved << " --seed " << deals.seed
                  << " takes up from there\n";
        // With the default action restored, the raised signal ends the process, so a calling shell
        // sees a program that was interrupted.
        std::signal(SIGINT, SIG_DFL);
        std::raise(SIGINT);
    }
    // A failed write leaves the stream in a failed state, so one check covers the whole output.
    if (!std::cout) {
        std::cerr << "tenace-sim: cannot write the output\n";
        return 1;
    }
    return 0;
}

// Folds the reports from left to right into the first one. Writing waits until the last is merged,
// so an unreadable or incompatible file leaves standard output empty.
int runMerge(const std::vector<std::string>& files, const std::string& format) {
    std::optional<SimulationResults> merged;
    for (const std::string& name : files) {
        std::ifstream in(name);
        if (!in) {
            std::cerr << "tenace-sim: cannot read " << name << "\n";
            return 1;
        }
        try {
            const SimulationResults results = resultsOfJson(nlohmann::json::parse(in));
            if (merged) mergeResults(*merged, results);
            else merged = results;
        } catch (const std::exception& error) {
            std::cerr << "tenace-sim: " << name << ": " << error.what() << "\n";
            return 1;
        }
    }
    writeResults(std::cout, *merged, kReportFormats.at(format));
    return std::cout.flush() ? 0 : 1;
}

}  // namespace

int runSimProgram(int argc, const char* const* argv) {
    CLI::App app{"Single-dummy questions answered by simulation: random deals under conditions, each "
                 "solved double dummy on every core.",
                 "tenace-sim"};
    // Exactly one subcommand must be given, so once merge and contracts are ruled out below, the
    // run is leads.
    app.require_subcommand(1);
    app.set_version_flag("--version", "tenace-sim " TENACE_VERSION);

    RunOptions contractOptions;
    std::vector<std::string> pairs;
    std::vector<std::string> compare;
    CLI::App* contracts = app.add_subcommand(
        "contracts", "The tricks of declarers in strains, and two contracts compared at IMPs and matchpoints");
    addRunOptions(*contracts, contractOptions);
    contracts->add_option("-p,--pair", pairs, "A strain and its declarer, as NT:N or S:S (repeatable)")
        ->type_name("STRAIN:SEAT");
    contracts->add_option("--compare", compare, "Two contracts and their declarers, as 4S:S 3NT:N")
        ->expected(2)
        ->type_name("CONTRACT:SEAT");

    RunOptions leadOptions;
    std::string contract;
    CLI::App* leads = app.add_subcommand(
        "leads", "Every opening lead of the leader's hand (fixed whole) against a contract, ranked");
    addRunOptions(*leads, leadOptions);
    leads->add_option("--contract", contract, "The contract and its declarer, as 3NT:S")
        ->required()
        ->type_name("CONTRACT:SEAT");

    std::vector<std::string> reports;
    std::string mergeFormat = "json";
    CLI::App* merge = app.add_subcommand(
        "merge", "The JSON results of runs over adjoining deal numbers, merged into the run over them all");
    merge->add_option("FILE", reports, "JSON results of tenace-sim")->required();
    merge->add_option("-f,--format", mergeFormat, "Results as json (the default), text or csv")
        ->check(CLI::IsMember(kReportFormats))
        ->type_name("FORMAT");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // CLI11 reports --help and --version by exceptions too, with exit code 0, and app.exit
        // prints their text. Real parse errors become status 2.
        if (app.exit(error) != 0) return 2;
        return std::cout.flush() ? 0 : 1;
    }
    if (merge->parsed()) return runMerge(reports, mergeFormat);

    const auto usageError = [](const std::string& message) {
        std::cerr << "tenace-sim: " << message << "\nRun with --help for more information.\n";
        return 2;
    };
    try {
        if (contracts->parsed()) {
            tenace::ContractQuestion question;
            question.vulnerability = tenace::parseVulnerability(contractOptions.vulnerable);
            for (const std::string& pair : pairs) question.pairs.push_back(parsePair(pair));
            if (!compare.empty()) question.compare = {parsePlayed(compare[0]), parsePlayed(compare[1])};
            if (!question.compare && question.pairs.empty()) return usageError("contracts needs --pair or --compare");
            // The fixed cards and condition are judged before any file is written.
            tenace::simulationDeal(contractOptions.deals, 0);
            // The lambdas hold `question` by reference, which works because runSimulation is done
            // with them, and has destroyed the writer, before it returns.
            return runSimulation(
                contractOptions,
                [&question](const tenace::SimulationDeals& deals, const tenace::SimulationRun& run) {
                    return SimulationResults(tenace::simulateContracts(deals, question, run));
                },
                [&question](std::ostream& out, DealFormat format) { return contractDealWriter(out, format, question); });
        }
        tenace::LeadQuestion question;
        question.vulnerability = tenace::parseVulnerability(leadOptions.vulnerable);
        question.contract = parsePlayed(contract);
        // Called for the exceptions it may raise; the deal is dropped. It has to precede
        // runSimulation, which would empty an existing deal file.
        tenace::simulationDeal(leadOptions.deals, 0);
        return runSimulation(
            leadOptions,
            [&question](const tenace::SimulationDeals& deals, const tenace::SimulationRun& run) {
                return SimulationResults(tenace::simulateLeads(deals, question, run));
            },
            [&](std::ostream& out, DealFormat format) {
                return leadDealWriter(out, format, question, leadOptions.deals);
            });
    } catch (const tenace::NoDealFound& error) {
        // No matching deal gives status 1 without a usage hint; bad text, such as a contract
        // without a colon, gives 2.
        std::cerr << "tenace-sim: " << error.what() << "\n";
        return 1;
    } catch (const tenace::InvalidInput& error) {
        return usageError(error.what());
    }
}
