#include "ui/kit/AppIcons.h"

#include <array>
#include <filesystem>
#include <memory>

#include <QPixmap>

#include "platform/linux/DesktopEntries.h"
#include "platform/linux/XdgFolders.h"

namespace mulvo::kit {
namespace {

// Old entries name theme icons with their file's extension.
QString themeName(std::string_view icon) {
    for (const std::string_view extension : std::array<std::string_view, 3>{".png", ".svg", ".xpm"})
        if (icon.ends_with(extension)) icon.remove_suffix(extension.size());
    return QString::fromUtf8(icon.data(), static_cast<qsizetype>(icon.size()));
}

// Where the icon theme looks, whatever the platform plugin offers: the icons
// folders of the XDG data folders with hicolor as the fallback theme, then
// /usr/share/pixmaps for loose files.
void addSearchPaths() {
    QStringList themes = QIcon::themeSearchPaths();
    std::vector<std::filesystem::path> folders{XdgFolders::home() / ".icons", XdgFolders::data() / "icons"};
    for (const auto& data : XdgFolders::dataDirs()) folders.push_back(data / "icons");
    for (const auto& folder : folders) {
        std::error_code error;
        const QString path = QString::fromStdString(folder.string());
        if (!themes.contains(path) && std::filesystem::is_directory(folder, error)) themes << path;
    }
    QIcon::setThemeSearchPaths(themes);
    // Without a theme of the desktop's, Qt looks in no theme at all.
    if (QIcon::themeName().isEmpty()) QIcon::setThemeName(QStringLiteral("hicolor"));
    if (QIcon::fallbackThemeName().isEmpty()) QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
    const QString pixmaps = QStringLiteral("/usr/share/pixmaps");
    QStringList loose = QIcon::fallbackSearchPaths();
    if (!loose.contains(pixmaps)) QIcon::setFallbackSearchPaths(loose << pixmaps);
}

} // namespace

AppIcons::AppIcons() : AppIcons(desktopEntries()) {}

AppIcons::AppIcons(Lookup lookup) : lookup_(std::move(lookup)) {}

QIcon AppIcons::icon(const std::optional<std::string>& id) {
    if (!id || id->empty()) return {};
    if (const auto known = found_.find(*id); known != found_.end()) return known->second;
    QIcon icon = lookup_(*id);
    if (!icon.isNull()) found_.emplace(*id, icon);
    return icon;
}

AppIcons::Lookup AppIcons::desktopEntries() {
    addSearchPaths();
    auto entries = std::make_shared<DesktopEntries>();
    return [entries](std::string_view id) {
        const DesktopEntry* entry = entries->byID(id);
        return entry ? resolve(entry->icon) : QIcon();
    };
}

QIcon AppIcons::resolve(const std::string& icon) {
    if (icon.empty()) return {};
    QIcon found = icon.front() == '/' ? QIcon(QString::fromStdString(icon)) : QIcon::fromTheme(themeName(icon));
    // A missing, broken or unreadable file draws nothing: no icon.
    if (found.isNull() || found.pixmap(QSize(32, 32)).isNull()) return {};
    return found;
}

} // namespace mulvo::kit
