#pragma once
#include <optional>
#include <string>

#include <QWidget>

class QHBoxLayout;

namespace mulvo {
class KeyBook;
class Opener;
class UIState;
class Watcher;
} // namespace mulvo

namespace mulvo::kit {

// What the key views read and change: the key book, the watcher that says
// when the history changed, and the toasts.
struct KeyBookAccess {
    KeyBook& keys;
    Watcher& watcher;
    UIState& ui;
};

// For one key: a link to the provider's page where such keys are changed and
// "I've changed it", which marks the key's record; once marked, "Changed" with
// a check mark in their place. Rebuilt on every change of the history.
class ChangeKeyButtons final : public QWidget {
public:
    static constexpr const char* toastSaved = "Noted. Mulvo won't nudge you about that key again.";
    static constexpr const char* toastUnsaved =
        "Noted for now, but Mulvo couldn't save it, so it may nudge you again after a restart.";

    // The link's title for a provider: "Change it at GitHub →".
    static QString linkTitle(const std::string& service);

    // `access` and `opener` outlive the buttons; without an opener, or when
    // no browser opened, the link says where the page is.
    // `fingerprint` is the key's record in the key book.
    ChangeKeyButtons(KeyBookAccess access, Opener* opener, std::string kind, std::optional<std::string> fingerprint,
                     QWidget* parent = nullptr);

private:
    void rebuild();
    bool isChanged() const;
    void markChanged();

    KeyBookAccess access_;
    Opener* opener_;
    std::string kind_;
    std::optional<std::string> fingerprint_;
    QHBoxLayout* stack_;
};

} // namespace mulvo::kit
