/*
 * Hashes a HistorySource by folding each field's hash into one seed, and covers every field that
 * operator== compares, so equal sources hash alike.
 */
#include "shellguard/HistorySource.h"

#include <functional>

std::size_t std::hash<mulvo::HistorySource>::operator()(const mulvo::HistorySource& source) const noexcept {
    std::size_t seed = 0;
    // Each mix also shifts the running seed, so the order of the fields counts: swapping the table
    // and column values changes the hash.
    auto mix = [&seed](std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
    mix(std::hash<std::string>{}(source.app));
    mix(static_cast<std::size_t>(source.format));
    mix(std::hash<std::string>{}(source.table));
    mix(std::hash<std::string>{}(source.column));
    mix(std::hash<std::optional<std::string>>{}(source.dateColumn));
    mix(std::hash<double>{}(source.dateScale));
    return seed;
}
