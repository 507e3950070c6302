// The inputs of the fuzz target of tenace-batch's reader (its seed corpus and the inputs kept
// from fuzzing), checked in this process as the target checks them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fuzz/batch_check.h"

namespace {

TEST(BatchFuzzInputs, ReadAndWrittenAsPromised) {
    std::vector<std::filesystem::path> files;
    for (const char* folder : {"batch_corpus", "batch_regressions"}) {
        const std::filesystem::path path = std::filesystem::path(TENACE_FUZZ_DIR) / folder;
        if (!std::filesystem::is_directory(path)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(path))
            if (entry.is_regular_file()) files.push_back(entry.path());
    }
    ASSERT_FALSE(files.empty());
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        // The seeds hold good and bad records both.
        const std::vector<BatchRecord> records = batch_check::readRecords(bytes.str());
        EXPECT_TRUE(std::any_of(records.begin(), records.end(),
                                [](const BatchRecord& r) { return r.error.empty(); }))
            << file;
        EXPECT_TRUE(std::any_of(records.begin(), records.end(),
                                [](const BatchRecord& r) { return !r.error.empty(); }))
            << file;
        EXPECT_EQ(batch_check::checkInput(bytes.str()), "") << file;
    }
}

}  // namespace
