#include "batch/formats.h"

#include <array>
#include <cstdio>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/ddtable.h"
#include "batch/pbn.h"
#include "model/notation.h"

namespace {

// The order in which results are listed: declarers N, S, E, W, each with NT, S, H, D, C.
constexpr std::array<Seat, 4> kResultSeats = {0, 2, 1, 3};
constexpr std::array<Strain, 5> kResultStrains = {4, 3, 2, 1, 0};
constexpr const char* kStrainNames[5] = {"C", "D", "H", "S", "NT"};

template <typename Visit>
void forEachResult(Visit visit) {
    for (const Seat seat : kResultSeats)
        for (const Strain strain : kResultStrains) visit(seat, strain);
}

// The value of [DoubleDummyTricks]: a hexadecimal digit for each result in the order above.
std::string doubleDummyTricks(const DdTable& table) {
    std::string digits;
    forEachResult([&](Seat seat, Strain strain) {
        digits += "0123456789abcdef"[table[seat * 5 + strain]];
    });
    return digits;
}

std::string parContract(const ParResult& par) {
    std::ostringstream text;
    printParContract(text, par);
    return text.str();
}

std::string optimumScore(const ParResult& par) {
    return "NS " + std::to_string(northSouthScore(par));
}

std::vector<std::string> optimumResultLines(const DdTable& table) {
    std::vector<std::string> lines;
    forEachResult([&](Seat seat, Strain strain) {
        char line[16];
        std::snprintf(line, sizeof line, "%c %2s %2d", seatChar(seat), kStrainNames[strain],
                      table[seat * 5 + strain]);
        lines.emplace_back(line);
    });
    return lines;
}

PbnBlock tagBlock(const std::string& name, const std::string& value,
                  std::vector<std::string> section = {}) {
    PbnBlock block{name, value, {tagLine(name, value)}};
    block.lines.insert(block.lines.end(), section.begin(), section.end());
    return block;
}

// The game a deal line stands for.
std::vector<PbnBlock> dealLineGame(const BatchRecord& record) {
    return {tagBlock("Board", std::to_string(record.board)),
            tagBlock("Dealer", dealerName(record.conditions.dealer)),
            tagBlock("Vulnerable", vulnerabilityName(record.conditions)),
            tagBlock("Deal", dealString(record.deal))};
}

std::string pbnRecord(const BatchRecord& record, const DealAnalysis& analysis) {
    std::vector<PbnBlock> blocks = record.fromPbn ? record.game.blocks : dealLineGame(record);
    const PbnBlock results[] = {
        tagBlock("DoubleDummyTricks", doubleDummyTricks(analysis.table)),
        tagBlock("OptimumResultTable", "Declarer;Denomination\\2R;Result\\2R",
                 optimumResultLines(analysis.table)),
        tagBlock("OptimumScore", optimumScore(analysis.par)),
        tagBlock("ParContract", parContract(analysis.par)),
    };
    for (const PbnBlock& result : results) {
        // The first block of the tag takes the new value; any later ones go.
        bool replaced = false;
        std::erase_if(blocks, [&](PbnBlock& block) {
            if (block.name != result.name) return false;
            if (replaced) return true;
            block = result;
            replaced = true;
            return false;
        });
        if (!replaced) blocks.push_back(result);
    }
    std::string text;
    for (const PbnBlock& block : blocks)
        for (const std::string& line : block.lines) text += line + "\n";
    return text + "\n";
}

// One JSON Lines record; text that is not UTF-8 (a hand or file name as read) is replaced.
std::string jsonLine(const nlohmann::ordered_json& object) {
    return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

nlohmann::ordered_json jsonRecord(const BatchRecord& record, const DealAnalysis& analysis) {
    nlohmann::ordered_json tricks = nlohmann::ordered_json::object();
    forEachResult([&](Seat seat, Strain strain) {
        tricks[std::string(1, seatChar(seat))][kStrainNames[strain]] =
            analysis.table[seat * 5 + strain];
    });
    nlohmann::ordered_json object;
    object["board"] = record.board;
    object["dealer"] = dealerName(record.conditions.dealer);
    object["vulnerable"] = vulnerabilityName(record.conditions);
    object["deal"] = dealString(record.deal);
    object["tricks"] = std::move(tricks);
    object["par"] = {{"contract", parContract(analysis.par)},
                     {"score", northSouthScore(analysis.par)}};
    return object;
}

std::string csvRecord(const BatchRecord& record, const DealAnalysis& analysis) {
    std::string row = std::to_string(record.board) + "," + dealerName(record.conditions.dealer) +
                      "," + vulnerabilityName(record.conditions) + "," + dealString(record.deal);
    forEachResult([&](Seat seat, Strain strain) {
        row += "," + std::to_string(analysis.table[seat * 5 + strain]);
    });
    return row + "," + parContract(analysis.par) + "," +
           std::to_string(northSouthScore(analysis.par)) + "\n";
}

}  // namespace

std::string formatHeader(OutputFormat format, bool review) {
    if (format != OutputFormat::csv) return {};
    if (review) return reviewCsvHeader();
    std::string header = "board,dealer,vulnerable,deal";
    forEachResult([&](Seat seat, Strain strain) {
        header += std::string(",") + seatChar(seat) + "_" + kStrainNames[strain];
    });
    return header + ",par_contract,par_score\n";
}

std::string formatRecord(OutputFormat format, const BatchRecord& record,
                         const DealAnalysis& analysis) {
    switch (format) {
        case OutputFormat::text: {
            std::ostringstream text;
            text << "Board " << record.board << '\n';
            printParReport(text, analysis.table, analysis.par);
            if (analysis.review) text << reviewText(*analysis.review);
            return text.str();
        }
        case OutputFormat::json: {
            nlohmann::ordered_json object = jsonRecord(record, analysis);
            if (analysis.review) object["review"] = recordReviewJson(*analysis.review);
            return jsonLine(object);
        }
        case OutputFormat::csv:
            return analysis.review ? reviewCsvRows(record, *analysis.review)
                                   : csvRecord(record, analysis);
        case OutputFormat::pbn:
            return pbnRecord(record, analysis);
    }
    return {};
}

std::string formatFailure(OutputFormat format, const BatchRecord& record) {
    if (format != OutputFormat::json) return {};
    nlohmann::ordered_json object;
    object["board"] = record.board;
    object["file"] = record.file;
    object["line"] = record.line;
    object["error"] = record.error;
    return jsonLine(object);
}
