// Reading the deal files in tests/data: their lines, and the words of a line.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

// The lines of a file in tests/data that are not comments.
inline std::vector<std::string> dataLines(const std::string& file) {
    std::ifstream in(std::string(TENACE_TEST_DATA) + "/" + file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    return lines;
}

inline std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> result;
    for (std::string word; in >> word;) result.push_back(word);
    return result;
}

}  // namespace testing_support
