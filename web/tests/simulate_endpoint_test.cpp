// The page's simulations in process: the same figures as the library's for the same deals, the
// refusals naming their field, and a run that stops when its client goes away.
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "sim/report.h"
#include "web/service.h"
#include "web_support.h"

namespace {

using namespace web_support;

constexpr const char* kDeal =
    "N:KQ95.J76.KQ3.K74 T862.A98.J74.A98 AJ74.KQ3.A85.J62 3.T542.T962.QT53";

// The results of a run that nobody stops.
json simulated(WebService& service, const json& request) {
    const WebService::PreparedSimulation prepared = service.prepareSimulation(request.dump());
    EXPECT_TRUE(prepared.job) << prepared.refusal.body;
    if (!prepared.job) return {};
    const std::optional<Reply> reply = prepared.job->run(nullptr);
    EXPECT_TRUE(reply && reply->status == 200);
    return reply ? json::parse(reply->body) : json();
}

TEST(WebSimulate, LeadsAndContractsGiveTheLibrarysFigures) {
    WebService service;
    tenace::SimulationDeals deals;
    deals.seed = 7;
    deals.count = 8;
    deals.condition = "hcp(east) >= 8";
    const tenace::Deal deal = tenace::Deal::parse(kDeal);

    // West leads against 4S by South: West's hand is kept.
    tenace::SimulationDeals leadDeals = deals;
    leadDeals.fixed[3] = deal.hand(tenace::Seat::West);
    const tenace::LeadQuestion leads{parsePlayed("4S:S")};
    EXPECT_EQ(simulated(service, {{"question", "leads"}, {"deal", kDeal}, {"contract", "4S:S"},
                                  {"count", 8}, {"seed", 7}, {"condition", deals.condition}}),
              json(resultsJson(tenace::simulateLeads(leadDeals, leads))));

    // North-South declare: both their hands are kept.
    tenace::SimulationDeals contractDeals = deals;
    contractDeals.fixed[0] = deal.hand(tenace::Seat::North);
    contractDeals.fixed[2] = deal.hand(tenace::Seat::South);
    tenace::ContractQuestion contracts;
    contracts.pairs = {parsePair("S:S"), parsePair("NT:N")};
    const json figures =
        simulated(service, {{"question", "contracts"}, {"deal", kDeal}, {"pairs", {"S:S", "NT:N"}},
                            {"count", 8}, {"seed", 7}, {"condition", deals.condition}});
    EXPECT_EQ(figures, json(resultsJson(tenace::simulateContracts(contractDeals, contracts))));
    EXPECT_EQ(figures["solved"], 8);

    // The leads' scores under a vulnerability: the declarer's side vulnerable.
    tenace::LeadQuestion vulnerableLeads = leads;
    vulnerableLeads.vulnerability = tenace::Vulnerability::NorthSouth;
    const json vulnerableFigures =
        simulated(service, {{"question", "leads"}, {"deal", kDeal}, {"contract", "4S:S"}, {"count", 8},
                            {"seed", 7}, {"condition", deals.condition}, {"vulnerable", "NS"}});
    EXPECT_EQ(vulnerableFigures, json(resultsJson(tenace::simulateLeads(leadDeals, vulnerableLeads))));
    EXPECT_EQ(vulnerableFigures["vulnerable"], "NS");
}

// Two contracts compared at IMPs and matchpoints, with or without pairs of their own, the
// second contract the same side's or the other side's sacrifice.
TEST(WebSimulate, TheComparisonOfTwoContractsGivesTheLibrarysFigures) {
    WebService service;
    const tenace::Deal deal = tenace::Deal::parse(kDeal);
    tenace::SimulationDeals deals;
    deals.seed = 3;
    deals.count = 8;
    deals.fixed[0] = deal.hand(tenace::Seat::North);
    deals.fixed[2] = deal.hand(tenace::Seat::South);
    struct Case {
        std::vector<std::string> pairs;
        std::array<std::string, 2> compare;
        const char* vulnerable;
        tenace::Vulnerability vulnerability;
    };
    const std::vector<Case> cases = {
        {{"S:S", "NT:S"}, {"4S:S", "3NT:S"}, "Both", tenace::Vulnerability::Both},
        {{}, {"4SX:N", "5HX:W"}, "NS", tenace::Vulnerability::NorthSouth},
    };
    for (const Case& asked : cases) {
        SCOPED_TRACE(asked.compare[0] + " against " + asked.compare[1]);
        json request = {{"question", "contracts"}, {"deal", kDeal}, {"compare", asked.compare},
                        {"vulnerable", asked.vulnerable}, {"count", 8}, {"seed", 3}};
        tenace::ContractQuestion question;
        if (!asked.pairs.empty()) request["pairs"] = asked.pairs;
        for (const std::string& pair : asked.pairs) question.pairs.push_back(parsePair(pair));
        question.compare = {parsePlayed(asked.compare[0]), parsePlayed(asked.compare[1])};
        question.vulnerability = asked.vulnerability;
        const json figures = simulated(service, request);
        EXPECT_EQ(figures, json(resultsJson(tenace::simulateContracts(deals, question))));
        EXPECT_EQ(figures["comparison"]["contracts"], json(asked.compare));
        EXPECT_TRUE(figures["comparison"].contains("imps") && figures["comparison"].contains("matchpoints"));
    }
}

TEST(WebSimulate, BadFieldsAreRefusedByName) {
    WebService service;
    const json good = {{"question", "leads"}, {"deal", kDeal}, {"contract", "3NT:S"}, {"count", 4}};
    struct Case {
        const char* field;
        json value;  // null: the field left out
    };
    const std::vector<Case> cases = {
        {"question", "tricks"},     {"question", nullptr},
        {"deal", "N:AKQ"},          {"deal", 5},
        {"deal", "N:AKQJ... ... ... ..."},
        {"contract", "8NT:S"},      {"contract", nullptr},
        {"count", 0},               {"count", 2001},
        {"count", -3},              {"count", "ten"},
        {"seed", -1},               {"condition", "hcp(west) >"},
        {"condition", 3},           {"pairs", json::array()},
        {"pairs", {"S:S", "H:E"}},  {"pairs", {"X:S"}},
        {"vulnerable", "Red"},      {"vulnerable", 1},
        {"compare", "4S:S"},        {"compare", {"4S:S"}},
        {"compare", {"4S:S", "3NT:S", "5C:S"}},
        {"compare", {"4S:S", 3}},   {"compare", {"8S:S", "3NT:S"}},
        {"compare", {"4S:S", "3NT"}},
        {"compare", {"4H:E", "4S:S"}},  // the first contract the other side's
    };
    for (const Case& bad : cases) {
        json request = good;
        const std::string field = bad.field;
        if (field == "pairs" || field == "compare") request["question"] = "contracts";
        if (field == "compare") request["pairs"] = {"S:S"};
        if (bad.value.is_null())
            request.erase(bad.field);
        else
            request[bad.field] = bad.value;
        SCOPED_TRACE(request.dump());
        const WebService::PreparedSimulation prepared = service.prepareSimulation(request.dump());
        EXPECT_FALSE(prepared.job);
        EXPECT_EQ(prepared.refusal.status, 400);
        EXPECT_NE(json::parse(prepared.refusal.body)["error"].get<std::string>().find(bad.field),
                  std::string::npos)
            << prepared.refusal.body;
    }
    json unknown = good;
    unknown["deals"] = 5;
    EXPECT_EQ(service.prepareSimulation(unknown.dump()).refusal.status, 400);
    // The comparison belongs to the contracts question.
    json misplaced = good;
    misplaced["compare"] = {"4S:S", "3NT:S"};
    EXPECT_NE(service.prepareSimulation(misplaced.dump()).refusal.body.find("compare"), std::string::npos);
    EXPECT_EQ(service.slots().freeCount(), ServiceLimits{}.solves) << "a refusal kept a slot";
}

// The client closes its end after the first deal: the run ends long before its 2000 deals,
// with no result, and gives its slot back.
TEST(WebSimulate, ARunStopsWhenItsClientGoesAway) {
    WebService service;
    const json request = {{"question", "leads"}, {"deal", kDeal}, {"contract", "3NT:S"}, {"count", 2000}};
    int sockets[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
    uint64_t calls = 0;
    std::optional<Reply> reply;
    {
        const WebService::PreparedSimulation prepared = service.prepareSimulation(request.dump());
        ASSERT_TRUE(prepared.job);
        EXPECT_EQ(service.slots().freeCount(), ServiceLimits{}.solves - 1);
        reply = prepared.job->run(
            [&](uint64_t, uint64_t) {
                if (calls++ == 0) close(sockets[1]);
                return true;
            },
            sockets[0]);
    }
    close(sockets[0]);
    EXPECT_FALSE(reply);
    EXPECT_GE(calls, 1u);
    EXPECT_LT(calls, 2000u);
    EXPECT_EQ(service.slots().freeCount(), ServiceLimits{}.solves);
}

TEST(WebSimulate, AProgressSinkThatRefusesStopsTheRun) {
    WebService service;
    const json request = {{"question", "contracts"}, {"deal", kDeal}, {"pairs", {"NT:S"}}, {"count", 2000}};
    const WebService::PreparedSimulation prepared = service.prepareSimulation(request.dump());
    ASSERT_TRUE(prepared.job);
    uint64_t calls = 0, lastSolved = 0;
    const std::optional<Reply> reply = prepared.job->run([&](uint64_t solved, uint64_t count) {
        EXPECT_EQ(count, 2000u);
        EXPECT_GT(solved, lastSolved);
        lastSolved = solved;
        return ++calls < 3;
    });
    EXPECT_FALSE(reply);
    EXPECT_LT(calls, 2000u);
}

}  // namespace
