// A deal's table and par on board 1, then what each opening lead is worth against 4H by North.
#include <iostream>
#include <tenace/tenace.h>

int main() {
    const tenace::Deal deal = tenace::Deal::parse(
        "N:KQ76.642.T86.764 T.J95.A952.AKJT5 AJ94.AKQ873.J3.3 8532.T.KQ74.Q982");
    const tenace::Table table = tenace::solveTable(deal);
    std::cout << table.toString() << '\n' << tenace::par(table, 1).line << '\n';

    tenace::Game game(deal, tenace::Strain::Hearts, tenace::Seat::North);
    const tenace::PositionValues leads = game.values();
    std::cout << tenace::toString(*leads.seat) << " leads and takes " << leads.tricks << ':';
    for (const tenace::CardValue& lead : leads.cards)
        std::cout << ' ' << lead.card.toString() << ' ' << lead.tricks;
    std::cout << '\n';
}
