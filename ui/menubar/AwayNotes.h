#pragma once
#include <memory>

#include <QObject>
#include <QString>
#include <QWidget>

#include "platform/Clock.h"

namespace mulvo {

class ColorScheme;
class FloatingPanel;
class HiddenCard;
class Notifier;
class UIState;
namespace kit {
class InkLabel;
}

// A passing message on a small card of the corner card's width: the mark and
// the text, wrapped.
class NoteView final : public QWidget {
public:
    static constexpr int cardWidth = 350;

    explicit NoteView(QWidget* parent = nullptr);

    QString text() const;
    // Takes `text` and the height it needs at the card's width.
    void setText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    kit::InkLabel* text_;
};

// Says what the program says while the main window is hidden (the picker's
// "Copied", a password that cannot be asked for, the paste guard's word)
// where the user is looking: through the desktop's notification service when
// one takes it, else on a note in the top-right corner of the screen the user
// works on. While the corner card is up, the note under the card says it, as
// a notification would sit in the card's corner over it. The note never takes
// the keys or the focus, and goes by itself. Main thread only.
class AwayNotes final : public QObject {
    Q_OBJECT

public:
    static constexpr const char* title = "Mulvo note";
    // Between the corner card and the note under it.
    static constexpr int gap = 8;
    static constexpr Seconds fade{0.2};

    // Everything given outlives the notes; `card` may be null.
    AwayNotes(UIState& ui, Notifier& notifier, ColorScheme& scheme, Scheduler& scheduler,
              const HiddenCard* card = nullptr, QObject* parent = nullptr);
    ~AwayNotes() override;

    // The note's window once made, else null.
    FloatingPanel* window() const { return panel_.get(); }
    NoteView* view() const { return view_; }

    // Shows `text` on the note for `time`, in place of any note up.
    void showNote(const QString& text, Seconds time);

private:
    void say(const std::string& text, Seconds time);
    void make();
    void place();

    UIState& ui_;
    Notifier& notifier_;
    ColorScheme& scheme_;
    Scheduler& scheduler_;
    const HiddenCard* card_;
    std::unique_ptr<FloatingPanel> panel_;
    NoteView* view_ = nullptr;
    TimerHandle hide_;
};

} // namespace mulvo
