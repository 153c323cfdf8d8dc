#pragma once
#include <cstddef>
#include <optional>

#include <QAbstractScrollArea>
#include <QPointer>

#include "app/ClipParts.h"
#include "store/Clip.h"

namespace mulvo {

class OpenRow;
class Paster;
class PickerModel;
namespace kit {
class Thumbnails;
class Tween;
} // namespace kit

// The picker's results: a painted compact row per copy and the selected copy
// opened as a real widget with its buttons. Only the rows in view are drawn,
// so a keystroke over two thousand results builds nothing but the opened row.
// A click selects a row, a double click chooses the copy it was made on; the
// selected row is scrolled into view.
class PickerList final : public QAbstractScrollArea {
    Q_OBJECT

public:
    static constexpr int padding = 10;
    static constexpr int spacing = 4;
    static constexpr int emptyPadding = 18;
    static constexpr int openMs = 150;
    static constexpr int scrollMs = 120;

    // The parts, model, paster and picture cache outlive the list.
    PickerList(ClipParts parts, PickerModel& model, Paster& paster, kit::Thumbnails& thumbnails,
               QWidget* parent = nullptr);

    // The text shown in place of rows: none while there are results.
    QString emptyText();
    OpenRow* openRow() const;
    // Where result `index` stands in the viewport now, at its drawn height.
    QRect rowRect(std::size_t index);
    // The result under a point of the viewport.
    std::optional<std::size_t> rowAt(QPoint point);

Q_SIGNALS:
    void chosen(const Clip& clip);
    void chosenClean(const Clip& clip);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // The opened row and the scroll range for the results now.
    void refresh();
    void selectionMoved();
    void place();
    int rowTop(std::size_t index);
    int openHeight() const;
    int shownOpenHeight() const;
    int contentHeight();
    void keepInView();

    ClipParts parts_;
    PickerModel& model_;
    Paster& paster_;
    kit::Thumbnails& thumbnails_;
    QWidget* openBox_;
    QPointer<OpenRow> open_;
    kit::Tween* grow_;
    kit::Tween* scroll_;
    std::optional<Uuid> pressed_;
    bool clicked_ = false;
};

} // namespace mulvo
