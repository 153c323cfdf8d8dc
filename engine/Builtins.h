#pragma once
#include <string_view>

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
// Phase 4: high-entropy tokens (priority 3).
void highEntropy(std::string_view text, const Lower& lower, Found& found);

} // namespace mulvo::Builtins
