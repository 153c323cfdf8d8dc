#pragma once
#include <QScrollArea>

namespace mulvo::window {

// The frame of every page: a vertical scroll over a column of the header and,
// 26 below, the content. The column is at most maxWidth wide and keeps to the
// left, padded 52 left, right and top and 60 below; a narrower page shrinks
// it, and its texts wrap.
class PageScroll final : public QScrollArea {
public:
    static constexpr int defaultMaxWidth = 780;
    static constexpr int side = 52;
    static constexpr int top = 52;
    static constexpr int bottom = 60;
    static constexpr int gap = 26;

    // Takes over `header` and `content`; either may be null.
    PageScroll(QWidget* header, QWidget* content, int maxWidth = defaultMaxWidth, QWidget* parent = nullptr);

    // The column of header and content.
    QWidget* column() const { return column_; }

private:
    QWidget* column_;
};

} // namespace mulvo::window
