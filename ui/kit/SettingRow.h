#pragma once
#include <optional>

#include <QWidget>

namespace mulvo::kit {

class InkLabel;

// One row of a settings list: a title with an optional note under it, and a
// control at the trailing edge, vertically centred against both. A long note
// wraps and the row grows. No side margins: the card gives them.
class SettingRow final : public QWidget {
public:
    SettingRow(const QString& title, const std::optional<QString>& note, QWidget* control, QWidget* parent = nullptr);

    InkLabel* title() const { return title_; }
    InkLabel* note() const { return note_; }
    QWidget* control() const { return control_; }

private:
    InkLabel* title_;
    InkLabel* note_ = nullptr;
    QWidget* control_;
};

} // namespace mulvo::kit
