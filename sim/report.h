// tenace-sim's results as JSON, CSV and text, and JSON read back for merging. The JSON holds the
// run's deals and question and every count, so that runs merge exactly; the figures in it are
// for reading and are worked out again from the counts when read.
#pragma once

#include <ostream>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "tenace/simulate.h"

enum class ReportFormat { text, json, csv };

using SimulationResults = std::variant<tenace::ContractResults, tenace::LeadResults>;

// "S:S" for spades by South, "NT:N"; "4S:S", "3NTX:N" for contracts. Bad text throws
// tenace::InvalidInput.
std::string pairName(const tenace::DeclarerStrain& pair);
std::string playedName(const tenace::PlayedContract& played);
tenace::DeclarerStrain parsePair(const std::string& text);
tenace::PlayedContract parsePlayed(const std::string& text);

nlohmann::ordered_json resultsJson(const SimulationResults& results);
// The results a JSON report holds; tenace::InvalidInput naming what is missing or wrong.
SimulationResults resultsOfJson(const nlohmann::json& json);

// Merges `other` into `into` as ContractResults::merge and LeadResults::merge do; a contract
// and a lead simulation throw tenace::InvalidInput.
void mergeResults(SimulationResults& into, const SimulationResults& other);

void writeResults(std::ostream& out, const SimulationResults& results, ReportFormat format);
