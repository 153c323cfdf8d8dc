#pragma once
#include <QLayout>
#include <QList>

namespace mulvo::settings {

// Lays its items out left to right at their ideal sizes, wrapping onto a new
// row when the next one would cross the right edge; the first item of a row
// never wraps, so one wider than the row stands alone. Items of a row share
// its top edge, a row is as high as its tallest item, and `spacing` separates
// neighbours and rows alike.
class FlowRow final : public QLayout {
public:
    static constexpr int defaultSpacing = 8;
    // The width measured against when none is given.
    static constexpr int unspecifiedWidth = 600;

    explicit FlowRow(QWidget* parent = nullptr, int spacing = defaultSpacing);
    ~FlowRow() override;
    FlowRow(const FlowRow&) = delete;
    FlowRow& operator=(const FlowRow&) = delete;

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }

    bool hasHeightForWidth() const override { return true; }
    // The height of the rows wrapped at `width`, margins included.
    int heightForWidth(int width) const override;
    // Measured against unspecifiedWidth: that wide, whatever the rows need.
    QSize sizeHint() const override;
    // As narrow as the widest item, so that the rows may wrap down to one item each.
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items inside `bounds` (only measures when `place` is false);
    // returns the height the rows take.
    int flow(const QRect& bounds, bool place) const;

    QList<QLayoutItem*> items_;
};

} // namespace mulvo::settings
