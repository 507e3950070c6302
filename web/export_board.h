// The board on the page written as a hand-record file, by the writers tenace-batch's reader
// reads back.
#pragma once

#include <string>

#include "web/service.h"

// Reads an export request (readExportRequest) and answers {"format": "pbn" or "lin", "text":
// the file's text}; 400 with the reason for a request that is refused.
Reply exportBoard(const std::string& body);
