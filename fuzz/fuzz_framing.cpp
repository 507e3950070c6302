// libFuzzer target of tenace-web's request framing: every input is the bytes a client sent,
// checked as framing_check.h says.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/framing_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string broken = framing_check::checkInput({reinterpret_cast<const char*>(data), size});
    if (!broken.empty()) {
        std::fprintf(stderr, "%s\n", broken.c_str());
        std::abort();
    }
    return 0;
}
