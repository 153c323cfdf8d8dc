#include "ui/scaffold/PageTitle.h"

#include <algorithm>

#include <QVBoxLayout>

#include "ui/kit/Font.h"
#include "ui/kit/InkLabel.h"

namespace mulvo::window {
namespace {

// Layouts ask a label for its height at the width they offer, not at the
// narrower width its maximum leaves it; this one answers for the latter.
class Note final : public kit::InkLabel {
public:
    explicit Note(const QString& text) : InkLabel(text, kit::Font::ui(14), &Theme::ink2) {
        setMaximumWidth(PageTitle::noteWidth);
    }

    int heightForWidth(int width) const override { return InkLabel::heightForWidth(std::min(width, maximumWidth())); }
};

} // namespace

PageTitle::PageTitle(const std::optional<QString>& kicker, const QString& title, const std::optional<QString>& note,
                     QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    if (kicker) layout->addWidget(new kit::InkLabel(*kicker, kit::Font::ui(13), &Theme::ink3));
    layout->addWidget(new kit::InkLabel(title, kit::Font::serif(36), &Theme::ink));
    if (note) layout->addWidget(new Note(*note));
}

} // namespace mulvo::window
