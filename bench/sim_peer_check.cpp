// tenace_sim_peer_check CONTRACT:DECLARER DEALS.jsonl: every lead value of a lead simulation's
// deal file (tenace-sim leads --write-deals DEALS.jsonl) against the peer library's solve of the
// same deal. Prints the deals and leads compared and each disagreement; exits 0 when all agree,
// 1 when any differs or cannot be read, 2 for bad usage.
#include <fstream>
#include <iostream>

#include <nlohmann/json.hpp>

#include "bench/peer_solver.h"
#include "model/notation.h"
#include "sim/report.h"

namespace {

// Takes one JSON record a line. A deal that cannot be read or that the peer fails on stops the run
// with status 1, whereas a differing lead is only counted and printed, so one run shows every
// disagreement.
int check(const PeerLibrary& peer, const tenace::PlayedContract& contract, std::istream& in) {
    uint64_t deals = 0, leads = 0, differ = 0;
    for (std::string line; std::getline(in, line);) {
        const nlohmann::json record = nlohmann::json::parse(line);
        Deal deal;
        if (const std::string error = readDealString(record.at("deal").get<std::string>(), deal); !error.empty()) {
            std::cerr << "deal " << record.at("number") << ": " << error << "\n";
            return 1;
        }
        // The contract comes from the command line, not from the record, and must be set before
        // the solve: the peer's position takes its trumps and its leader, the seat after the
        // declarer, from these two fields.
        deal.declarer = static_cast<Seat>(contract.declarer);
        deal.trumps = static_cast<Strain>(contract.contract.strain);
        std::array<int, kNumCards> peerTricks{};
        if (const std::string error = solveLeadsWithPeer(peer, deal, peerTricks); !error.empty()) {
            std::cerr << "deal " << record.at("number") << ": the peer failed: " << error << "\n";
            return 1;
        }
        ++deals;
        for (const auto& [name, tricks] : record.at("defence").items()) {
            ++leads;
            // The peer's array holds -1 for a card the leader does not hold, so a recorded lead
            // from another hand shows up as a difference.
            const int peerValue = peerTricks[parseCardToken(name)];
            if (peerValue == tricks.get<int>()) continue;
            ++differ;
            std::cout << "deal " << record.at("number") << " lead " << name << ": " << tricks << ", the peer "
                      << peerValue << "\n";
        }
    }
    std::cout << deals << " deals, " << leads << " leads, " << differ << " differing from the peer\n";
    return differ == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: tenace_sim_peer_check CONTRACT:DECLARER DEALS.jsonl\n";
        return 2;
    }
    tenace::PlayedContract contract;
    try {
        contract = parsePlayed(argv[1]);
    } catch (const tenace::InvalidInput& error) {
        std::cerr << "tenace_sim_peer_check: " << error.what() << "\n";
        return 2;
    }
    // The file is opened before the peer is loaded, so an unreadable path ends the program without
    // the library's start-up cost.
    std::ifstream in(argv[2]);
    if (!in) {
        std::cerr << "tenace_sim_peer_check: cannot read " << argv[2] << "\n";
        return 1;
    }
    PeerLibrary peer;
    if (const std::string error = loadPeerOnOneThread(peer); !error.empty()) {
        std::cerr << "tenace_sim_peer_check: cannot load the peer library: " << error << "\n";
        return 1;
    }
    // The check runs first, as the argument, and its result becomes the exit status; control does
    // not come back to main.
    endWithPeerLoaded(check(peer, contract, in));
}
