#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <QObject>

#include "watch/Settings.h"

namespace mulvo {

class Defaults;

// The program's settings over one defaults suite, one value per row of the
// `Settings` table. Values are read once at construction; afterwards the
// store is only written.
//
// Every assignment writes its key; the setting's own signal and `changed` are
// emitted only when the value differs. An in-place edit of a list always emits
// and writes.
class Preferences final : public QObject {
    Q_OBJECT

public:
    using Strings = std::vector<std::string>;
    using Value = std::variant<std::int64_t, bool, Keep, PickerShortcut, Strings>;
    using ListEdit = std::function<void(Strings&)>;

    // The store outlives the preferences. Nothing is written at construction.
    explicit Preferences(Defaults& defaults, QObject* parent = nullptr);

    // Any setting of the table, e.g. for a settings row bound to one setting.
    template <class T>
    const T& get(const Setting<T>& setting) const {
        return std::get<T>(values_[setting.index]);
    }
    template <class T>
    void set(const Setting<T>& setting, std::type_identity_t<T> value) {
        assign(setting.index, Value(std::move(value)));
    }
    // `change` edits the list in place; the key is written and the signals
    // emitted whether or not the list ended up different.
    void edit(const Setting<Strings>& setting, const ListEdit& change);

    std::int64_t clearAfter() const { return get(Settings::clearAfter); }
    Keep keep() const { return get(Settings::keep); }
    Keep keepSecrets() const { return get(Settings::keepSecrets); }
    PickerShortcut shortcut() const { return get(Settings::shortcut); }
    bool pasteDirectly() const { return get(Settings::pasteDirectly); }
    bool showCard() const { return get(Settings::showCard); }
    bool hideFromSharing() const { return get(Settings::hideFromSharing); }
    bool askToShow() const { return get(Settings::askToShow); }
    bool welcomed() const { return get(Settings::welcomed); }
    bool askBeforePasting() const { return get(Settings::askBeforePasting); }
    const Strings& carefulApps() const { return get(Settings::carefulApps); }
    bool thisMacOnly() const { return get(Settings::thisMacOnly); }
    bool pasteOnce() const { return get(Settings::pasteOnce); }
    bool offerCleanCopy() const { return get(Settings::offerCleanCopy); }
    std::int64_t oldKeyDays() const { return get(Settings::oldKeyDays); }
    const Strings& ignoredApps() const { return get(Settings::ignoredApps); }

    void setClearAfter(std::int64_t value) { set(Settings::clearAfter, value); }
    void setKeep(Keep value) { set(Settings::keep, value); }
    void setKeepSecrets(Keep value) { set(Settings::keepSecrets, value); }
    void setShortcut(PickerShortcut value) { set(Settings::shortcut, value); }
    void setPasteDirectly(bool value) { set(Settings::pasteDirectly, value); }
    void setShowCard(bool value) { set(Settings::showCard, value); }
    void setHideFromSharing(bool value) { set(Settings::hideFromSharing, value); }
    void setAskToShow(bool value) { set(Settings::askToShow, value); }
    void setWelcomed(bool value) { set(Settings::welcomed, value); }
    void setAskBeforePasting(bool value) { set(Settings::askBeforePasting, value); }
    void setCarefulApps(Strings value) { set(Settings::carefulApps, std::move(value)); }
    void setThisMacOnly(bool value) { set(Settings::thisMacOnly, value); }
    void setPasteOnce(bool value) { set(Settings::pasteOnce, value); }
    void setOfferCleanCopy(bool value) { set(Settings::offerCleanCopy, value); }
    void setOldKeyDays(std::int64_t value) { set(Settings::oldKeyDays, value); }
    void setIgnoredApps(Strings value) { set(Settings::ignoredApps, std::move(value)); }

    void editCarefulApps(const ListEdit& change) { edit(Settings::carefulApps, change); }
    void editIgnoredApps(const ListEdit& change) { edit(Settings::ignoredApps, change); }

Q_SIGNALS:
    // Any setting changed; emitted after the setting's own signal.
    void changed(std::string_view key);

    void clearAfterChanged();
    void keepChanged();
    void keepSecretsChanged();
    void shortcutChanged();
    void pasteDirectlyChanged();
    void showCardChanged();
    void hideFromSharingChanged();
    void askToShowChanged();
    void welcomedChanged();
    void askBeforePastingChanged();
    void carefulAppsChanged();
    void thisMacOnlyChanged();
    void pasteOnceChanged();
    void offerCleanCopyChanged();
    void oldKeyDaysChanged();
    void ignoredAppsChanged();

private:
    void assign(std::size_t index, Value value);
    void write(std::size_t index);
    void announce(std::size_t index);

    Defaults& defaults_;
    std::array<Value, Settings::count> values_;
};

} // namespace mulvo
