// The inputs of the fuzz target of tenace-batch's reader (its seed corpus and the inputs kept
// from fuzzing), checked in this process as the target checks them.
#include <gtest/gtest.h>

#include <algorithm>

#include "fuzz/batch_check.h"
#include "support.h"

namespace {

TEST(BatchFuzzInputs, ReadAndWrittenAsPromised) {
    const auto files = testing_support::fuzzInputFiles({"batch_corpus", "batch_regressions"});
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        const std::string bytes = testing_support::fileBytes(file);
        // The seeds hold good and bad records both.
        const std::vector<BatchRecord> records = batch_check::readRecords(bytes);
        EXPECT_TRUE(std::any_of(records.begin(), records.end(),
                                [](const BatchRecord& r) { return r.error.empty(); }))
            << file;
        EXPECT_TRUE(std::any_of(records.begin(), records.end(),
                                [](const BatchRecord& r) { return !r.error.empty(); }))
            << file;
        EXPECT_EQ(batch_check::checkInput(bytes), "") << file;
    }
}

}  // namespace
