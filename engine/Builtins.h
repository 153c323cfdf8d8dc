#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Found.h"
#include "engine/Lower.h"

// The detectors compiled into the engine; they work with any rule set. Each
// takes the scanned (cut) text, its Lower view and the collector, and adds
// candidates with byte ranges into that text.
namespace mulvo::Builtins {

// Phase 2: provider patterns (priority 0), then the structural detectors (priority 1).
void extras(std::string_view text, const Lower& lower, Found& found);
void privateKeys(std::string_view text, const Lower& lower, Found& found);
void puttyKeys(std::string_view text, const Lower& lower, Found& found);
void jwts(std::string_view text, const Lower& lower, Found& found);
void urlPasswords(std::string_view text, const Lower& lower, Found& found);
void authHeaders(std::string_view text, const Lower& lower, Found& found);
void colonCredentials(std::string_view text, const Lower& lower, Found& found);
// Phase 3: command arguments and assignments (priority 2).
void commandArguments(std::string_view text, const Lower& lower, Found& found);
void assignments(std::string_view text, const Lower& lower, Found& found);
// Base64 that decodes to text holding a setting (a ':' or '='), to be scanned
// again; and whether such a text is a bare "user:password" pair.
struct EncodedText {
    TextRange range;
    std::string decoded;
};
std::optional<EncodedText> encodedText(std::string_view text, TextRange run);
bool isUserPassword(std::string_view decoded);

// Phase 4: high-entropy tokens (priority 3); the runs among them that decode
// to such text go to `encoded`, where given.
void highEntropy(std::string_view text, const Lower& lower, Found& found, std::vector<EncodedText>* encoded);

} // namespace mulvo::Builtins
