#pragma once
#include <optional>
#include <string>

#include <QWidget>

class QLineEdit;

namespace mulvo::kit {

// The one-line text field: an optional symbol, then a frameless line edit
// with the prompt as its placeholder, on an outlined capsule 38 high that
// shows the kit's focus ring at once while the field has the focus.
class PaperField final : public QWidget {
    Q_OBJECT

public:
    static constexpr int fieldHeight = 38;

    explicit PaperField(const QString& prompt, std::optional<std::string> symbol = std::nullopt,
                        QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    QLineEdit* lineEdit() const { return edit_; }

    QSize sizeHint() const override;

Q_SIGNALS:
    // At each edit by the user: typing, pasting, deleting.
    void textEdited(const QString& text);
    // Return pressed in the field, empty or not; text and focus stay.
    void submit();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    qreal textStart() const;
    void dressEdit();

    std::optional<std::string> symbol_;
    QLineEdit* edit_;
};

} // namespace mulvo::kit
