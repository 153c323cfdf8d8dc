#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <QObject>

#include "platform/Defaults.h"
#include "store/Keep.h"
#include "watch/PickerShortcut.h"

namespace mulvo {

// The program's settings over one defaults suite. Each setting is stored under
// its own name. Values are read once at construction; afterwards the store is
// only written.
//
// Every assignment writes its key; the setting's signal is emitted only when
// the value differs. An in-place edit of a list always emits and writes.
class Preferences final : public QObject {
    Q_OBJECT

public:
    // The store outlives the preferences. Nothing is written at construction.
    explicit Preferences(Defaults& defaults, QObject* parent = nullptr);

    std::int64_t clearAfter() const { return clearAfter_; }
    Keep keep() const { return keep_; }
    Keep keepSecrets() const { return keepSecrets_; }
    PickerShortcut shortcut() const { return shortcut_; }
    bool pasteDirectly() const { return pasteDirectly_; }
    bool showCard() const { return showCard_; }
    bool hideFromSharing() const { return hideFromSharing_; }
    bool askToShow() const { return askToShow_; }
    bool welcomed() const { return welcomed_; }
    bool askBeforePasting() const { return askBeforePasting_; }
    const std::vector<std::string>& carefulApps() const { return carefulApps_; }
    bool thisMacOnly() const { return thisMacOnly_; }
    bool pasteOnce() const { return pasteOnce_; }
    bool offerCleanCopy() const { return offerCleanCopy_; }
    std::int64_t oldKeyDays() const { return oldKeyDays_; }
    const std::vector<std::string>& ignoredApps() const { return ignoredApps_; }

    void setClearAfter(std::int64_t value);
    void setKeep(Keep value);
    void setKeepSecrets(Keep value);
    void setShortcut(PickerShortcut value);
    void setPasteDirectly(bool value);
    void setShowCard(bool value);
    void setHideFromSharing(bool value);
    void setAskToShow(bool value);
    void setWelcomed(bool value);
    void setAskBeforePasting(bool value);
    void setCarefulApps(std::vector<std::string> value);
    void setThisMacOnly(bool value);
    void setPasteOnce(bool value);
    void setOfferCleanCopy(bool value);
    void setOldKeyDays(std::int64_t value);
    void setIgnoredApps(std::vector<std::string> value);

    // In-place edits: `edit` changes the list; the key is written and the
    // signal emitted whether or not the list ended up different.
    using ListEdit = std::function<void(std::vector<std::string>&)>;
    void editCarefulApps(const ListEdit& edit);
    void editIgnoredApps(const ListEdit& edit);

Q_SIGNALS:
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
    Defaults& defaults_;
    std::int64_t clearAfter_;
    Keep keep_;
    Keep keepSecrets_;
    PickerShortcut shortcut_;
    bool pasteDirectly_;
    bool showCard_;
    bool hideFromSharing_;
    bool askToShow_;
    bool welcomed_;
    bool askBeforePasting_;
    std::vector<std::string> carefulApps_;
    bool thisMacOnly_;
    bool pasteOnce_;
    bool offerCleanCopy_;
    std::int64_t oldKeyDays_;
    std::vector<std::string> ignoredApps_;
};

} // namespace mulvo
