#include "engine/Builtins.h"

// Detectors not written yet; each file under builtins/ replaces one of these.
namespace mulvo::Builtins {
void extras(std::string_view, const Lower&, Found&) {}
void privateKeys(std::string_view, const Lower&, Found&) {}
void puttyKeys(std::string_view, const Lower&, Found&) {}
void jwts(std::string_view, const Lower&, Found&) {}
void urlPasswords(std::string_view, const Lower&, Found&) {}
void authHeaders(std::string_view, const Lower&, Found&) {}
void assignments(std::string_view, const Lower&, Found&) {}
void highEntropy(std::string_view, const Lower&, Found&) {}
} // namespace mulvo::Builtins
