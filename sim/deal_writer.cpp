/*
 * Writes solved deals to a stream as deal lines, CSV, PBN or JSON Lines. The constructor writes
 * the heading and each write() adds one deal, whose values belong to the columns by position. The
 * two factory functions build those columns, for a contract or for a lead simulation. The stream
 * is held by reference and must outlive the writer.
 */
#include "sim/deal_writer.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "sim/report.h"

namespace {

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

// The endings are compared with case, so "deals.PBN" is written as deal lines.
DealFormat dealFormatOfName(const std::string& name) {
    if (endsWith(name, ".pbn")) return DealFormat::pbn;
    if (endsWith(name, ".json") || endsWith(name, ".jsonl")) return DealFormat::json;
    if (endsWith(name, ".csv")) return DealFormat::csv;
    return DealFormat::lines;
}

DealWriter::DealWriter(std::ostream& out, DealFormat format, std::vector<std::string> columns,
                       std::string valueName, std::vector<size_t> groupSizes, std::string pbnTags)
    : out_(out), format_(format), columns_(std::move(columns)), valueName_(std::move(valueName)),
      groupSizes_(std::move(groupSizes)), pbnTags_(std::move(pbnTags)) {
    std::string names;
    // Each name brings its own separator in front, so the headings below join the list on
    // directly. JSON gets no heading, as its lines name their values.
    for (const std::string& column : columns_) names += (format_ == DealFormat::csv ? "," : " ") + column;
    if (format_ == DealFormat::lines) out_ << "# deal, number, then " << valueName_ << ":" << names << "\n";
    if (format_ == DealFormat::csv) out_ << "number,deal" << names << "\n";
    if (format_ == DealFormat::pbn) out_ << "% PBN 2.1\n% " << valueName_ << ":" << names << "\n";
}

// `tricks` must hold a value for each group, and the values after spreading may not outnumber the
// columns, which are indexed unchecked.
void DealWriter::write(const tenace::SimulatedDeal& deal) {
    std::vector<int> values;
    if (groupSizes_.empty()) values = deal.tricks;
    // Groups of 3 and 1 cards with tricks 5 and 4 give the values 5 5 5 4, one a card.
    for (size_t group = 0; group < groupSizes_.size(); ++group)
        values.insert(values.end(), groupSizes_[group], deal.tricks[group]);
    const std::string text = deal.deal.toString();
    switch (format_) {
    case DealFormat::lines:
        out_ << text << " " << deal.number;
        for (const int value : values) out_ << " " << value;
        out_ << "\n";
        break;
    case DealFormat::csv:
        out_ << deal.number << "," << text;
        for (const int value : values) out_ << "," << value;
        out_ << "\n";
        break;
    case DealFormat::pbn:
        // The leading line end leaves a blank line before the game, which closes the one before
        // it.
        out_ << "\n[Event \"tenace-sim\"]\n[Board \"" << deal.number << "\"]\n" << pbnTags_ << "[Deal \"" << text << "\"]\n{";
        for (size_t i = 0; i < values.size(); ++i) out_ << (i ? " " : "") << columns_[i] << " " << values[i];
        out_ << "}\n";
        break;
    case DealFormat::json: {
        // The ordered type keeps the keys as inserted; the plain one would sort them.
        nlohmann::ordered_json line = {{"number", deal.number}, {"deal", text}};
        nlohmann::ordered_json named = nlohmann::ordered_json::object();
        for (size_t i = 0; i < values.size(); ++i) named[columns_[i]] = values[i];
        line[valueName_] = named;
        out_ << line.dump() << "\n";
        break;
    }
    }
}

std::unique_ptr<DealWriter> contractDealWriter(std::ostream& out, DealFormat format,
                                               const tenace::ContractQuestion& question) {
    std::vector<std::string> columns;
    for (const tenace::DeclarerStrain& pair : question.pairs) columns.push_back(pairName(pair));
    // Compared contracts come after the asked pairs, and a pair already listed gets no second
    // column.
    if (question.compare)
        for (const tenace::PlayedContract& played : *question.compare) {
            const std::string name = pairName({played.declarer, played.contract.strain});
            if (std::find(columns.begin(), columns.end(), name) == columns.end()) columns.push_back(name);
        }
    return std::make_unique<DealWriter>(out, format, columns, "tricks", std::vector<size_t>{}, "");
}

std::unique_ptr<DealWriter> leadDealWriter(std::ostream& out, DealFormat format,
                                           const tenace::LeadQuestion& question,
                                           const tenace::SimulationDeals& deals) {
    // The seat after the declarer leads: declarer 3 gives (3 + 1) % 4 = 0.
    const int leader = (static_cast<int>(question.contract.declarer) + 1) % 4;
    std::vector<std::string> columns;
    std::vector<size_t> sizes;
    // The cards are laid out group by group and the sizes kept in the same order, so write() can
    // spread each group's value over its own columns.
    for (const std::vector<tenace::Card>& group : tenace::equalLeads(deals.fixed[leader])) {
        for (const tenace::Card card : group) columns.push_back(card.toString());
        sizes.push_back(group.size());
    }
    // Each tag ends its own line, because write() puts [Deal] straight after them.
    const std::string tags = "[Declarer \"" + tenace::toString(question.contract.declarer) + "\"]\n[Contract \"" +
                             question.contract.contract.toString() + "\"]\n";
    return std::make_unique<DealWriter>(out, format, columns, "defence", sizes, tags);
}
