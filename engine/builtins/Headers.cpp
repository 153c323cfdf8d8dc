#include <algorithm>
#include <vector>

#include "engine/Builtins.h"
#include "engine/Placeholder.h"
#include "engine/SecretScanner.h"
#include "engine/builtins/Detect.h"

namespace mulvo::Builtins {
namespace {

constinit const LazyPattern authorizationPattern{
    R"(\b(?:proxy-)?authorization["']?\s*[:=]\s*["']?(?:bearer|basic|token|bot|digest|apikey|sso-key|ghtoken)\s+([A-Za-z0-9._~+/:=-]{8,}))",
    Pattern::Options{.caseless = true}};

constinit const LazyPattern apiKeyHeaderPattern{
    R"(\b(?:x-api-key|api-key|x-auth-token|x-access-token|private-token|x-vault-token|x-goog-api-key|ocp-apim-subscription-key|x-figma-token|x-shopify-access-token)["']?\s*:\s*["']?([A-Za-z0-9._~+/=-]{12,}))",
    Pattern::Options{.caseless = true}};

// Adds group 1 of each header match whose value is no placeholder and random enough.
void addHeaderValues(const Pattern* pattern, std::string_view text, const Lower& lower,
                     std::initializer_list<TextMarker> markers, int extraLines, double minimumEntropy,
                     std::string_view kind, std::string_view id, Found& found) {
    if (!pattern) return;
    eachInLines(*pattern, text, lower, markers, extraLines, [&](const Pattern::Match& match) {
        if (match.groups.size() < 2 || !match.groups[1]) return;
        const std::optional<TextRange> range = utf8Range(match.groups[1]->start, match.groups[1]->end, text);
        if (!range) return;
        const std::string_view value = slice(text, *range);
        if (Placeholder::matches(value) || SecretScanner::entropy(value) < minimumEntropy) return;
        found.add(kind, id, *range, 1);
    });
}

} // namespace

void eachInLines(const Pattern& pattern, std::string_view text, const Lower& lower,
                 std::initializer_list<TextMarker> markers, int extraLines,
                 CallableRef<void(const Pattern::Match&)> onMatch) {
    const std::size_t n = lower.size();
    std::vector<TextRange> windows;
    for (TextMarker marker : markers) {
        std::size_t position = 0;
        while (position < n) {
            const std::optional<std::size_t> hit = lower.find(marker, position);
            if (!hit) break;
            TextRange window = lower.line(*hit);
            for (int extra = 0; extra < extraLines && window.end < n; ++extra) window.end = lower.line(window.end).end;
            windows.push_back(window);
            position = window.end;
        }
    }
    std::stable_sort(windows.begin(), windows.end(),
                     [](const TextRange& a, const TextRange& b) { return a.start < b.start; });
    std::vector<TextRange> merged;
    for (const TextRange& window : windows) {
        if (merged.empty() || window.start > merged.back().end)
            merged.push_back(window);
        else
            merged.back().end = std::max(merged.back().end, window.end);
    }
    for (const TextRange& window : merged) {
        pattern.forEachMatch(text, window.start, window.end, [&](const Pattern::Match& match) {
            onMatch(match);
            return true;
        });
    }
}

void authHeaders(std::string_view text, const Lower& lower, Found& found) {
    if (lower.contains(TextMarker::authorization))
        addHeaderValues(authorizationPattern.get(), text, lower, {TextMarker::authorization}, 1, 2.5,
                        "Authorization header", "mulvo.authorization", found);
    if (lower.contains(TextMarker::apiKey) || lower.contains(TextMarker::dashToken) ||
        lower.contains(TextMarker::subscriptionKey))
        addHeaderValues(apiKeyHeaderPattern.get(), text, lower,
                        {TextMarker::apiKey, TextMarker::dashToken, TextMarker::subscriptionKey}, 0, 3.0, "API key",
                        "mulvo.api-key-header", found);
}

} // namespace mulvo::Builtins
