// What the fuzz target of tenace-web's request framing checks of each input, the bytes a client
// sent: a frame is whole (a request within the bytes, a refusal with its status and reason), and
// every part of the bytes, as they may arrive, is waited on or judged as the whole is: refused,
// or the same request. Which refusal may differ with the fault found first.
#pragma once

#include <string>
#include <string_view>

#include "web/request_framing.h"

namespace framing_check {

// Small caps, so that inputs reach them.
inline constexpr size_t kHeaderBytes = 512, kBodyBytes = 1024;

// What is wrong with the frames of `bytes`, empty when nothing is.
inline std::string checkInput(std::string_view bytes) {
    const RequestFrame whole = frameRequest(bytes, kHeaderBytes, kBodyBytes);
    if (whole.state == RequestFrame::State::complete &&
        !(whole.begin < whole.end && whole.end <= bytes.size() && whole.status == 0))
        return "a complete frame outside the bytes";
    if (whole.state == RequestFrame::State::refused && (whole.status < 400 || whole.message.empty()))
        return "a refusal without its status or reason";
    for (size_t part = 0; part < bytes.size(); ++part) {
        const RequestFrame frame = frameRequest(bytes.substr(0, part), kHeaderBytes, kBodyBytes);
        if (frame.state != RequestFrame::State::partial && (frame.state != whole.state || frame.end != whole.end))
            return "the first " + std::to_string(part) + " bytes are judged otherwise than the whole";
    }
    return {};
}

}  // namespace framing_check
