// The key change buttons in each of their states, and the old-keys section
// with three keys, one of them with a masked form too long for its row.
#include <QPainter>

#include "GalleryModel.h"
#include "Sheet.h"
#include "store/KeyBook.h"
#include "ui/kit/ChangeKeyButtons.h"
#include "ui/kit/Font.h"
#include "ui/kit/OldKeysSection.h"
#include "watch/Preferences.h"

namespace mulvo::gallery {
namespace {

constexpr int width = 760;
constexpr int margin = 28;
constexpr double day = 86400;

int caption(QPainter& painter, Theme t, int y, const QString& text) {
    return gallery::caption(painter, t, margin, y, text);
}

struct Key {
    const char* secret;
    const char* kind;
    const char* masked;
    double firstAgo;
    int times;
};

constexpr Key oldKeys[] = {
    {"gallery-openai", "OpenAI key", "sk-••••9zQw", 140 * day, 12},
    {"gallery-github", "GitHub token", "ghp_••••Xb2Q", 400 * day, 2},
    {"gallery-stripe", "Stripe key",
     "sk_live_51Hx••••••••••••••••••••••••••••••••••••••••••••••••••••••••••••••••••••••••••••••••kq7Z", 95 * day, 5},
};

// The book's keys, sighted once for the run: the three old ones, a fresh one
// to mark, and one already marked.
KeyBook& keys() {
    GalleryModel& gallery = GalleryModel::get();
    KeyBook& book = gallery.model->keys();
    static const bool filled = [&] {
        const Date now = std::chrono::time_point_cast<Date::duration>(gallery.clock.now());
        for (const Key& key : oldKeys) {
            book.saw(key.secret, key.kind, key.masked, now - Date::duration(key.firstAgo));
            for (int i = 1; i < key.times; ++i) book.saw(key.secret, key.kind, key.masked, now - Date::duration(day));
        }
        book.saw("gallery-fresh", "Slack token", "xoxb-••••", now);
        book.saw("gallery-marked", "GitHub token", "ghp_••••", now);
        book.markChanged(book.fingerprint("gallery-marked"));
        gallery.model->preferences().setOldKeyDays(90);
        return true;
    }();
    (void)filled;
    return book;
}

// The gallery model's key book, watcher and toasts.
kit::KeyBookAccess access() {
    AppModel& model = *GalleryModel::get().model;
    return {model.keys(), model.watcher(), model.ui()};
}

int paintButtons(QPainter& painter, Theme t, int y) {
    KeyBook& book = keys();
    const struct {
        const char* kind;
        std::optional<std::string> fingerprint;
        const char* label;
    } states[] = {
        {"GitHub token", book.fingerprint("gallery-fresh"), "link and fingerprint"},
        {"Private key", book.fingerprint("gallery-fresh"), "fingerprint only"},
        {"GitHub token", book.fingerprint("gallery-marked"), "changed"},
    };
    qreal x = margin;
    int tallest = 0;
    for (const auto& state : states) {
        kit::ChangeKeyButtons buttons(access(), nullptr, state.kind, state.fingerprint);
        const int boxWidth = buttons.sizeHint().width();
        tallest = std::max(tallest, paintWidget(painter, t, buttons, x, y, boxWidth));
        painter.setFont(kit::Font::ui(11));
        painter.setPen(t.ink3());
        painter.drawText(QPointF(x, y + 44), QString::fromLatin1(state.label));
        x += boxWidth + 32;
    }
    return y + std::max(tallest, 44) + 24;
}

int paintSection(QPainter& painter, Theme t, int y) {
    keys();
    AppModel& model = *GalleryModel::get().model;
    kit::OldKeysSection section(access(), model.preferences(), model.clock(), nullptr);
    return y + paintWidget(painter, t, section, margin, y, width - 2 * margin) + 28;
}

int paintKeys(QPainter& painter, Theme t) {
    int y = title(painter, t, margin, QStringLiteral("Keys")) + 4;
    y = paintButtons(painter, t,
                     caption(painter, t, y, QStringLiteral("Change buttons: link and mark, mark, changed")));
    return paintSection(painter, t, y + 8);
}

} // namespace

Sheet keysSheet() { return {QStringLiteral("keys"), width, &paintKeys}; }

} // namespace mulvo::gallery
