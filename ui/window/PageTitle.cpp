/*
 * Builds a page heading as a margin-free stack of up to three labels: an optional small kicker,
 * the large serif title, and an optional note.
 */
#include "ui/window/PageTitle.h"

#include <QVBoxLayout>

#include "ui/kit/Font.h"
#include "ui/kit/InkLabel.h"

namespace mulvo::window {

PageTitle::PageTitle(const std::optional<QString>& kicker, const QString& title, const std::optional<QString>& note,
                     QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    if (kicker) layout->addWidget(new kit::InkLabel(*kicker, kit::Font::ui(13), &Theme::ink3));
    layout->addWidget(new kit::InkLabel(title, kit::Font::serif(36), &Theme::ink));
    if (note) {
        auto* label = new kit::InkLabel(*note, kit::Font::ui(14), &Theme::ink2);
        // Only the note is held to this width; the kicker and the title keep their natural widths.
        label->setMaximumWidth(noteWidth);
        layout->addWidget(label);
    }
}

} // namespace mulvo::window
