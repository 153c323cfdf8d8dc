#pragma once
#include <optional>
#include <vector>

#include <QWidget>

#include "store/TokenInfo.h"
#include "ui/kit/Chip.h"

class QLabel;
class QTextEdit;

namespace mulvo {
class Clock;
}

// What a token says about itself, in a tinted box: its title, a chip with the
// time left when it expires, and a row per fact. Values can be selected with
// the pointer and wrap under their row, anywhere if they must, beside a label
// column of fixed width.
namespace mulvo::kit {

class FactValue;

class TokenFacts final : public QWidget {
public:
    static constexpr int labelWidth = 78;
    static constexpr int padding = 12;

    // The chip of the time left; none without an expiry.
    static std::optional<Chip::Label> chip(const TokenInfo& info, Date now);

    // `clock` gives the present moment when the facts are set.
    TokenFacts(const TokenInfo& info, const Clock& clock, QWidget* parent = nullptr);

    const Chip* timeChip() const { return chip_; }
    const std::vector<QLabel*>& labels() const { return labels_; }
    const std::vector<FactValue*>& values() const { return values_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    QLabel* title_ = nullptr;
    Chip* chip_ = nullptr;
    std::vector<QLabel*> labels_;
    std::vector<FactValue*> values_;
};

// A fact's value: read-only, selectable with the pointer, wrapped to its
// width at word boundaries or, for a long unbroken token, anywhere.
class FactValue final : public QWidget {
public:
    explicit FactValue(const QString& text, QWidget* parent = nullptr);

    QString text() const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void setColour(const QColor& colour);
    void setFace(const QFont& font);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QTextEdit* edit_;
};

} // namespace mulvo::kit
