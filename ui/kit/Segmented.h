#pragma once
#include <functional>
#include <vector>

#include <QVariant>
#include <QWidget>

namespace mulvo::kit {

class Segment;

// A row of pill-shaped segments on a recessed track: the segment whose
// option equals the selection is filled in violet (equal options all are; no
// segment is when none matches). A click selects its segment's option with a
// short fade; a selection set from outside shows at once. Each segment is a
// checkable child button, so accessibility reads its checked state. Like a
// group of radio buttons the control is one Tab stop, its selected segment
// (the first when none is), and the arrow keys select and focus a neighbour.
class Segmented final : public QWidget {
    Q_OBJECT

public:
    using Label = std::function<QString(const QVariant&)>;

    Segmented(QVariantList options, const QVariant& selection, const Label& label, QWidget* parent = nullptr);

    const QVariantList& options() const { return options_; }
    QVariant selection() const { return selection_; }
    void setSelection(const QVariant& selection);

    QSize sizeHint() const override;

Q_SIGNALS:
    // After every click, the selected segment's too: a value that was changed
    // elsewhere while this control showed it is set again.
    void selectionChanged(const QVariant& selection);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void choose(std::size_t index);
    void step(std::size_t from, int by);
    void showSelection(bool animated);
    void place();

    QVariantList options_;
    QVariant selection_;
    std::vector<Segment*> segments_;
};

} // namespace mulvo::kit
