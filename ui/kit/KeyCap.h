#pragma once
#include <QWidget>

namespace mulvo::kit {

// One key of a shortcut, as wide as its text: white on violet when filled,
// ink on the well colour when plain.
class KeyCap final : public QWidget {
public:
    explicit KeyCap(const QString& text, bool filled = true, QWidget* parent = nullptr);

    QString text() const { return text_; }
    bool filled() const { return filled_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    bool filled_;
};

} // namespace mulvo::kit
