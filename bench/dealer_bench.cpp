// Deals a second of the dealer on one core: tenace_dealer_bench [DEALS] [SEED].
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "model/dealer.h"

int main(int argc, char** argv) {
    const long long deals = argc > 1 ? std::atoll(argv[1]) : 10000000;
    const unsigned long long seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    if (deals <= 0) {
        std::fprintf(stderr, "usage: tenace_dealer_bench [DEALS] [SEED]\n");
        return 2;
    }
    Dealer dealer(seed);
    CardSet mix = 0;  // depends on every deal, so that none is optimised away
    const auto start = std::chrono::steady_clock::now();
    for (long long i = 0; i < deals; ++i) mix ^= dealer.deal()[i & 3];
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%lld deals in %.3f s: %.0f deals a second (check %016llx)\n", deals, seconds,
                deals / seconds, static_cast<unsigned long long>(mix));
    return 0;
}
