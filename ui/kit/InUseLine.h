#pragma once
#include <QWidget>

namespace mulvo::kit {

// "In use for n days · m copies", always whole, and a key's masked form beside
// it on the same baseline, its middle giving way when the line runs short.
class InUseLine final : public QWidget {
public:
    static constexpr qreal gap = 8;
    static QFont inUseFont();
    static QFont maskedFont();

    InUseLine(QString inUse, QString masked, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    const QString& inUse() const { return inUse_; }
    // The masked form as drawn at the present width, and where it starts.
    QString shownMasked() const;
    qreal maskedLeft() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize sized(qreal maskedWidth) const;

    QString inUse_;
    QString masked_;
};

} // namespace mulvo::kit
