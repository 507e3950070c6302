// The par analysis run through the real executable, checked against tables.txt.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "analysis/par.h"
#include "support.h"

namespace par_e2e {

// One line of tables.txt: the hands of N, E, S, W and the declarer's tricks by seat * 5 + strain.
struct TableDeal {
    std::vector<std::string> hands;
    DdTable tricks{};
};

inline TableDeal tableDeal(const std::string& line) {
    const std::vector<std::string> fields = testing_support::words(line);
    TableDeal deal;
    deal.hands.assign(fields.begin(), fields.begin() + 4);
    for (int32_t cell = 0; cell < 20; ++cell) deal.tricks[cell] = std::stoi(fields[4 + cell]);
    return deal;
}

// The five lines the analysis must write: the table rows straight from the file's numbers,
// the par line from those numbers under the board.
inline std::string expectedReport(const DdTable& tricks, int32_t board) {
    std::string report;
    for (const Seat seat : {0, 2, 1, 3}) {
        report += seatChar(seat);
        report += ' ';
        for (Strain strain = 0; strain < 5; ++strain) {
            const int32_t made = tricks[seat * 5 + strain];
            report += made < 7 ? '-' : static_cast<char>('0' + made - 6);
        }
        report += '\n';
    }
    ParResult par;
    findParContract(board, tricks, par);
    std::ostringstream line;
    printParResult(line, par);
    return report + "Par: " + line.str() + "\n";
}

// Runs `tenace -p` on the deal with every value on the command line and nothing on standard
// input, so that any prompt would show in the output.
inline void expectParReport(const TableDeal& deal, int32_t board,
                            const std::vector<std::string>& extraArgs = {}) {
    std::vector<std::string> args = {"-p", "-b" + std::to_string(board), "-n" + deal.hands[0],
                                     "-e" + deal.hands[1], "-s" + deal.hands[2],
                                     "-w" + deal.hands[3]};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    const testing_support::RunResult run = testing_support::runTenace(args, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, expectedReport(deal.tricks, board));
}

}  // namespace par_e2e
