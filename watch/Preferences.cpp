/*
 * Holds each setting's current value in one variant slot per table index. The slots are filled
 * once from the defaults store in the constructor and written back to it afterwards. eachSetting
 * pairs each setting with its own signal, and from it the rows table maps an index to its stored
 * key and signal, which write and announce look up. Setters go through assign and list edits
 * through edit, and both end in write and announce.
 */
#include "watch/Preferences.h"

#include <algorithm>

#include "platform/Defaults.h"

namespace mulvo {

namespace {

// Every setting with its own signal. A setting of the table missing here, or
// two at one index, fails the build below.
template <class Visit>
constexpr void eachSetting(Visit&& visit) {
    visit(Settings::clearAfter, &Preferences::clearAfterChanged);
    visit(Settings::keep, &Preferences::keepChanged);
    visit(Settings::keepSecrets, &Preferences::keepSecretsChanged);
    visit(Settings::shortcut, &Preferences::shortcutChanged);
    visit(Settings::pasteDirectly, &Preferences::pasteDirectlyChanged);
    visit(Settings::showCard, &Preferences::showCardChanged);
    visit(Settings::hideFromSharing, &Preferences::hideFromSharingChanged);
    visit(Settings::askToShow, &Preferences::askToShowChanged);
    visit(Settings::welcomed, &Preferences::welcomedChanged);
    visit(Settings::askBeforePasting, &Preferences::askBeforePastingChanged);
    visit(Settings::carefulApps, &Preferences::carefulAppsChanged);
    visit(Settings::thisMacOnly, &Preferences::thisMacOnlyChanged);
    visit(Settings::pasteOnce, &Preferences::pasteOnceChanged);
    visit(Settings::offerCleanCopy, &Preferences::offerCleanCopyChanged);
    visit(Settings::oldKeyDays, &Preferences::oldKeyDaysChanged);
    visit(Settings::ignoredApps, &Preferences::ignoredAppsChanged);
}

struct Row {
    std::string_view key;
    void (Preferences::*notify)() = nullptr;
};

// Built at compile time: each visit puts the key and signal at that setting's index, e.g.
// keepSecrets at row 2.
constexpr std::array<Row, Settings::count> rows = [] {
    std::array<Row, Settings::count> table{};
    eachSetting([&table](const auto& setting, auto notify) { table[setting.index] = {setting.key, notify}; });
    return table;
}();
// A row that no visit filled keeps the empty key of a value-initialised Row, which is what makes
// this check fail.
static_assert(std::ranges::all_of(rows, [](const Row& row) { return !row.key.empty(); }),
              "every row of the settings table has one setting");

std::int64_t read(const Defaults& defaults, const Setting<std::int64_t>& setting) {
    // An absent or non-integer value falls back, e.g. an unset clearAfter reads as 60.
    return defaults.exactInteger(setting.key).value_or(setting.fallback);
}

bool read(const Defaults& defaults, const Setting<bool>& setting) {
    // Only an absent key takes the fallback; any stored object, whatever its type, is converted by
    // the store's boolean read.
    if (setting.read == ReadRule::lenient)
        return defaults.object(setting.key) ? defaults.boolValue(setting.key) : setting.fallback;
    return defaults.exactBoolean(setting.key).value_or(setting.fallback);
}

// An enumeration is stored as its raw value and matched exactly.
template <class T, class Parse>
T readRawValue(const Defaults& defaults, const Setting<T>& setting, Parse parse) {
    const std::optional<std::string> raw = defaults.string(setting.key);
    // An unknown or differently cased raw value, such as "controlOptionv", also yields the
    // fallback.
    return raw ? parse(*raw).value_or(setting.fallback) : setting.fallback;
}
Keep read(const Defaults& defaults, const Setting<Keep>& setting) {
    return readRawValue(defaults, setting, KeepPeriod::named);
}
PickerShortcut read(const Defaults& defaults, const Setting<PickerShortcut>& setting) {
    return readRawValue(defaults, setting, PickerShortcuts::fromRawValue);
}

Preferences::Strings read(const Defaults& defaults, const Setting<Preferences::Strings>& setting) {
    // The default list is produced by the setting's function, e.g. CarefulApps::defaultOn for
    // carefulApps.
    return defaults.stringArray(setting.key).value_or(setting.defaultValue());
}

// Each setting is written in the store's type for it.
struct Write {
    Defaults& defaults;
    std::string_view key;

    void operator()(std::int64_t value) const { defaults.setInteger(key, value); }
    void operator()(bool value) const { defaults.setBool(key, value); }
    void operator()(Keep value) const { defaults.setString(key, KeepPeriod::name(value)); }
    void operator()(PickerShortcut value) const { defaults.setString(key, PickerShortcuts::rawValue(value)); }
    void operator()(const Preferences::Strings& value) const { defaults.setStringArray(key, value); }
};

} // namespace

Preferences::Preferences(Defaults& defaults, QObject* parent) : QObject(parent), defaults_(defaults) {
    // The slot takes the type its read overload returns, which is the setting's T, so the
    // std::get<T> in get matches later.
    eachSetting([this](const auto& setting, auto) { values_[setting.index] = read(defaults_, setting); });
}

void Preferences::edit(const Setting<Strings>& setting, const ListEdit& change) {
    // The slot holds Strings from construction, so std::get finds it; no old copy is kept to
    // compare against, hence no check for a difference.
    change(std::get<Strings>(values_[setting.index]));
    write(setting.index);
    announce(setting.index);
}

void Preferences::assign(std::size_t index, Value value) {
    // Compared before the assignment, after which the two would always be equal.
    const bool differs = values_[index] != value;
    values_[index] = std::move(value);
    write(index);
    if (differs) announce(index);
}

// std::visit calls the Write overload for whichever type the slot holds, so a Keep goes out as its
// name and a shortcut as its raw value.
void Preferences::write(std::size_t index) { std::visit(Write{defaults_, rows[index].key}, values_[index]); }

void Preferences::announce(std::size_t index) {
    (this->*rows[index].notify)();
    Q_EMIT changed(rows[index].key);
}

} // namespace mulvo
