#pragma once
#include <cstdlib>
#include <string>

#include <QImage>
#include <QWidget>

#include "app/AppModelFixture.h"
#include "support/FakeColorScheme.h"
#include "ui/kit/KitResources.h"
#include "ui/kit/Tween.h"
#include "ui/menubar/HiddenCardView.h"
#include "watch/Watcher.h"

namespace mulvo::test {

// With the environment variable `variable` naming a folder, `widget` in both
// palettes at the screen's scale, as `name`-day@<scale>x.png and
// `name`-night@<scale>x.png there; `root` carries the palette.
inline void savePictures(const char* variable, QWidget& widget, QWidget& root, FakeColorScheme& scheme,
                         const QString& name) {
    const char* folder = std::getenv(variable);
    if (!folder) return;
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        scheme.set(brightness);
        kit::finishTweens(root);
        const qreal scale = widget.devicePixelRatioF();
        QImage picture(widget.geometry().size() * scale, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(scale);
        picture.fill(Qt::transparent);
        widget.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
        picture.save(
            QString("%1/%2-%3@%4x.png").arg(folder, name, brightness == Brightness::dark ? "night" : "day").arg(scale));
    }
}

// A model over fakes whose watcher hushes what the test copies.
class CardTest : public AppModelTest {
protected:
    // The faces are settled at the first font asked for, so before any card.
    static void SetUpTestSuite() { useStagedKitResources(); }
    void SetUp() override {
        app = &build();
        app->watcher().start();
    }

    // Another app copies a line with a key; the watcher hushes it.
    void copySecret(const std::string& around = "export GITHUB_TOKEN=") {
        board.copy({{std::string(PasteboardType::plainText),
                     around + "ghp_aB3dE5fG7hJ9kL1mN3pQ5rS7tU9vW1xY3" + std::to_string(copies++) + "zA"}});
        clock.advance(Seconds(0.1));
    }

    // What the corner card takes of the model, on the test's clock.
    HiddenCardView::Services cardServices() {
        return {app->log(), app->watcher(), app->preferences(), app->ui(), clock, clock};
    }

    AppModel* app = nullptr;
    FakeColorScheme scheme;
    int copies = 0;
};

} // namespace mulvo::test
