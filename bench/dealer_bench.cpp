// Deals a second of the dealer on one core, alone or with a condition judged on every deal:
// tenace_dealer_bench [DEALS [SEED [CONDITION]]].
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "model/deal_condition.h"

int main(int argc, char** argv) {
    const long long deals = argc > 1 ? std::atoll(argv[1]) : 10000000;
    const unsigned long long seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    if (deals <= 0 || argc > 4) {
        std::fprintf(stderr, "usage: tenace_dealer_bench [DEALS [SEED [CONDITION]]]\n");
        return 2;
    }
    std::optional<DealCondition> condition;
    if (argc > 3) {
        std::string error;
        condition = DealCondition::compile(argv[3], error);
        if (!condition) {
            std::fprintf(stderr, "tenace_dealer_bench: %s\n", error.c_str());
            return 2;
        }
    }
    Dealer dealer(seed);
    CardSet mix = 0;  // depends on every deal, so that none is optimised away
    long long held = 0;
    const auto start = std::chrono::steady_clock::now();
    for (long long i = 0; i < deals; ++i) {
        const Hands hands = dealer.deal();
        mix ^= hands[i & 3];
        if (condition) held += condition->holds(hands);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%lld deals in %.3f s: %.0f deals a second (check %016llx)\n", deals, seconds,
                deals / seconds, static_cast<unsigned long long>(mix));
    if (condition) std::printf("%lld satisfied the condition\n", held);
    return 0;
}
