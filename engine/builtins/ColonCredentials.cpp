/*
 * Finds the password field of colon-separated credential lines (host:port:database:user:password)
 * in a text. colonCredentials returns early without a colon marker, or for a one-line text with a
 * blank. It then jumps from colon to colon and takes a line only when four colons fall inside it.
 * readLine splits that line into exactly five fields, checks the host and port, rejects dummy or
 * non-value passwords and adds the password's range to found.
 */
#include <array>

#include "engine/Builtins.h"
#include "engine/CredentialPair.h"
#include "engine/builtins/Detect.h"

namespace mulvo::Builtins {
namespace {

constexpr std::size_t maxLineBytes = 512;

// "*" passes as any port; otherwise one to five ASCII digits, so "5432" passes and "" or "123456"
// do not.
bool isPort(std::string_view field) {
    if (field == "*") return true;
    if (field.empty() || field.size() > 5) return false;
    for (char c : field)
        if (!isAsciiDigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// host:port:database:user:password, as database clients keep them one a line.
void readLine(std::string_view text, TextRange line, Found& found) {
    if (line.size() > maxLineBytes) return;
    std::array<TextRange, 5> fields;
    std::size_t count = 0;
    std::size_t start = line.start;
    // The loop reaches line.end, where a ':' is assumed, so "h:1:d:u:pw" closes its fifth field
    // like the others.
    for (std::size_t i = line.start; i <= line.end; ++i) {
        const bool end = i == line.end;
        const char c = end ? ':' : text[i];
        if (c == ' ' || c == '\t' || c == '"' || c == '\'') return;
        if (c == '\\' && !end) {
            ++i; // an escaped ':' or '\' belongs to the field
            continue;
        }
        if (c != ':') continue;
        // A sixth field means too many colons for the format.
        if (count == fields.size()) return;
        fields[count++] = {start, i};
        start = i + 1;
    }
    // A host, never a number: times and versions are colon-separated too.
    const std::string_view host = slice(text, fields[0]);
    if (count != fields.size() || host.empty() || (isPort(host) && host != "*") || !isPort(slice(text, fields[1])))
        return;
    const std::string_view user = slice(text, fields[3]);
    const std::string_view password = slice(text, fields[4]);
    if (user.empty() || CredentialPair::isDummyPair(user, password) ||
        !isValue(password, user, false, false, "Password"))
        return;
    if (const std::optional<TextRange> range = utf8Range(fields[4].start, fields[4].end, text))
        found.add("Password", "mulvo.colon-credentials", *range, 1);
}

} // namespace

void colonCredentials(std::string_view text, const Lower& lower, Found& found) {
    if (!lower.mayHoldAny(markerBits(std::array{TextMarker::colon}))) return;
    // Such a line has four colons and no blank. A one-line text with a blank
    // (most commands have one within a few bytes) holds none.
    const std::size_t blank = text.find(' ');
    if (blank != std::string_view::npos && text.find('\n') == std::string_view::npos) return;
    std::size_t colon = text.find(':');
    while (colon != std::string_view::npos) {
        std::size_t fourth = colon;
        // If there is no fourth colon from here on, no later line can hold four either, so
        // scanning ends.
        for (int more = 0; more < 3 && fourth != std::string_view::npos; ++more) fourth = text.find(':', fourth + 1);
        if (fourth == std::string_view::npos) return;
        const std::size_t lineEnd = text.find('\n', colon);
        // A newline before the fourth colon leaves this line short; resume at the next line's
        // first colon.
        if (lineEnd != std::string_view::npos && lineEnd < fourth) {
            colon = text.find(':', lineEnd);
            continue;
        }
        std::size_t start = text.rfind('\n', colon);
        start = start == std::string_view::npos ? 0 : start + 1;
        std::size_t end = lineEnd == std::string_view::npos ? text.size() : lineEnd;
        // A CRLF line ending leaves its '\r' out of the password.
        if (end > start && text[end - 1] == '\r') --end;
        readLine(text, {start, end}, found);
        if (lineEnd == std::string_view::npos) return;
        colon = text.find(':', lineEnd);
    }
}

} // namespace mulvo::Builtins
