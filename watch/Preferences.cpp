#include "watch/Preferences.h"

#include "watch/CarefulApps.h"

namespace mulvo {

namespace {
namespace Key {
constexpr std::string_view clearAfter = "clearAfter";
constexpr std::string_view keep = "keep";
constexpr std::string_view keepSecrets = "keepSecrets";
constexpr std::string_view shortcut = "shortcut";
constexpr std::string_view pasteDirectly = "pasteDirectly";
constexpr std::string_view showCard = "showCard";
constexpr std::string_view hideFromSharing = "hideFromSharing";
constexpr std::string_view askToShow = "askToShow";
constexpr std::string_view welcomed = "welcomed";
constexpr std::string_view askBeforePasting = "askBeforePasting";
constexpr std::string_view carefulApps = "carefulApps";
constexpr std::string_view thisMacOnly = "thisMacOnly";
constexpr std::string_view pasteOnce = "pasteOnce";
constexpr std::string_view offerCleanCopy = "offerCleanCopy";
constexpr std::string_view oldKeyDays = "oldKeyDays";
constexpr std::string_view ignoredApps = "ignoredApps";
} // namespace Key

Keep readKeep(const Defaults& defaults, std::string_view key, Keep fallback) {
    const auto raw = defaults.string(key);
    return raw ? KeepPeriod::named(*raw).value_or(fallback) : fallback;
}

// Each setting is written in the store's type for it.
void write(Defaults& defaults, std::string_view key, std::int64_t value) { defaults.setInteger(key, value); }
void write(Defaults& defaults, std::string_view key, bool value) { defaults.setBool(key, value); }
void write(Defaults& defaults, std::string_view key, Keep value) { defaults.setString(key, KeepPeriod::name(value)); }
void write(Defaults& defaults, std::string_view key, PickerShortcut value) {
    defaults.setString(key, PickerShortcuts::rawValue(value));
}
void write(Defaults& defaults, std::string_view key, const std::vector<std::string>& value) {
    defaults.setStringArray(key, value);
}

// Stores and writes on every assignment; tells observers only of a change.
template <class T>
void assign(Preferences& owner, Defaults& defaults, T& held, T value, std::string_view key,
            void (Preferences::*changed)()) {
    const bool differs = !(held == value);
    held = std::move(value);
    write(defaults, key, held);
    if (differs) (owner.*changed)();
}

void editInPlace(Preferences& owner, Defaults& defaults, std::vector<std::string>& held,
                 const Preferences::ListEdit& edit, std::string_view key, void (Preferences::*changed)()) {
    edit(held);
    write(defaults, key, held);
    (owner.*changed)();
}
} // namespace

Preferences::Preferences(Defaults& defaults, QObject* parent)
    : QObject(parent),
      defaults_(defaults),
      clearAfter_(defaults.exactInteger(Key::clearAfter).value_or(60)),
      keep_(readKeep(defaults, Key::keep, Keep::month)),
      keepSecrets_(readKeep(defaults, Key::keepSecrets, Keep::day)),
      shortcut_(PickerShortcuts::fromRawValue(defaults.string(Key::shortcut).value_or(""))
                    .value_or(PickerShortcut::controlOptionV)),
      pasteDirectly_(defaults.exactBoolean(Key::pasteDirectly).value_or(true)),
      showCard_(defaults.exactBoolean(Key::showCard).value_or(true)),
      hideFromSharing_(defaults.exactBoolean(Key::hideFromSharing).value_or(true)),
      askToShow_(defaults.exactBoolean(Key::askToShow).value_or(true)),
      welcomed_(defaults.boolValue(Key::welcomed)),
      askBeforePasting_(defaults.exactBoolean(Key::askBeforePasting).value_or(true)),
      carefulApps_(defaults.stringArray(Key::carefulApps).value_or(CarefulApps::defaultOn())),
      thisMacOnly_(defaults.exactBoolean(Key::thisMacOnly).value_or(true)),
      pasteOnce_(defaults.boolValue(Key::pasteOnce)),
      offerCleanCopy_(defaults.exactBoolean(Key::offerCleanCopy).value_or(true)),
      oldKeyDays_(defaults.exactInteger(Key::oldKeyDays).value_or(90)),
      ignoredApps_(defaults.stringArray(Key::ignoredApps).value_or(std::vector<std::string>{})) {}

void Preferences::setClearAfter(std::int64_t value) {
    assign(*this, defaults_, clearAfter_, value, Key::clearAfter, &Preferences::clearAfterChanged);
}
void Preferences::setKeep(Keep value) { assign(*this, defaults_, keep_, value, Key::keep, &Preferences::keepChanged); }
void Preferences::setKeepSecrets(Keep value) {
    assign(*this, defaults_, keepSecrets_, value, Key::keepSecrets, &Preferences::keepSecretsChanged);
}
void Preferences::setShortcut(PickerShortcut value) {
    assign(*this, defaults_, shortcut_, value, Key::shortcut, &Preferences::shortcutChanged);
}
void Preferences::setPasteDirectly(bool value) {
    assign(*this, defaults_, pasteDirectly_, value, Key::pasteDirectly, &Preferences::pasteDirectlyChanged);
}
void Preferences::setShowCard(bool value) {
    assign(*this, defaults_, showCard_, value, Key::showCard, &Preferences::showCardChanged);
}
void Preferences::setHideFromSharing(bool value) {
    assign(*this, defaults_, hideFromSharing_, value, Key::hideFromSharing, &Preferences::hideFromSharingChanged);
}
void Preferences::setAskToShow(bool value) {
    assign(*this, defaults_, askToShow_, value, Key::askToShow, &Preferences::askToShowChanged);
}
void Preferences::setWelcomed(bool value) {
    assign(*this, defaults_, welcomed_, value, Key::welcomed, &Preferences::welcomedChanged);
}
void Preferences::setAskBeforePasting(bool value) {
    assign(*this, defaults_, askBeforePasting_, value, Key::askBeforePasting, &Preferences::askBeforePastingChanged);
}
void Preferences::setCarefulApps(std::vector<std::string> value) {
    assign(*this, defaults_, carefulApps_, std::move(value), Key::carefulApps, &Preferences::carefulAppsChanged);
}
void Preferences::setThisMacOnly(bool value) {
    assign(*this, defaults_, thisMacOnly_, value, Key::thisMacOnly, &Preferences::thisMacOnlyChanged);
}
void Preferences::setPasteOnce(bool value) {
    assign(*this, defaults_, pasteOnce_, value, Key::pasteOnce, &Preferences::pasteOnceChanged);
}
void Preferences::setOfferCleanCopy(bool value) {
    assign(*this, defaults_, offerCleanCopy_, value, Key::offerCleanCopy, &Preferences::offerCleanCopyChanged);
}
void Preferences::setOldKeyDays(std::int64_t value) {
    assign(*this, defaults_, oldKeyDays_, value, Key::oldKeyDays, &Preferences::oldKeyDaysChanged);
}
void Preferences::setIgnoredApps(std::vector<std::string> value) {
    assign(*this, defaults_, ignoredApps_, std::move(value), Key::ignoredApps, &Preferences::ignoredAppsChanged);
}

void Preferences::editCarefulApps(const ListEdit& edit) {
    editInPlace(*this, defaults_, carefulApps_, edit, Key::carefulApps, &Preferences::carefulAppsChanged);
}
void Preferences::editIgnoredApps(const ListEdit& edit) {
    editInPlace(*this, defaults_, ignoredApps_, edit, Key::ignoredApps, &Preferences::ignoredAppsChanged);
}

} // namespace mulvo
