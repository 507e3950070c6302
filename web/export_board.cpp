/*
 * Parses a request body into a board and a format, has the matching PBN or LIN writer render it,
 * and answers with that text as JSON.
 */
#include "web/export_board.h"

#include <nlohmann/json.hpp>

#include "batch/board_export.h"
#include "web/requests.h"

using nlohmann::json;

Reply exportBoard(const std::string& body) {
    ExportRequest request;
    // A non-empty reason ends here as a 400, so the board is used only once read.
    if (const std::string why = readExportRequest(body, request); !why.empty()) return errorReply(400, why);
    // Any format but pbn is written as LIN.
    const bool pbn = request.format == ExportFormat::pbn;
    const std::string text = pbn ? pbnBoardText(request.board) : linBoardText(request.board);
    // Names need not be UTF-8: bytes that are not are replaced.
    return {200, json{{"format", pbn ? "pbn" : "lin"}, {"text", text}}.dump(-1, ' ', false,
                                                                            json::error_handler_t::replace)};
}
