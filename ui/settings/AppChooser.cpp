/*
 * Builds a modal dialog that lists installed apps once from the desktop entries: offered filters
 * and orders them, fill makes one row each with the app's index in apps_ as its data, and filter
 * hides the rows whose name and id both miss the query. Return in the search field, activating a
 * row and the accept button all reach addSelected. A file picked through "Other file…" goes
 * through addFile instead. Both end in added, which passes the entry to the Add callback. A
 * refusal shows its reason under the list and keeps the dialog open; success accepts it. An event
 * filter on the search field lends Up and Down to the list.
 */
#include "ui/settings/AppChooser.h"

#include <algorithm>

#include <QCollator>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QListWidget>
#include <QVBoxLayout>

#include "ui/kit/AppIcons.h"
#include "ui/kit/Font.h"
#include "ui/kit/InkLabel.h"
#include "ui/kit/KitRoot.h"
#include "ui/kit/PaperField.h"
#include "ui/kit/PillButton.h"
#include "ui/kit/Utf8.h"

namespace mulvo::settings {
namespace {

using Kind = kit::PillButtonStyle::Kind;

constexpr int iconSide = 24, padding = 20;
constexpr QSize startSize{420, 500};

// A row's icon at one and two pixels a point, the same on the selected row:
// the style would tint it with the selection's colour.
QIcon steady(const QIcon& icon) {
    QIcon steadied;
    // Ratio 2 asks for a 48×48 pixmap and tags it with ratio 2, so it still covers 24 points on a
    // dense screen.
    for (const int ratio : {1, 2}) {
        QPixmap pixmap = icon.pixmap(QSize(iconSide * ratio, iconSide * ratio));
        pixmap.setDevicePixelRatio(ratio);
        steadied.addPixmap(pixmap, QIcon::Normal);
        steadied.addPixmap(pixmap, QIcon::Selected);
    }
    return steadied;
}

// An app without an icon gets a blank tile of an icon's size.
QIcon placeholder(const Theme& theme) {
    QIcon icon;
    for (const int scale : {1, 2}) {
        QPixmap tile(iconSide * scale, iconSide * scale);
        tile.setDevicePixelRatio(scale);
        tile.fill(Qt::transparent);
        QPainter painter(&tile);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.line());
        // The painter works in points once the ratio is set, so both scales draw a 20-point tile
        // inset 2 on every side with corners of radius 5.
        painter.drawRoundedRect(QRectF(2, 2, iconSide - 4, iconSide - 4), 5, 5);
        // Painting ends before the tile is copied into the icon, so the icon gets the finished
        // tile.
        painter.end();
        icon.addPixmap(tile, QIcon::Normal);
        icon.addPixmap(tile, QIcon::Selected);
    }
    return icon;
}

} // namespace

AppChooser::AppChooser(DesktopEntries& entries, Add add, const QString& acceptTitle, QWidget* parent)
    : QDialog(parent),
      entries_(entries),
      add_(std::move(add)),
      search_(new kit::PaperField(QString::fromUtf8(searchPrompt), "magnifyingglass")),
      list_(new QListWidget),
      message_(new kit::InkLabel({}, kit::Font::ui(12.5), &Theme::danger)),
      accept_(new kit::PillButton(acceptTitle, kit::PillButtonStyle::pill(Kind::primary))) {
    setWindowTitle(QString::fromUtf8(title));
    setWindowModality(Qt::ApplicationModal);
    kit::KitRoot::set(*this, kit::theme(parent));
    setAutoFillBackground(true);
    resize(startSize);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(12);
    column->addWidget(new kit::InkLabel(QString::fromUtf8(title), kit::Font::serif(22, QFont::Medium), &Theme::ink));
    column->addWidget(search_);
    // Every row is one icon high, so the view can skip measuring rows one by one.
    list_->setIconSize({iconSide, iconSide});
    list_->setUniformItemSizes(true);
    list_->setFont(kit::Font::ui(13));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    column->addWidget(list_, 1);
    message_->setWordWrap(true);
    message_->hide();
    column->addWidget(message_);

    auto* answers = new QHBoxLayout;
    answers->setSpacing(8);
    auto* other = new kit::PillButton(QString::fromUtf8(otherTitle), kit::PillButtonStyle::pill(Kind::quiet));
    auto* cancel = new kit::PillButton(QString::fromUtf8(cancelTitle), kit::PillButtonStyle::pill(Kind::secondary));
    answers->addWidget(other);
    answers->addStretch(1);
    answers->addWidget(cancel);
    answers->addWidget(accept_);
    column->addLayout(answers);

    connect(search_, &kit::PaperField::textEdited, this, &AppChooser::filter);
    // Return in the search field adds the current row, as activating it does.
    connect(search_, &kit::PaperField::submit, this, &AppChooser::addSelected);
    connect(list_, &QListWidget::itemActivated, this, &AppChooser::addSelected);
    // Accept is usable only while a row is current; filter clears the current row to -1 when
    // nothing matches, which disables it.
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) { accept_->setEnabled(row >= 0); });
    connect(other, &QAbstractButton::clicked, this, &AppChooser::chooseFile);
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(accept_, &QAbstractButton::clicked, this, &AppChooser::addSelected);
    // The filter sits on the inner line edit, where the keys arrive, not on the PaperField
    // wrapper.
    searchField().installEventFilter(this);

    // Reading order: the search, the list, then the answers left to right.
    setTabOrder(&searchField(), list_);
    setTabOrder(list_, other);
    setTabOrder(other, cancel);
    setTabOrder(cancel, accept_);
    // Filling comes after the connections, so the first row that filter selects fires
    // currentRowChanged and enables the accept button.
    fill();
    searchField().setFocus();
}

QLineEdit& AppChooser::searchField() const { return *search_->lineEdit(); }

// A hidden label counts as no failure, whatever text it last held.
QString AppChooser::message() const { return message_->isHidden() ? QString() : message_->text(); }

std::vector<DesktopEntry> AppChooser::offered(const std::vector<DesktopEntry>& all) {
    const auto hasMain = [&all](const DesktopEntry& settings) {
        return std::ranges::any_of(all, [&settings](const DesktopEntry& e) {
            // A settings entry is dropped only when a shown non-settings entry runs the same
            // non-empty program, so one with no program always stays.
            return !e.noDisplay && !e.settings() && !e.program.empty() && e.program == settings.program;
        });
    };
    std::vector<DesktopEntry> apps;
    for (const DesktopEntry& entry : all)
        if (!entry.noDisplay && !(entry.settings() && hasMain(entry))) apps.push_back(entry);
    // As people read the names: by the user's locale, whatever the case. A
    // plain comparison (which the C locale gets) puts "fish" after "Xfce Terminal".
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The sort is stable, so entries whose names compare equal keep the order they had in `all`.
    std::ranges::stable_sort(apps, [&collator](const DesktopEntry& a, const DesktopEntry& b) {
        // Plain apps come before settings dialogs: with a plain and b settings this returns true,
        // and with a settings and b plain it returns false.
        if (a.settings() != b.settings()) return b.settings();
        return collator.compare(qs(a.name), qs(b.name)) < 0;
    });
    return apps;
}

std::filesystem::path AppChooser::otherFolder() {
    std::vector<std::filesystem::path> folders = DesktopEntries::folders();
    // The user's own folder holds a few saved entries at most: the system's first.
    std::rotate(folders.begin(), folders.begin() + 1, folders.end());
    for (const std::filesystem::path& folder : folders) {
        std::error_code error;
        // The error_code forms never throw: a missing or unreadable folder just ends its loop, and
        // the next folder is tried.
        for (auto it = std::filesystem::directory_iterator(folder, error);
             !error && it != std::filesystem::directory_iterator(); it.increment(error))
            if (it->path().extension() == ".desktop") return folder;
    }
    // This is the fallback when no folder yields a .desktop file.
    return "/usr/share/applications";
}

void AppChooser::fill() {
    apps_ = offered(entries_.all());
    const QIcon blank = placeholder(kit::theme(this));
    for (std::size_t i = 0; i < apps_.size(); ++i) {
        // An icon that does not resolve gets the shared blank tile, so the names still line up.
        const QIcon icon = kit::AppIcons::resolve(apps_[i].icon);
        auto* item = new QListWidgetItem(icon.isNull() ? blank : steady(icon), qs(apps_[i].name), list_);
        // The index is stored as qulonglong and read back with toULongLong in filter and
        // addSelected; apps_ is not changed afterwards, so it stays valid.
        item->setData(Qt::UserRole, static_cast<qulonglong>(i));
    }
    // An empty query is contained in every name, so all rows show and the first one becomes
    // current.
    filter({});
}

void AppChooser::filter(const QString& query) {
    // Trimming means "  term " matches as "term", and a query of only spaces shows everything.
    const QString wanted = query.trimmed();
    QListWidgetItem* first = nullptr;
    for (int row = 0; row < list_->count(); ++row) {
        QListWidgetItem* item = list_->item(row);
        const DesktopEntry& entry = apps_[item->data(Qt::UserRole).toULongLong()];
        const bool shown =
            item->text().contains(wanted, Qt::CaseInsensitive) || qs(entry.id).contains(wanted, Qt::CaseInsensitive);
        item->setHidden(!shown);
        if (shown && !first) first = item;
    }
    list_->setCurrentItem(first);
    // With no match, the current row is cleared to -1, so accept is disabled and addSelected finds
    // nothing.
    if (!first) list_->setCurrentRow(-1);
}

bool AppChooser::eventFilter(QObject* watched, QEvent* event) {
    // Up and Down in the search field move through the apps shown.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            const int step = key == Qt::Key_Down ? 1 : -1;
            // Hidden rows are skipped. Down from row -1 starts at row 0, and there is no wrap: Up
            // on the first shown row stays put.
            for (int row = list_->currentRow() + step; row >= 0 && row < list_->count(); row += step)
                if (!list_->item(row)->isHidden()) {
                    list_->setCurrentRow(row);
                    break;
                }
            // The key is taken even when nothing moves, so the line edit never gets Up or Down.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void AppChooser::addSelected() {
    const QListWidgetItem* item = list_->currentItem();
    // Without a current row, or with a hidden one, nothing is added.
    if (!item || item->isHidden()) return;
    added(apps_[item->data(Qt::UserRole).toULongLong()]);
}

void AppChooser::chooseFile() {
    // Qt's own dialog: the same with or without a desktop portal, and in tests.
    QFileDialog dialog(this, QString::fromUtf8(otherTitle), QString::fromStdString(otherFolder().string()),
                       QStringLiteral("Desktop entries (*.desktop);;All files (*)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // A window of its own: it takes the chooser's palette only when told.
    dialog.setPalette(palette());
    // Cancel, or an accepted dialog with no file, leaves the chooser as it was.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        addFile(dialog.selectedFiles().front().toStdString());
}

void AppChooser::addFile(const std::filesystem::path& file) {
    const std::optional<DesktopEntry> entry = DesktopEntries::load(file);
    const QString name = qs(file.filename().string());
    QString why;
    // A file that does not load or has no id is refused, as is one the menus hide, the same rule
    // offered applies to listed entries.
    if (!entry || entry->id.empty())
        why = QStringLiteral("%1 is no application's desktop entry, so there is no app to add.").arg(name);
    else if (entry->noDisplay)
        why = QStringLiteral("%1 is hidden from the desktop's menus: it is no app you paste into.").arg(name);
    if (!why.isEmpty()) {
        message_->setText(why);
        message_->show();
        return;
    }
    added(*entry);
}

void AppChooser::added(const DesktopEntry& entry) {
    // A reason from the callback is shown and the dialog stays open; no reason accepts the dialog,
    // so exec returns Accepted.
    if (const std::optional<std::string> why = add_(entry)) {
        message_->setText(qs(*why));
        message_->show();
        return;
    }
    accept();
}

} // namespace mulvo::settings
