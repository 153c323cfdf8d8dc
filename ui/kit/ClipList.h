#pragma once
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "app/ClipParts.h"
#include "app/Theme.h"
#include "store/Clip.h"
#include "ui/kit/ClipActions.h"
#include "ui/kit/ClipRecord.h"

class QMenu;

// A run of copies as one bordered card of rows. The rows are painted, not
// widgets, so that the Clipboard page shows its 2000 copies at once: each
// keeps a record of what it draws, reused by clip id, and only the rows in
// the exposed area are painted. A row under the pointer (or the keyboard's
// current row) swaps its status chip for its action buttons; a secondary
// click opens its menu. Revealed secrets alone get child widgets: their
// selectable text and the facts of a token. Main thread only.
//
// Keys: Up and Down move the current row, Return copies it, the menu key
// (or Shift+F10) opens its menu.
namespace mulvo::kit {

class AppIcons;
class Thumbnails;
class FactValue;
class TokenFacts;

class ClipList final : public QWidget {
public:
    struct Button {
        ClipActions::Item item;
        QRectF rect;
    };

    // Records kept for clips no longer shown, at most.
    static constexpr std::size_t knownLimit = 4000;

    // `parts`, `icons` and `thumbnails` outlive the list.
    ClipList(ClipParts parts, AppIcons& icons, Thumbnails& thumbnails, QWidget* parent = nullptr);
    ~ClipList() override;

    // The clips to show, in order; the page calls it after each change of
    // the history.
    void setClips(std::span<const Clip> clips);
    // The same over clips the caller keeps elsewhere, such as a search's results.
    void setClips(std::span<const Clip* const> clips);

    std::size_t count() const { return rows_.size(); }
    const ClipRecord& record(std::size_t row) const { return *rows_[row]; }
    QRect rowRect(std::size_t row) const;
    std::optional<std::size_t> rowAt(QPoint point) const;
    // The row under the pointer or chosen with the keys.
    std::optional<Uuid> hovered() const { return hovered_; }
    std::optional<std::size_t> hoveredRow() const;
    // Whether the keyboard gave the list its focus, which its ring shows.
    bool showsFocus() const { return keyFocus_ && hasFocus(); }
    // The hover buttons of a row, where they are drawn when it is hovered.
    std::vector<Button> buttons(std::size_t row) const;
    // The child widgets of a revealed row: its text, and its facts when the
    // text is a token; null elsewhere.
    FactValue* revealedText(const Uuid& id) const;
    TokenFacts* revealedFacts(const Uuid& id) const;
    // The row's menu, its actions wired; the caller owns it.
    QMenu* menu(std::size_t row);
    // Does a hover button's action, as a click on it does.
    void press(std::size_t row, ClipActions::Action action);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Revealed {
        FactValue* text = nullptr;
        TokenFacts* facts = nullptr;
    };
    struct Layout {
        int width = -1;
        std::vector<int> tops; // each row's top; one more for the end
    };

    int statusWidth(const ClipRecord& row) const;
    int columnWidth(const ClipRecord& row, int width) const;
    bool titleTwoLines(const ClipRecord& row, int textWidth) const;
    int titleHeight(const ClipRecord& row, int textWidth) const;
    int extraHeight(const ClipRecord& row, int textWidth) const;
    int rowHeight(const ClipRecord& row, int width) const;
    const Layout& layoutFor(int width) const;
    void relayout();
    // Creates and drops the widgets of revealed rows, then lays out.
    void syncRevealed();
    void placeRevealed();
    bool isRevealed(const ClipRecord& row) const;

    void paintRow(QPainter& painter, std::size_t row, Theme t);
    // The title's lines as they fit `width`: one, or two for a long text.
    QStringList titleLines(const ClipRecord& row, qreal width) const;
    void paintTitle(QPainter& painter, const ClipRecord& row, const QRectF& box, Theme t) const;
    void paintSubline(QPainter& painter, const ClipRecord& row, const QRectF& box, Theme t) const;
    void paintPicture(QPainter& painter, ClipRecord& row, const QRectF& box, Theme t);

    // Puts a clip's record, known or new, at the end of the rows.
    void take(const Clip& clip, const ClipRecord::Context& context);
    // Drops records no longer shown once too many are kept; places revealed rows.
    void settle();
    void setHovered(std::optional<Uuid> id);
    void hoverAt(QPoint point);
    std::optional<std::size_t> rowOf(const Uuid& id) const;
    std::optional<Button> buttonAt(QPoint point) const;
    void run(const Uuid& id, ClipActions::Action action, bool fromMenu);
    void moveCurrent(int by);
    void openMenu(std::size_t row, QPoint global);
    // The current row's menu, from the keyboard; the first row becomes
    // current when none is.
    void openCurrentMenu();

    ClipParts parts_;
    AppIcons& icons_;
    Thumbnails& thumbnails_;
    std::vector<std::shared_ptr<ClipRecord>> rows_;
    // Every record made, so that clips filtered away and back are not
    // measured again; trimmed to the rows shown past knownLimit.
    std::map<Uuid, std::shared_ptr<ClipRecord>> known_;
    std::map<Uuid, std::size_t> index_;
    std::map<Uuid, Revealed> revealed_;
    mutable Layout layout_;
    mutable std::map<QString, int> chipWidths_;
    int titleLine_, sublineLine_, revealedLine_;
    std::optional<Uuid> hovered_;
    std::optional<Button> pressed_;
    // The open menu, so that one press of the menu key, which the desktop may
    // also send as a context menu event, opens one.
    QPointer<QMenu> menu_;
    std::optional<ClipActions::Action> lit_;
    bool keyFocus_ = false;
};

} // namespace mulvo::kit
