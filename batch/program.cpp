/*
 * Turns the command line into a list of inputs and a BatchSettings, then hands both to runBatch,
 * whose status becomes the program's. Options bind to locals or straight to the settings, so the
 * values set beforehand are the defaults. The maps that check the format and the parts also
 * translate them once parsing has succeeded. What depends on two options, or on the final thread
 * count, is settled only after the parse.
 */
#include "batch/program.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <iostream>
#include <thread>

#include <CLI/CLI.hpp>
#include <unistd.h>

#include "batch/runner.h"
#include "solver/transtable.h"
#include "tenace/solve.h"

// `threads` must be positive, as it is a divisor; the caller ensures this by its default of at
// least 1 and the range check on -j. With 16 GiB of memory and 8 threads the share is 512 MiB. The
// lower clamp wins over the quarter: with enough threads the tables together may take more than
// that.
uint64_t defaultTableBytes(int threads) {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // sysconf gives -1 for a value it cannot tell, which the unsigned casts below would turn into
    // a huge size.
    if (pages <= 0 || pageSize <= 0) return TranspositionTable::kDefaultBudgetBytes;
    const uint64_t share = static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) / 4 /
                           static_cast<uint64_t>(threads);
    return std::clamp(share, tenace::kMinimumTableBytes, TranspositionTable::kDefaultBudgetBytes);
}

int runBatchProgram(int argc, const char* const* argv) {
    CLI::App app{
        "Double-dummy tables and par contracts for many deals, read from PBN or LIN files or from "
        "deal lines (a PBN deal string, or the hands of North, East, South and West; either may be "
        "followed by a board number).",
        "tenace-batch"};
    std::vector<std::string> inputs;
    BatchSettings settings;
    // hardware_concurrency may return 0 when the count is unknown. This is set before the options
    // are declared because the help text of -j quotes it.
    settings.threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::string tableMemory;
    bool quiet = false;
    const std::map<std::string, OutputFormat> formats = {{"text", OutputFormat::text},
                                                         {"json", OutputFormat::json},
                                                         {"csv", OutputFormat::csv},
                                                         {"pbn", OutputFormat::pbn}};
    app.add_option("FILE", inputs,
                   "PBN or LIN files, or files of deal lines; standard input when none is given, or "
                   "for -");
    // The default must be a key of `formats`, since it is looked up there with at(), which throws
    // for an unknown key.
    std::string format = "text";
    app.add_option("-f,--format", format, "Output format: text (the default), json, csv or pbn")
        ->check(CLI::IsMember(formats))
        ->type_name("FORMAT");
    app.add_option("-j,--threads", settings.threads,
                   "Threads solving at once (default: every core, here " +
                       std::to_string(settings.threads) + ")")
        ->check(CLI::Range(1, 4096))
        ->type_name("N");
    app.add_option("--table-memory", tableMemory,
                   "Byte budget of each thread's transposition table, e.g. 512M or 1G (default: a "
                   "quarter of the memory shared by the threads, at most 1G; at least 1M)")
        ->check(
            [](const std::string& text) -> std::string {
                const auto bytes = readByteCount(text);
                // CLI11 takes a returned text as the error to show and an empty one as acceptance.
                if (!bytes) return "not a byte count such as 512M: " + text;
                if (*bytes < tenace::kMinimumTableBytes) return "below 1M: " + text;
                return {};
            },
            "")
        ->type_name("SIZE");
    const std::map<std::string, ResultParts> partNames = {{"table", ResultParts::table},
                                                          {"par", ResultParts::par}};
    // Stays empty when the option is not given, which leaves settings.parts at its own default.
    std::string only;
    app.add_option("--only", only,
                   "Write only the table of tricks (table) or only the par (par): those PBN tags, "
                   "JSON fields, csv columns or text lines")
        ->check(CLI::IsMember(partNames))
        ->type_name("table|par");
    app.add_flag("--keep-existing", settings.keepExisting,
                 "Keep the result tags a PBN game already holds as they are, adding only those "
                 "it lacks; a game with DoubleDummyTricks is not solved but takes its table "
                 "from it, in every format");
    app.add_flag("-q,--quiet", quiet, "No progress line on standard error");
    app.add_flag("--review", settings.review,
                 "Also review each record's play (PBN's play section, LIN's cards): the "
                 "declarer's double-dummy tricks after every card and what each card cost; "
                 "with json, text or csv");
    app.set_version_flag("--version", "tenace-batch " TENACE_VERSION);
    try {
        // CLI11 also leaves the parse by an exception for --help and --version; their exit code is
        // 0, which tells them from real errors.
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // Cleared so that a failed write below is not explained by an older error; if it is still
        // 0 then, the message gives no reason.
        errno = 0;
        // exit prints the help, version or error text. Whatever nonzero code CLI11 has for the
        // error, the program's status for bad usage is 2.
        if (app.exit(error) != 0) return 2;
        // --help or --version: written whole, or the run failed.
        if (std::cout << std::flush) return 0;
        std::cerr << "tenace-batch: cannot write the output"
                  << (errno != 0 ? std::string(": ") + std::strerror(errno) : "") << '\n';
        return 1;
    }
    settings.format = formats.at(format);
    if (!only.empty()) settings.parts = partNames.at(only);
    if (settings.review && settings.format == OutputFormat::pbn) {
        std::cerr << "tenace-batch: --review writes json, text or csv, not pbn\n"
                  << "Run with --help for more information.\n";
        return 2;
    }
    // The default waits until here because it depends on the final -j. The dereference relies on
    // the option's check, which has already read the same text successfully.
    settings.tableBytes = tableMemory.empty() ? defaultTableBytes(settings.threads)
                                              : *readByteCount(tableMemory);
    settings.progress = !quiet && isatty(STDERR_FILENO);
    return runBatch(inputs, settings);
}
