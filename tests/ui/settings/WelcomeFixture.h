#pragma once
#include <memory>

#include <QApplication>
#include <QTest>

#include "Widgets.h"
#include "app/AppModelFixture.h"
#include "app/Paster.h"
#include "support/FakePasteSynthesis.h"
#include "ui/kit/KitResources.h"
#include "ui/kit/KitRoot.h"
#include "ui/kit/PillButton.h"
#include "ui/kit/Tween.h"
#include "ui/settings/WelcomeView.h"

namespace mulvo::test {

// The onboarding over a model of fakes, shown as the main window shows it.
class WelcomeTest : public AppModelTest {
protected:
    static void SetUpTestSuite() { useStagedKitResources(); }
    void SetUp() override {
        app = &build();
        app->ui().setShowWelcome(true);
        kit::KitRoot::set(host, Theme::day);
        host.resize(1100, 760);
        view =
            new settings::WelcomeView(app->preferences(), app->ui(), app->watcher(), app->pasteboard(), paster, &host);
        view->setGeometry(host.rect());
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }

    void settle() {
        kit::finishTweens(host);
        QCoreApplication::processEvents();
        // A step that has gone is deleted later, as from the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The pill titled `text` that the view shows, or null.
    kit::PillButton* pill(const QString& text) {
        for (auto* button : all<kit::PillButton>(*view))
            if (button->text() == text && button->isVisibleTo(view)) return button;
        return nullptr;
    }
    QStringList pills() {
        QStringList shown;
        for (auto* button : all<kit::PillButton>(*view))
            if (button->isVisibleTo(view)) shown << button->text();
        shown.sort();
        return shown;
    }
    void press(const QString& text) {
        kit::PillButton* button = pill(text);
        ASSERT_NE(button, nullptr) << text.toStdString();
        button->click();
        settle();
    }

    AppModel* app = nullptr;
    FakePasteSynthesis synthesis;
    Paster paster{synthesis};
    QWidget host;
    settings::WelcomeView* view = nullptr;
};

} // namespace mulvo::test
