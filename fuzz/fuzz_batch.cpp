// libFuzzer target of tenace-batch's reader: every input is one file of PBN games or deal
// lines, read and written in every format in process, with no solving (see batch_check.h).
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/batch_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string broken =
        batch_check::checkInput({reinterpret_cast<const char*>(data), size});
    if (!broken.empty()) {
        std::fprintf(stderr, "%s\n", broken.c_str());
        std::abort();
    }
    return 0;
}
