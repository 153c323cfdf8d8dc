#pragma once
#include <optional>
#include <string>
#include <string_view>

// Where a provider lets its users create, revoke and rotate their keys.
namespace mulvo::KeyPages {

struct Page {
    std::string service;
    std::string url;

    bool operator==(const Page&) const = default;
};

// The key page for a secret's kind, found by the provider's name at the start
// of the kind (any case; the longest matching prefix wins), or absent.
std::optional<Page> page(std::string_view kind);

} // namespace mulvo::KeyPages
