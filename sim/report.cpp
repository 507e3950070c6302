/*
 * Converts simulation results to JSON, CSV and text, and reads the JSON back. resultsJson and
 * writeResults look at which alternative the variant holds and pass it to the contracts or leads
 * functions; resultsOfJson makes the same choice from the report's "analysis" member. The readers
 * take the deals, the question and the counts, and pass over the means and errors. Names made by
 * pairName and playedName are parsed again by parsePair and parsePlayed, so writer, reader and
 * names have to change together.
 */
#include "sim/report.h"

#include <charconv>
#include <cstdio>

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

constexpr int kLevels = 7;

// "S" then the rest after the colon, or InvalidInput.
std::pair<std::string, std::string> splitAtColon(const std::string& text, const char* what) {
    // The split is at the first colon, so "3NT:N" gives "3NT" and "N"; a further colon stays in
    // the second part. An empty part passes here and is left to the callers' parsers.
    const size_t colon = text.find(':');
    if (colon == std::string::npos)
        throw tenace::InvalidInput("\"" + text + "\" is no " + what + ", as S:N or 4S:N");
    return {text.substr(0, colon), text.substr(colon + 1)};
}

ordered_json estimateJson(const tenace::Estimate& estimate) {
    return {{"mean", estimate.value}, {"error", estimate.error}};
}

ordered_json dealsJson(const tenace::SimulationDeals& deals) {
    // The seats are written whether or not they have fixed cards, because dealsOfJson looks them
    // up with at(), which throws on a missing key.
    ordered_json fixed = ordered_json::object();
    for (const tenace::Seat seat : tenace::kSeats)
        fixed[tenace::toString(seat)] = deals.fixed[static_cast<int>(seat)];
    return {{"seed", deals.seed},   {"start", deals.start},         {"count", deals.count},
            {"condition", deals.condition}, {"fixed", fixed}, {"max_tries", deals.maxTries}};
}

tenace::SimulationDeals dealsOfJson(const json& in) {
    tenace::SimulationDeals deals;
    deals.seed = in.at("seed").get<uint64_t>();
    deals.start = in.at("start").get<uint64_t>();
    deals.count = in.at("count").get<uint64_t>();
    deals.condition = in.at("condition").get<std::string>();
    for (const tenace::Seat seat : tenace::kSeats)
        deals.fixed[static_cast<int>(seat)] = in.at("fixed").at(tenace::toString(seat)).get<std::string>();
    deals.maxTries = in.at("max_tries").get<uint64_t>();
    return deals;
}

ordered_json contractsJson(const tenace::ContractResults& results) {
    const tenace::Vulnerability vulnerability = results.question.vulnerability;
    // "analysis" is the member by which resultsOfJson chooses its reader. The deals' members are
    // then merged into the same level, not nested, which is where dealsOfJson looks for them.
    ordered_json out = {{"analysis", "contracts"}};
    out.update(dealsJson(results.deals));
    out["solved"] = results.solved;
    out["stopped"] = results.stopped;
    out["vulnerable"] = tenace::toString(vulnerability);
    ordered_json pairs = ordered_json::array();
    for (const tenace::DeclarerStrain& pair : results.question.pairs) pairs.push_back(pairName(pair));
    out["pairs"] = pairs;
    ordered_json figures = ordered_json::array();
    for (const tenace::ContractFigures& figure : results.figures) {
        ordered_json makes = ordered_json::array(), scores = ordered_json::array();
        // The arrays start at level 1: makes[0] is level 1 and makes[6] is level 7.
        for (int level = 1; level <= kLevels; ++level) {
            makes.push_back(estimateJson(figure.makes(level)));
            scores.push_back(estimateJson(figure.averageScore(level, vulnerability)));
        }
        figures.push_back({{"pair", pairName(figure.pair)},
                           {"deals_by_tricks", figure.tricks.deals},
                           {"tricks", estimateJson(figure.tricks.mean())},
                           {"makes", makes},
                           {"score", scores}});
    }
    out["figures"] = figures;
    // Left out when no comparison was made, and contractsOfJson takes the missing member to mean
    // just that. The two names in braces become a JSON array, since an object would need pairs
    // headed by a string.
    if (results.comparison) {
        const tenace::ContractComparison& comparison = *results.comparison;
        out["comparison"] = {
            {"contracts", {playedName(comparison.contracts[0]), playedName(comparison.contracts[1])}},
            {"deals_by_tricks", comparison.deals},
            {"score", {estimateJson(comparison.averageScore(0, vulnerability)),
                       estimateJson(comparison.averageScore(1, vulnerability))}},
            {"imps", estimateJson(comparison.imps(vulnerability))},
            {"matchpoints", estimateJson(comparison.matchpoints(vulnerability))}};
    }
    return out;
}

std::string cardsName(const std::vector<tenace::Card>& cards) {
    std::string name;
    for (const tenace::Card card : cards) name += (name.empty() ? "" : " ") + card.toString();
    return name;
}

// Leads are scored with a single flag for the declarer's side, where the contract figures take the
// whole vulnerability.
bool declarerVulnerable(const tenace::LeadQuestion& question) {
    return tenace::isVulnerable(question.vulnerability, question.contract.declarer);
}

ordered_json leadsJson(const tenace::LeadResults& results) {
    const tenace::Contract& contract = results.question.contract.contract;
    ordered_json out = {{"analysis", "leads"}};
    out.update(dealsJson(results.deals));
    out["solved"] = results.solved;
    out["stopped"] = results.stopped;
    out["vulnerable"] = tenace::toString(results.question.vulnerability);
    out["contract"] = playedName(results.question.contract);
    ordered_json leads = ordered_json::array();
    // One entry may stand for several cards, which share one set of counts.
    for (const tenace::LeadFigures& lead : results.leads) {
        ordered_json cards = ordered_json::array();
        for (const tenace::Card card : lead.cards) cards.push_back(card.toString());
        leads.push_back({{"cards", cards},
                         {"deals_by_tricks", lead.defence.deals},
                         {"tricks", estimateJson(lead.defence.mean())},
                         {"defeats", estimateJson(lead.defeats(contract))},
                         {"score", estimateJson(lead.averageScore(contract, declarerVulnerable(results.question)))}});
    }
    out["leads"] = leads;
    return out;
}

tenace::TrickCounts countsOfJson(const json& in) {
    tenace::TrickCounts counts;
    // The places stand for 0 to 13 tricks. An array with fewer entries throws instead of leaving
    // the missing counts at zero.
    counts.deals = in.get<std::array<uint64_t, 14>>();
    return counts;
}

// What every report holds: the deals, the range solved and the vulnerability.
template <typename Results>
Results runOfJson(const json& in) {
    // Works for both result types because their members have the same names. The question is only
    // partly filled: the callers add the pairs or the contract.
    Results results;
    results.deals = dealsOfJson(in);
    results.solved = in.at("solved").get<uint64_t>();
    results.stopped = in.at("stopped").get<bool>();
    results.question.vulnerability = tenace::parseVulnerability(in.at("vulnerable").get<std::string>());
    return results;
}

tenace::ContractResults contractsOfJson(const json& in) {
    auto results = runOfJson<tenace::ContractResults>(in);
    for (const json& pair : in.at("pairs")) results.question.pairs.push_back(parsePair(pair.get<std::string>()));
    // Takes the pair and the counts alone; the figure's tricks, makes and score members are
    // ignored.
    for (const json& figure : in.at("figures"))
        results.figures.push_back({parsePair(figure.at("pair").get<std::string>()),
                                   countsOfJson(figure.at("deals_by_tricks"))});
    if (in.contains("comparison")) {
        const json& comparison = in.at("comparison");
        const auto contracts = comparison.at("contracts").get<std::array<std::string, 2>>();
        // Set first, because the next statement copies the contracts from it; the braces there
        // leave the counts empty until the table is read. Without a comparison in the report both
        // optionals stay empty.
        results.question.compare = {parsePlayed(contracts[0]), parsePlayed(contracts[1])};
        results.comparison = tenace::ContractComparison{*results.question.compare, {}};
        results.comparison->deals = comparison.at("deals_by_tricks").get<std::array<std::array<uint64_t, 14>, 14>>();
    }
    return results;
}

tenace::LeadResults leadsOfJson(const json& in) {
    auto results = runOfJson<tenace::LeadResults>(in);
    results.question.contract = parsePlayed(in.at("contract").get<std::string>());
    for (const json& lead : in.at("leads")) {
        tenace::LeadFigures figures;
        for (const json& card : lead.at("cards")) figures.cards.push_back(tenace::Card::parse(card.get<std::string>()));
        figures.defence = countsOfJson(lead.at("deals_by_tricks"));
        results.leads.push_back(figures);
    }
    return results;
}

// "10.21 ± 0.03", or with `percent` "91.2% ± 1.1%".
std::string estimateText(const tenace::Estimate& estimate, bool percent = false) {
    // Percentages come in as fractions: 0.912 and 0.011 print as " 91.2% ± 1.1%", the value padded
    // to five characters so that 100.0 lines up. snprintf cuts text that would exceed the buffer.
    char text[64];
    if (percent)
        std::snprintf(text, sizeof text, "%5.1f%% ± %.1f%%", 100 * estimate.value, 100 * estimate.error);
    else
        std::snprintf(text, sizeof text, "%6.2f ± %.2f", estimate.value, estimate.error);
    return text;
}

std::string rangeText(const tenace::SimulationDeals& deals, uint64_t solved, bool stopped) {
    std::string text = std::to_string(solved) + " deals";
    // The last number is inclusive: start 1000 with 500 solved gives 1000 to 1499. With none
    // solved the range is left out, as start 0 would make the unsigned end wrap around.
    if (solved > 0)
        text += " (numbers " + std::to_string(deals.start) + " to " + std::to_string(deals.start + solved - 1) +
                " of seed " + std::to_string(deals.seed) + ")";
    if (stopped) text += ", stopped before the " + std::to_string(deals.count) + " asked";
    return text;
}

void writeContractsText(std::ostream& out, const tenace::ContractResults& results) {
    const tenace::Vulnerability vulnerability = results.question.vulnerability;
    out << rangeText(results.deals, results.solved, results.stopped) << ", vulnerable: "
        << tenace::toString(vulnerability) << "\n";
    for (const tenace::ContractFigures& figure : results.figures) {
        out << "\n" << pairName(figure.pair) << ": " << estimateText(figure.tricks.mean()) << " tricks\n";
        out << "  tricks  ";
        for (int tricks = 0; tricks <= 13; ++tricks) out << (tricks < 10 ? "    " : "   ") << tricks;
        out << "\n  deals   ";
        for (const uint64_t deals : figure.tricks.deals) {
            const std::string count = std::to_string(deals);
            // Pads to five characters, the width of the header's columns. A count of five digits
            // or more gets a single space and widens its column; the size test also keeps the
            // unsigned subtraction from wrapping.
            out << std::string(count.size() < 5 ? 5 - count.size() : 1, ' ') << count;
        }
        out << "\n";
        // "NT" is one letter longer than the suits' names, so it gets one space less to keep the
        // rows aligned.
        for (int level = 1; level <= kLevels; ++level)
            out << "  " << level << tenace::toString(figure.pair.strain) << (figure.pair.strain == tenace::Strain::NoTrumps ? " " : "  ")
                << " makes " << estimateText(figure.makes(level), true) << ", scores "
                << estimateText(figure.averageScore(level, vulnerability)) << "\n";
    }
    if (!results.comparison) return;
    const tenace::ContractComparison& comparison = *results.comparison;
    out << "\n" << playedName(comparison.contracts[0]) << " against " << playedName(comparison.contracts[1]) << ":\n"
        << "  scores " << estimateText(comparison.averageScore(0, vulnerability)) << " against "
        << estimateText(comparison.averageScore(1, vulnerability)) << "\n"
        << "  IMPs   " << estimateText(comparison.imps(vulnerability)) << " a deal\n"
        << "  matchpoints " << estimateText(comparison.matchpoints(vulnerability), true) << "\n";
}

void writeLeadsText(std::ostream& out, const tenace::LeadResults& results) {
    const tenace::Contract& contract = results.question.contract.contract;
    out << "Leads against " << playedName(results.question.contract) << ", "
        << rangeText(results.deals, results.solved, results.stopped) << ", vulnerable: "
        << tenace::toString(results.question.vulnerability) << "\n\n";
    out << "lead               tricks           defeats          score\n";
    for (const tenace::LeadFigures& lead : results.leads) {
        std::string cards = cardsName(lead.cards);
        // Pads short groups and never cuts: 8 characters grow to 16, while 20 stay whole and push
        // the rest of their row to the right.
        cards.resize(std::max<size_t>(cards.size(), 16), ' ');
        out << cards << "  " << estimateText(lead.defence.mean()) << "   "
            << estimateText(lead.defeats(contract), true) << "   "
            << estimateText(lead.averageScore(contract, declarerVulnerable(results.question))) << "\n";
    }
}

// A CSV field quoted when it needs to be.
std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\n") == std::string::npos) return text;
    std::string quoted = "\"";
    // A quote inside the field is doubled, so a"b becomes "a""b". Both branches build a
    // std::string because the conditional needs one common type.
    for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// to_chars writes no terminator, so one is put where it stopped; the range it is given ends one
// short of the buffer to leave room. A double's shortest form takes at most 24 characters, which
// 32 bytes hold.
void csvRow(std::ostream& out, const std::string& figure, const std::string& subject,
            const tenace::Estimate& estimate) {
    // The shortest text that reads back as the same number, as in the JSON.
    char value[32], error[32];
    *std::to_chars(value, value + sizeof value - 1, estimate.value).ptr = '\0';
    *std::to_chars(error, error + sizeof error - 1, estimate.error).ptr = '\0';
    out << figure << "," << csvField(subject) << "," << value << "," << error << "\n";
}

void writeContractsCsv(std::ostream& out, const tenace::ContractResults& results) {
    const tenace::Vulnerability vulnerability = results.question.vulnerability;
    for (const tenace::ContractFigures& figure : results.figures) {
        csvRow(out, "tricks", pairName(figure.pair), figure.tricks.mean());
        for (int level = 1; level <= kLevels; ++level) {
            // Built just to name the rows: the pair S:S at level 4 gives the subject "4S:S", while
            // the tricks row keeps the pair's own name.
            const tenace::PlayedContract played{{level, figure.pair.strain, tenace::Doubling::Undoubled}, figure.pair.declarer};
            csvRow(out, "makes", playedName(played), figure.makes(level));
            csvRow(out, "score", playedName(played), figure.averageScore(level, vulnerability));
        }
    }
    if (!results.comparison) return;
    const tenace::ContractComparison& comparison = *results.comparison;
    const std::string both = playedName(comparison.contracts[0]) + " " + playedName(comparison.contracts[1]);
    csvRow(out, "imps", both, comparison.imps(vulnerability));
    csvRow(out, "matchpoints", both, comparison.matchpoints(vulnerability));
}

void writeLeadsCsv(std::ostream& out, const tenace::LeadResults& results) {
    const tenace::Contract& contract = results.question.contract.contract;
    for (const tenace::LeadFigures& lead : results.leads) {
        const std::string cards = cardsName(lead.cards);
        csvRow(out, "tricks", cards, lead.defence.mean());
        csvRow(out, "defeats", cards, lead.defeats(contract));
        csvRow(out, "score", cards, lead.averageScore(contract, declarerVulnerable(results.question)));
    }
}

}  // namespace

std::string pairName(const tenace::DeclarerStrain& pair) {
    return tenace::toString(pair.strain) + ":" + tenace::toString(pair.declarer);
}

std::string playedName(const tenace::PlayedContract& played) {
    return played.contract.toString() + ":" + tenace::toString(played.declarer);
}

tenace::DeclarerStrain parsePair(const std::string& text) {
    const auto [strain, seat] = splitAtColon(text, "strain and declarer");
    // The struct takes the declarer first although the text has it last, so the parts are swapped:
    // "NT:N" gives seat N and strain NT.
    return {tenace::parseSeat(seat), tenace::parseStrain(strain)};
}

tenace::PlayedContract parsePlayed(const std::string& text) {
    const auto [contract, seat] = splitAtColon(text, "contract and declarer");
    return {tenace::Contract::parse(contract), tenace::parseSeat(seat)};
}

nlohmann::ordered_json resultsJson(const SimulationResults& results) {
    if (const auto* contracts = std::get_if<tenace::ContractResults>(&results)) return contractsJson(*contracts);
    // The variant has two alternatives, so results that are not contracts are leads and this get
    // finds its type.
    return leadsJson(std::get<tenace::LeadResults>(results));
}

SimulationResults resultsOfJson(const nlohmann::json& in) {
    // Gives callers one exception type for a bad report: a missing or mistyped member is rethrown
    // as InvalidInput, and an InvalidInput from the name parsers passes through unchanged.
    try {
        const std::string analysis = in.at("analysis").get<std::string>();
        if (analysis == "contracts") return contractsOfJson(in);
        if (analysis == "leads") return leadsOfJson(in);
        throw tenace::InvalidInput("\"analysis\" is \"" + analysis + "\", not contracts or leads");
    } catch (const json::exception& error) {
        throw tenace::InvalidInput(std::string("not a tenace-sim report: ") + error.what());
    }
}

void mergeResults(SimulationResults& into, const SimulationResults& other) {
    // Checked first, so that std::get below, which asks `other` for the type `into` holds, finds
    // it.
    if (into.index() != other.index()) throw tenace::InvalidInput("a contract and a lead simulation do not merge");
    std::visit([&other](auto& results) { results.merge(std::get<std::decay_t<decltype(results)>>(other)); }, into);
}

void writeResults(std::ostream& out, const SimulationResults& results, ReportFormat format) {
    // One of the two pointers is null, so testing `contracts` is enough to decide between them.
    const auto* contracts = std::get_if<tenace::ContractResults>(&results);
    const auto* leads = std::get_if<tenace::LeadResults>(&results);
    switch (format) {
    case ReportFormat::json:
        out << resultsJson(results).dump(2) << "\n";
        return;
    case ReportFormat::csv:
        out << "figure,subject,mean,error\n";
        if (contracts) writeContractsCsv(out, *contracts);
        else writeLeadsCsv(out, *leads);
        return;
    case ReportFormat::text:
        if (contracts) writeContractsText(out, *contracts);
        else writeLeadsText(out, *leads);
        return;
    }
}
