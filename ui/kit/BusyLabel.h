#pragma once
#include <QWidget>

class QLabel;

namespace mulvo::kit {

class Spinner;

// A text that, while its work runs, shows "working…" after a small spinner
// and otherwise the idle text alone. It sets no font and no colour of its
// own: both come from where it is placed (a pill sets them).
class BusyLabel final : public QWidget {
public:
    BusyLabel(const QString& idle, const QString& working, bool busy = false, QWidget* parent = nullptr);

    bool isBusy() const { return busy_; }
    void setBusy(bool busy);
    void setIdle(const QString& idle);
    void setWorking(const QString& working);

    QString shownText() const;
    Spinner* spinner() const { return spinner_; }

private:
    void refresh();

    QString idle_, working_;
    bool busy_ = false;
    Spinner* spinner_;
    QLabel* text_;
};

} // namespace mulvo::kit
