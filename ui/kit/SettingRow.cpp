#include "ui/kit/SettingRow.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "ui/kit/Font.h"
#include "ui/kit/InkLabel.h"

namespace mulvo::kit {
namespace {
// 16 on either side of a spacer of at least 12, as the row's spacing puts
// them; Qt gives a spacer no spacing of its own.
constexpr int spacing = 16, leastSpacer = 12, padding = 10;
} // namespace

SettingRow::SettingRow(const QString& title, const std::optional<QString>& note, QWidget* control, QWidget* parent)
    : QWidget(parent),
      title_(new InkLabel(title, Font::ui(13.5, QFont::Medium), &Theme::ink, this)),
      control_(control) {
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(title_);
    if (note) {
        note_ = new InkLabel(*note, Font::ui(12), &Theme::ink3, this);
        texts->addWidget(note_);
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, padding, 0, padding);
    row->setSpacing(0);
    row->addLayout(texts);
    row->addSpacerItem(new QSpacerItem(spacing + leastSpacer + spacing, 0, QSizePolicy::MinimumExpanding));
    row->addWidget(control_, 0, Qt::AlignVCenter);
}

} // namespace mulvo::kit
