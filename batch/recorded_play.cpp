/*
 * Reads the card and strain names of a recorded play, checking the length before handing them to
 * the shared notation helpers.
 */
#include "batch/recorded_play.h"

#include <cctype>

#include "model/notation.h"

Card readPlayedCard(std::string_view token) {
    // A ten may be written with two digits: "H10" is read as "HT".
    if (token.size() == 3 && token.substr(1) == "10") return parseCardToken(std::string{token[0], 'T'});
    return token.size() == 2 ? parseCardToken(std::string(token)) : -1;
}

Strain readStrainName(std::string_view text) {
    const bool noTrumps = text.size() == 2 && std::toupper(static_cast<unsigned char>(text[0])) == 'N' &&
                          std::toupper(static_cast<unsigned char>(text[1])) == 'T';
    if (noTrumps) return kNoTrumps;
    // Longer or empty names give -1.
    return text.size() == 1 ? letterPosition(text[0], kStrainLetters) : -1;
}
