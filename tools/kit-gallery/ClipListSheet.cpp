// One clip list with a clip of each kind and each state of a secret, one row
// under the pointer, at the width of the main window's column and narrow.
#include <QApplication>
#include <QElapsedTimer>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>

#include "GalleryModel.h"
#include "Sheet.h"
#include "store/ClipLog.h"
#include "store/KeyMaterial.h"
#include "support/PngBytes.h"
#include "ui/kit/ClipList.h"
#include "ui/kit/Font.h"
#include "ui/kit/KitRoot.h"
#include "ui/kit/Thumbnails.h"
#include "watch/Watcher.h"

namespace mulvo::gallery {
namespace {

constexpr int width = 800;
constexpr int margin = 28;

int caption(QPainter& painter, Theme t, int y, const QString& text) {
    return gallery::caption(painter, t, margin, y, text);
}

std::string screenshot() {
    QImage image(1280, 720, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 1280, 720);
    sky.setColorAt(0, QColor(0x6F8FD8));
    sky.setColorAt(1, QColor(0xE9A77B));
    painter.fillRect(image.rect(), sky);
    painter.fillRect(QRect(120, 90, 1040, 540), QColor(0xFBF7F0));
    painter.fillRect(QRect(120, 90, 1040, 44), QColor(0xDDD3C6));
    painter.end();
    return test::pngBytes(image);
}

struct Shown {
    std::vector<Clip> clips;
    Uuid hovered;
};

// The clips, recorded once in the model's history, newest first.
const Shown& shown() {
    static const Shown clips = [] {
        GalleryModel& gallery = GalleryModel::get();
        AppModel& model = *gallery.model;
        const Date now = std::chrono::time_point_cast<Date::duration>(gallery.clock.now());
        const auto at = [&](double minutesAgo) { return now - std::chrono::duration<double>(minutesAgo * 60); };
        const AppRef notes{"Notes", GalleryModel::appID};
        const AppRef terminal{"Terminal", std::nullopt};
        std::vector<Clip> made;
        const auto add = [&](Clip clip) {
            clip.id = Uuid::random();
            made.push_back(*model.log().add(std::move(clip)));
            return made.back().id;
        };

        Clip text;
        text.date = at(95);
        text.text = "Lunch on Thursday? The usual place at half past twelve, and bring the notes from the review so "
                    "we can go through the open points.\nSecond paragraph that stays hidden.";
        text.source = notes;
        add(text);

        Clip image;
        image.date = at(80);
        image.kind = ClipKind::image;
        image.image = SharedBytes(screenshot());
        add(image);

        Clip files;
        files.date = at(70);
        files.kind = ClipKind::file;
        files.text = "/home/ann/Documents/Reports/2026/quarterly-review.pdf\n/home/ann/Documents/Reports/2026/a.pdf";
        files.source = AppRef{"Files", std::nullopt};
        add(files);

        Clip link;
        link.date = at(60);
        link.kind = ClipKind::link;
        link.text = "https://docs.example.org/guides/deployment/production/kubernetes/ingress-controllers/"
                    "configuring-tls-termination-with-cert-manager#renewal";
        link.source = notes;
        add(link);

        Clip pinned;
        pinned.date = at(50);
        pinned.text = "ssh deploy@build-07.internal";
        pinned.pinned = true;
        pinned.source = terminal;
        add(pinned);

        Clip overheard;
        overheard.date = at(40);
        overheard.text = "sk-" + std::string(48, 'q');
        overheard.secretKind = "OpenAI key";
        overheard.masked = "sk-••••qqqq";
        overheard.source = terminal;
        overheard.readers = {{{"Slack", std::nullopt}, at(39), true}};
        add(overheard);

        Clip jwt;
        jwt.date = at(30);
        jwt.text = test::jwt(R"({"alg":"RS256","typ":"JWT"})",
                             R"({"iss":"https://login.example.com","sub":"dev@example.com","exp":)" +
                                 std::to_string(static_cast<long long>(secondsSince1970(now) + 7200)) + "}");
        jwt.secretKind = "JWT";
        jwt.masked = "eyJh••••Q9w";
        jwt.source = notes;
        const Uuid revealed = add(jwt);

        Clip mixed;
        mixed.date = at(20);
        mixed.text = "export GITHUB_TOKEN=ghp_" + std::string(36, 'z');
        mixed.secretKind = "GitHub token";
        mixed.masked = "ghp_••••zzzz";
        mixed.mixed = true;
        mixed.source = terminal;
        const Uuid hovered = add(mixed);

        Clip current;
        current.date = at(2);
        current.text = "xoxb-" + std::string(40, '7');
        current.secretKind = "Slack token";
        current.masked = "xoxb-••••7777";
        current.source = AppRef{"Firefox", std::nullopt};
        add(current);
        model.watcher().preview(*model.log().find(made.back().id), 60);

        Clip bare;
        bare.date = at(1);
        bare.text = "hunter2hunter2";
        bare.secretKind = "Password";
        add(bare);

        model.ui().reveal(revealed);
        return Shown{model.log().clips(), hovered};
    }();
    return clips;
}

kit::Thumbnails& thumbnails() {
    static kit::Thumbnails cache;
    return cache;
}

// Decodes the picture at both ratios before the first paint, so that the
// sheet shows it rather than its placeholder.
void decodeAhead(kit::ClipList& list) {
    for (std::size_t row = 0; row < list.count(); ++row) {
        const kit::ClipRecord& record = list.record(row);
        if (!record.hasPicture()) continue;
        const QSizeF size = kit::Thumbnails::fitted(*record.imageSize, {220, 110});
        for (const int ratio : {1, 2}) {
            const QSize pixels = (size * ratio).toSize();
            QElapsedTimer waited;
            waited.start();
            while (!thumbnails().get(record.bare.id, *record.image, pixels) && waited.elapsed() < 5000) {
                QThread::msleep(5);
                QApplication::processEvents();
            }
        }
    }
}

int paintList(QPainter& painter, Theme t, int y, int listWidth) {
    GalleryModel& gallery = GalleryModel::get();
    kit::ClipList list(gallery.model->clipParts(), *gallery.icons, thumbnails());
    list.setClips(shown().clips);
    decodeAhead(list);
    kit::KitRoot::set(list, t);
    list.resize(listWidth, list.heightForWidth(listWidth));
    for (std::size_t row = 0; row < list.count(); ++row) {
        if (list.record(row).bare.id != shown().hovered) continue;
        QMouseEvent move(QEvent::MouseMove, QPointF(list.rowRect(row).center()), QPointF(), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&list, &move);
    }
    return y + paintWidget(painter, t, list, margin, y, listWidth) + 28;
}

int paintClipList(QPainter& painter, Theme t) {
    int y = title(painter, t, margin, QStringLiteral("Clip list")) + 4;
    y = paintList(painter, t, caption(painter, t, y, QStringLiteral("740 wide, a mixed secret under the pointer")),
                  740);
    return paintList(painter, t, caption(painter, t, y, QStringLiteral("480 wide")), 480);
}

} // namespace

Sheet clipListSheet() { return {QStringLiteral("clip-list"), width, &paintClipList}; }

} // namespace mulvo::gallery
