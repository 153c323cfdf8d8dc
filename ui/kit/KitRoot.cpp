#include "ui/kit/KitRoot.h"

#include <vector>

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QToolTip>
#include <QWidget>

#include "app/UIState.h"
#include "platform/ColorScheme.h"

namespace mulvo::kit {
namespace {

constexpr const char* themeProperty = "mulvo.kit.theme";
constexpr const char* followerName = "mulvo.kit.themeFollower";

// Re-themes the roots that follow one UIState. The scheme takes one listener,
// so all roots share this one, a child of the UIState.
class Follower final : public QObject {
public:
    explicit Follower(UIState& ui) : QObject(&ui), ui_(ui) {
        setObjectName(followerName);
        connect(&ui, &UIState::appearanceChanged, this, &Follower::apply);
        connect(&ui, &UIState::appearanceOverrideChanged, this, &Follower::apply);
    }

    static Follower& of(UIState& ui) {
        for (QObject* child : ui.children())
            if (auto* follower = dynamic_cast<Follower*>(child)) return *follower;
        return *new Follower(ui);
    }

    void listenTo(ColorScheme& scheme) {
        if (scheme_ == &scheme) return;
        scheme_ = &scheme;
        scheme.onChange([self = QPointer<Follower>(this)](Brightness) {
            if (self) self->apply();
        });
    }

    void add(QWidget& root) {
        roots_.emplace_back(&root);
        KitRoot::set(root, current());
        setWindowsPalette(current());
    }

private:
    Theme current() const { return ui_.theme(scheme_->current()); }

    void apply() {
        const Theme theme = current();
        std::erase_if(roots_, [](const QPointer<QWidget>& root) { return root.isNull(); });
        for (const QPointer<QWidget>& root : roots_) KitRoot::set(*root, theme);
        setWindowsPalette(theme);
    }

    // Tooltips and menus are windows, which no root reaches unless told:
    // Qt's own (a field's context menu, the menu bar's overflow) never are.
    // A menu takes its class's palette when it is polished, before its first
    // paint; Qt tells no window of a later change, so each menu made already
    // is told here.
    static void setWindowsPalette(Theme theme) {
        const QPalette palette = KitRoot::palette(theme);
        QToolTip::setPalette(palette);
        QApplication::setPalette(palette, "QMenu");
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<QMenu*>(widget)) {
                QEvent change(QEvent::ApplicationPaletteChange);
                QCoreApplication::sendEvent(widget, &change);
            }
    }

    UIState& ui_;
    ColorScheme* scheme_ = nullptr;
    std::vector<QPointer<QWidget>> roots_;
};

} // namespace

Theme theme(const QWidget* widget) {
    for (; widget; widget = widget->parentWidget()) {
        const QVariant dark = widget->property(themeProperty);
        if (dark.isValid()) return dark.toBool() ? Theme::night : Theme::day;
    }
    return Theme::day;
}

namespace KitRoot {

QPalette palette(Theme theme) {
    QPalette palette;
    palette.setColor(QPalette::Window, theme.bg());
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText})
        palette.setColor(role, theme.ink());
    palette.setColor(QPalette::Base, theme.card());
    palette.setColor(QPalette::AlternateBase, theme.side());
    palette.setColor(QPalette::ToolTipBase, theme.card());
    palette.setColor(QPalette::PlaceholderText, theme.ink3());
    palette.setColor(QPalette::Highlight, theme.accentSoft());
    palette.setColor(QPalette::HighlightedText, theme.ink());
    palette.setColor(QPalette::Link, theme.accentText());
    // Qt's own widgets (menus, the menu bar, dialogs) shade and edge with these.
    palette.setColor(QPalette::Button, theme.card());
    palette.setColor(QPalette::Light, theme.hover());
    palette.setColor(QPalette::Midlight, theme.hover());
    palette.setColor(QPalette::Mid, theme.line2());
    palette.setColor(QPalette::Dark, theme.line2());
    palette.setColor(QPalette::Shadow, theme.line());
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, theme.ink3());
    return palette;
}

void set(QWidget& root, Theme theme) {
    root.setProperty(themeProperty, theme.dark);
    root.setPalette(palette(theme));
}

void follow(QWidget& root, UIState& ui, ColorScheme& scheme) {
    Follower& follower = Follower::of(ui);
    follower.listenTo(scheme);
    follower.add(root);
}

} // namespace KitRoot
} // namespace mulvo::kit
