#pragma once
#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QThread>

#include "CarefulAppsFixture.h"
#include "support/DesktopSupport.h"
#include "support/SettingsFakes.h"
#include "ui/kit/InkLabel.h"
#include "ui/kit/KitHost.h"
#include "ui/kit/Segmented.h"
#include "ui/kit/SettingRow.h"
#include "ui/settings/SettingsPage.h"

namespace mulvo::test {

// The Settings page over a model of fakes and the fakes of its services, in a
// themed window shown offscreen.
class SettingsPageTest : public CarefulAppsTest {
protected:
    settings::SettingsPage& open() {
        if (!app) app = &build();
        page.reset(); // the page left goes first
        page = std::make_unique<settings::SettingsPage>(app->preferences(), app->ui(), app->watcher(), app->log(),
                                                        fakes.services(), &host.root());
        host.root().resize(900, 3000);
        page->setGeometry(host.root().rect());
        page->show();
        host.show();
        return *page;
    }
    void TearDown() override { page.reset(); }

    // Waits for the door test's sentence, which a worker thread sends.
    void waitForProof() {
        test::waitUntil([&] { return page->proof().has_value(); });
    }

    kit::SettingRow& row(const char* title) {
        kit::SettingRow* found = page->row(QString::fromUtf8(title));
        if (!found) throw std::runtime_error(std::string("no row ") + title);
        return *found;
    }
    QString note(const char* title) {
        kit::InkLabel* label = row(title).note();
        return label ? label->text() : QString();
    }
    // The segment of a row's control that reads `label`; null when none does.
    QAbstractButton* segment(const char* title, const char* label) {
        for (auto* button : row(title).control()->findChildren<QAbstractButton*>())
            if (button->text() == QString::fromUtf8(label)) return button;
        return nullptr;
    }
    // The labels of the checked segments of a row's control.
    QStringList chosen(const char* title) {
        QStringList labels;
        for (auto* button : row(title).control()->findChildren<QAbstractButton*>())
            if (button->isChecked()) labels << button->text();
        return labels;
    }

    KitHost host;
    SettingsFakes fakes{clock};
    AppModel* app = nullptr;
    std::unique_ptr<settings::SettingsPage> page;
};

} // namespace mulvo::test
