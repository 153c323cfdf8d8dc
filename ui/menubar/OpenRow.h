#pragma once
#include <QWidget>

#include <optional>

#include "app/ClipParts.h"
#include "store/Clip.h"

class QBoxLayout;

namespace mulvo {

class Paster;
namespace kit {
class Thumbnails;
}

// The selected copy in the picker, opened: its title line, a preview of its
// contents (a hushed secret stays masked until peeked) and the buttons that
// paste it, paste it without its keys, paste it once, peek at it and pin it.
// It redraws when a secret is revealed or a setting it reads changes.
class OpenRow final : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal padding = 14;
    static constexpr qreal radius = 14;
    static constexpr int previewLines = 6;
    static constexpr int peekedLines = 4;
    static constexpr std::size_t previewCharacters = 1200;
    static constexpr int imageHeight = 150;
    static constexpr const char* onceHelp = "Paste it, then wipe it from the clipboard straight away";

    // The label of the paste button: whether the password is asked before a
    // secret is copied back, and whether the copy is pasted as well.
    static QString pasteLabel(bool asksPassword, bool pastes);

    // The parts, paster and picture cache outlive the row.
    OpenRow(ClipParts parts, Paster& paster, kit::Thumbnails& thumbnails, Clip clip, QWidget* parent = nullptr);

    const Clip& clip() const { return clip_; }
    // Whether its secret is shown unmasked.
    bool peeked() const;
    // The place among the buttons of the one the keyboard reached, if any;
    // and the keyboard's focus given to the button at that place (the last
    // when fewer stand there now), for a row remade by what a key pressed.
    std::optional<int> keyFocus() const;
    void setKeyFocus(int place);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    // Paste the copy, or its text without the keys.
    void chosen(const Clip& clip);
    void chosenClean(const Clip& clip);
    // Its contents changed, and with them its height.
    void reshaped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The contents and buttons, for the reveal state and settings now.
    void refresh();
    QWidget* contents(bool peeked);
    void setButtons(bool peeked);

    ClipParts parts_;
    Paster& paster_;
    kit::Thumbnails& thumbnails_;
    Clip clip_;
    QBoxLayout* column_;
    QWidget* contents_ = nullptr;
    QBoxLayout* buttons_;
};

} // namespace mulvo
