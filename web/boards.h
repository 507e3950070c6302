// The boards of a hand-record file as the page shows them, read by tenace-batch's reader.
#pragma once

#include <cstddef>
#include <string>

#include "web/service.h"

// The most a file sent to /api/boards may hold, its JSON framing included.
inline constexpr size_t kMaxBoardsBodyBytes = size_t{4} << 20;

// Reads {"text": a PBN or LIN file's text, "name": its file name} and answers {"boards": [...]}
// with every board of it: the deal ("N:..."), board, dealer, vulnerable, contract (level,
// strain, doubled, declarer) or null, play (cards in order), claim (the declarer's tricks) or
// null, auction (calls from the dealer, "!" after an alerted one), players by seat and event;
// a board that cannot be read has its line and an error instead of the deal, and one whose
// play cannot be read further a playError. 400 for a body that is no such request, or a file
// that holds no board.
Reply readBoards(const std::string& body);
