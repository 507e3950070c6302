// The simulations in the Python module: the calls behind tenace.simulate_contracts and
// tenace.simulate_leads (tenace/simulation.py), and the dealer's fixed cards as Python names them.
#pragma once

#include <pybind11/pybind11.h>

#include <array>
#include <map>
#include <string>

// The hands of a {seat: hand} mapping, by seat from North; a seat named twice (as "N" and
// "north") is refused.
std::array<std::string, 4> fixedHands(const std::map<std::string, std::string>& fixed);

// _simulate_contracts, _simulate_leads and _merge_reports. Each simulation gives back a tuple:
// the results as tenace-sim's JSON report, the deals as JSON lines when kept (else None), and
// whether Ctrl-C stopped it (the results then hold the deals solved before).
void bindSimulations(pybind11::module_& m);
