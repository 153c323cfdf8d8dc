#pragma once
#include <algorithm>
#include <set>

#include "platform/Pasteboard.h"

namespace mulvo::test {

// A clipboard in memory. Another program's copy is `copy`; every copy, write
// and clear raises the change count by one.
class FakePasteboard final : public Pasteboard {
public:
    // The "conversion" of TIFF data: the data behind this prefix.
    static constexpr std::string_view convertedTiff = "PNG from TIFF:";

    // Another program puts `items` on the clipboard.
    void copy(std::vector<PasteboardItem> items) {
        contents = std::move(items);
        ++count;
        if (tellsChanges && onChange_) onChange_();
    }
    // Another program copies one item of these types and data.
    void copy(std::vector<std::pair<std::string, std::string>> entries) { copy({PasteboardItem{std::move(entries)}}); }

    std::int64_t changeCount() override { return count; }
    // With `tellsChanges`, every copy is told of at once, as X11 does.
    void setOnChange(std::function<void()> changed) override { onChange_ = std::move(changed); }
    bool tellsOfChanges() const override { return tellsChanges; }
    // Loads finish at once, or, with `slowLoads`, when finishLoads() is called;
    // a load for a count no longer current never finishes.
    void load(std::int64_t at, const std::vector<std::string>& types, std::function<void()> ready) override {
        loadedTypes.push_back(types);
        if (!slowLoads) return Pasteboard::load(at, types, std::move(ready));
        pendingLoads.emplace_back(at, std::move(ready));
    }
    void finishLoads() {
        auto loads = std::move(pendingLoads);
        pendingLoads.clear();
        for (auto& [at, ready] : loads)
            if (at == count) ready();
    }
    // A count's stamp is the count itself, unless listed in `unknownStamps`.
    std::optional<std::uint64_t> stamp(std::int64_t at) const override {
        if (at < 0 || unknownStamps.contains(static_cast<std::uint64_t>(at))) return std::nullopt;
        return static_cast<std::uint64_t>(at);
    }
    std::optional<std::int64_t> countForStamp(std::uint64_t stamp) override {
        if (unknownStamps.contains(stamp) || stamp > static_cast<std::uint64_t>(count)) return std::nullopt;
        return static_cast<std::int64_t>(stamp);
    }
    std::vector<std::string> types() override {
        std::vector<std::string> names;
        for (const PasteboardItem& item : contents)
            for (const auto& [type, bytes] : item.entries)
                if (std::find(names.begin(), names.end(), type) == names.end()) names.push_back(type);
        return names;
    }
    std::vector<PasteboardItem> items() override { return contents; }
    std::optional<std::string> data(std::string_view type) override {
        for (const PasteboardItem& item : contents)
            if (const std::string* bytes = item.data(type)) return *bytes;
        return std::nullopt;
    }
    // With `refuseWrites`, writes and clears change nothing and fail.
    std::optional<std::int64_t> write(const std::vector<PasteboardItem>& items, PasteboardScope scope) override {
        if (refuseWrites) return std::nullopt;
        contents = items;
        lastScope_ = scope;
        ++writes;
        return ++count;
    }
    std::optional<std::int64_t> clear() override {
        if (refuseWrites) return std::nullopt;
        contents.clear();
        ++clears;
        return ++count;
    }
    PasteboardScope lastScope() const override { return lastScope_; }

    std::vector<PasteboardItem> contents;
    std::int64_t count = 0;
    bool slowLoads = false;
    bool refuseWrites = false;
    bool tellsChanges = false;
    std::vector<std::pair<std::int64_t, std::function<void()>>> pendingLoads;
    std::vector<std::vector<std::string>> loadedTypes; // what each load asked for
    std::set<std::uint64_t> unknownStamps;
    int writes = 0;
    int clears = 0;

private:
    std::optional<std::string> pngFromTiff(std::string_view tiff) override {
        return std::string(convertedTiff) + std::string(tiff);
    }

    PasteboardScope lastScope_ = PasteboardScope::everywhere;
    std::function<void()> onChange_;
};

} // namespace mulvo::test
