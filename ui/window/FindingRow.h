#pragma once
#include <functional>
#include <string>

#include <QStringList>

#include "shellguard/HistoryFinding.h"
#include "ui/kit/KitButton.h"

namespace mulvo::kit {
class Tween;
}

namespace mulvo::window {

// One finding in its file's card, a single checkable button: a click
// anywhere on it, or Space with the focus, ticks or unticks it and then calls
// `toggle`. It shows the check box, the kind of secret with the entry's day
// and time, and the masked preview in at most two lines, the second
// shortened in the middle. Accessibility reads it as a check box named by the
// kind, the preview its description.
class FindingRow final : public kit::KitButton {
public:
    static constexpr int paddingX = 16, paddingY = 11;
    static constexpr int gap = 12;    // box to text
    static constexpr int boxDrop = 2; // the box sits this much lower than the text
    static constexpr int lineGap = 4; // the kind's line to the preview
    static constexpr int whenGap = 8; // the kind to the day and time
    static constexpr int maxPreviewLines = 2;

    // `now` words the entry's day ("Today", a weekday, a date).
    FindingRow(const HistoryFinding& finding, bool on, Date now, std::function<void()> toggle,
               QWidget* parent = nullptr);

    const std::string& id() const { return id_; }
    const QString& kind() const { return kind_; }
    // Day and time, empty for an entry without a date.
    const QString& when() const { return when_; }
    // The preview as drawn at the row's `width`.
    QStringList previewLines(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    void nextCheckState() override;
    void checkStateSet() override;

private:
    int textLeft() const;
    int heightFor(int previewLines) const;
    qreal advance() const;
    qreal checkAmount() const;

    std::string id_;
    QString kind_, when_, preview_;
    // Made at the first click: a change from outside shows at once.
    kit::Tween* check_ = nullptr;
    // The preview's width on one line, once measured.
    mutable qreal previewAdvance_ = -1;
    // The preview's lines at the width last painted.
    mutable int linesWidth_ = -1;
    mutable QStringList lines_;
};

} // namespace mulvo::window
