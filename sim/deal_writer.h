// Every deal of a simulation and what it was worth, written as it is solved: deal lines (which
// tenace-batch reads back), PBN, JSON Lines or CSV.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tenace/simulate.h"

enum class DealFormat { lines, pbn, json, csv };

// The format a file's name ends in: .pbn, .json or .jsonl, .csv; deal lines otherwise.
DealFormat dealFormatOfName(const std::string& name);

class DealWriter {
  public:
    // `columns` names each value of a deal ("S:S", or a lead's card); `valueName` the values
    // ("tricks" of a declarer, "defence" after a lead). A lead simulation's values come one for
    // each group of equal leads; `groupSizes` spreads each over its cards (empty: one a column).
    DealWriter(std::ostream& out, DealFormat format, std::vector<std::string> columns,
               std::string valueName, std::vector<size_t> groupSizes, std::string pbnTags);

    void write(const tenace::SimulatedDeal& deal);

  private:
    std::ostream& out_;
    DealFormat format_;
    std::vector<std::string> columns_;
    std::string valueName_;
    std::vector<size_t> groupSizes_;
    std::string pbnTags_;  // the tags every PBN game gets besides its board and deal
};

// The writer of a contract simulation's deals: a column for each of its figures' pairs.
std::unique_ptr<DealWriter> contractDealWriter(std::ostream& out, DealFormat format,
                                               const tenace::ContractQuestion& question);
// The writer of a lead simulation's deals: a column for each card of the leader's hand, and the
// contract in PBN's tags.
std::unique_ptr<DealWriter> leadDealWriter(std::ostream& out, DealFormat format,
                                           const tenace::LeadQuestion& question,
                                           const tenace::SimulationDeals& deals);
