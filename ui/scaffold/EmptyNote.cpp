/*
 * Builds the note from a card whose column holds the title over the text, 8 apart, laid flush into
 * the widget with no margins.
 */
#include "ui/scaffold/EmptyNote.h"

#include <QVBoxLayout>

#include "ui/kit/Font.h"
#include "ui/kit/InkLabel.h"

namespace mulvo::window {

EmptyNote::EmptyNote(const QString& title, const QString& text, QWidget* parent) : QWidget(parent) {
    auto* card = new kit::Card(22);
    card->content()->setSpacing(8);
    card->content()->addWidget(new kit::InkLabel(title, kit::Font::serif(20), &Theme::ink));
    card->content()->addWidget(new kit::InkLabel(text, kit::Font::ui(13.5), &Theme::ink2));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(card);
    // Expanding sideways so the card spans the column, while the height stays at what the card
    // needs.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

} // namespace mulvo::window
