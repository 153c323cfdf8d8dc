#pragma once
#include <QSize>
#include <QWidget>

#include "store/Clip.h"

class QLineEdit;

namespace mulvo {

class AppModel;
class ColorScheme;
class Paster;
class PickerList;
class PickerModel;
namespace kit {
class InkLabel;
class Thumbnails;
} // namespace kit

// The picker's card: the mark, the search field and the number of matches
// over the scrolling list of matching copies. Typing edits the model's query;
// the search field takes the focus at every opening.
class PickerView final : public QWidget {
    Q_OBJECT

public:
    // The whole card; a short screen gives it less (down to minimumHeight).
    QSize sizeHint() const override { return cardSize; }
    static constexpr QSize cardSize{580, 500};
    static constexpr int headerHeight = 60;
    // The least a short screen leaves: the header and about three rows.
    static constexpr int minimumHeight = 240;
    static constexpr qreal radius = 18;
    static constexpr const char* prompt = "Find a copy";

    // The models, paster and picture cache outlive the view.
    PickerView(AppModel& app, PickerModel& model, Paster& paster, kit::Thumbnails& thumbnails,
               QWidget* parent = nullptr);

    QLineEdit& searchField() const { return *field_; }
    PickerList& list() const { return *list_; }
    QString countText() const;

Q_SIGNALS:
    // Paste the copy, or its text without the keys.
    void chosen(const Clip& clip);
    void chosenClean(const Clip& clip);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    PickerModel& model_;
    QLineEdit* field_;
    kit::InkLabel* count_;
    PickerList* list_;
};

// The picker's root: the palette chosen by the UI state for the desktop's
// scheme, around the card.
class PickerRoot final : public QWidget {
public:
    // `scheme` outlives the root.
    PickerRoot(AppModel& app, PickerModel& model, Paster& paster, kit::Thumbnails& thumbnails, ColorScheme& scheme,
               QWidget* parent = nullptr);

    PickerView& view() const { return *view_; }

private:
    PickerView* view_;
};

} // namespace mulvo
