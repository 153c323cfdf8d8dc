/*
 * Builds the onboarding's last step: a masked fake key, a button that puts a freshly made key on
 * the clipboard, and a tick line that appears once the watcher reports a hush. The constructor
 * lays out the title, the key row, the tick line and Done. copy writes the key, prompts the
 * watcher and marks the step tried. follow runs at construction, after copy and on every
 * hiddenChanged, and keeps the tick line matched to the watcher's notice.
 */
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "platform/Pasteboard.h"
#include "ui/kit/PillButton.h"
#include "ui/settings/TryToken.h"
#include "ui/settings/WelcomeParts.h"
#include "ui/settings/WelcomeSteps.h"
#include "watch/Watcher.h"

namespace mulvo::settings {

TryStep::TryStep(Watcher& watcher, Pasteboard& pasteboard, Action done, QWidget* parent)
    : Step(parent),
      watcher_(watcher),
      pasteboard_(pasteboard),
      copyButton_(new kit::PillButton(QStringLiteral("Copy it"))),
      hushed_(new Ticked) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(24);
    layout->addWidget(new StepTitle(QStringLiteral("Copy a fake key."),
                                    QStringLiteral("This GitHub token is made up on the spot. Copy it and watch the "
                                                   "corner of your screen: Mulvo hushes it and starts the "
                                                   "countdown, just as it would for a real one.")));
    auto* key = new QHBoxLayout;
    key->setSpacing(12);
    // The box only ever shows the masked form; the real key is made fresh in copy and is never
    // displayed.
    key->addWidget(new KeyBox(QString::fromUtf8(TryToken::masked.data(), qsizetype(TryToken::masked.size()))), 0,
                   Qt::AlignVCenter);
    key->addWidget(copyButton_, 0, Qt::AlignVCenter);
    key->addStretch(1);
    layout->addLayout(key);
    layout->addWidget(hushed_);
    primary_ = new kit::PillButton(QStringLiteral("Done"), kit::PillButtonStyle::primary);
    layout->addWidget(primary_, 0, Qt::AlignLeft);

    connect(copyButton_, &QAbstractButton::clicked, this, &TryStep::copy);
    connect(primary_, &QAbstractButton::clicked, this, std::move(done));
    connect(&watcher, &Watcher::hiddenChanged, this, &TryStep::follow);
    // With tried_ still false, this first call hides the tick line.
    follow();
}

void TryStep::copy() {
    // Plain text alone, written past the watcher: it must take the key for
    // another program's copy and hush it as it would any other. A clipboard
    // that cannot be written changes nothing else here.
    PasteboardItem item;
    item.set(PasteboardType::plainText, TryToken::make());
    pasteboard_.write({item}, PasteboardScope::everywhere);
    // Asks the watcher to look at the clipboard now, after the write has gone out.
    watcher_.lookAgain();
    tried_ = true;
    copyButton_->setText(QStringLiteral("Copied"));
    follow();
}

void TryStep::follow() {
    const std::optional<HiddenNotice>& notice = watcher_.hidden();
    // When there is no notice the old text is kept, but the line is hidden below.
    if (notice) hushed_->setText(QString::fromLatin1(hushedFormat).arg(QString::fromStdString(notice->kind)));
    // Both conditions are needed: a notice already standing from some earlier copy stays hidden
    // until this page's own button has been pressed.
    hushed_->setVisible(tried_ && notice);
}

} // namespace mulvo::settings
