#include "ui/kit/BusyLabel.h"

#include <QHBoxLayout>
#include <QLabel>

#include "ui/kit/Spinner.h"

namespace mulvo::kit {
namespace {
constexpr qreal spinnerSize = 11;
constexpr int gap = 7;
} // namespace

BusyLabel::BusyLabel(const QString& idle, const QString& working, bool busy, QWidget* parent)
    : QWidget(parent),
      idle_(idle),
      working_(working),
      spinner_(new Spinner(spinnerSize, this)),
      text_(new QLabel(this)) {
    text_->setTextFormat(Qt::PlainText);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(gap);
    layout->addWidget(spinner_, 0, Qt::AlignVCenter);
    layout->addWidget(text_, 0, Qt::AlignVCenter);
    busy_ = busy;
    refresh();
}

void BusyLabel::setBusy(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    refresh();
}

void BusyLabel::setIdle(const QString& idle) {
    idle_ = idle;
    refresh();
}

void BusyLabel::setWorking(const QString& working) {
    working_ = working;
    refresh();
}

// A spinner shown again starts from 0°; hidden, it stops.
void BusyLabel::refresh() {
    spinner_->setVisible(busy_);
    text_->setText(busy_ ? working_ + QChar(0x2026) : idle_);
}

QString BusyLabel::shownText() const { return text_->text(); }

} // namespace mulvo::kit
