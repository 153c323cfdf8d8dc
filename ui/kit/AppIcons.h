#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <QIcon>

// Application icons by desktop-file id, the form an AppRef's bundle ID takes
// here. An icon found is kept for the run, so a long list of copies from a few
// apps looks each app up once; an id that gave nothing is asked again at the
// next call, so an app installed later is found. Main thread only.
namespace mulvo::kit {

class AppIcons {
public:
    // The icon of an app, null when it has none.
    using Lookup = std::function<QIcon(std::string_view id)>;

    // From the desktop entries of the XDG data folders.
    AppIcons();
    explicit AppIcons(Lookup lookup);

    QIcon icon(const std::optional<std::string>& id);

    // The lookup through a desktop entry's Icon key: an absolute path is read
    // as a file, a name is looked up in the icon theme (hicolor, then
    // /usr/share/pixmaps). Its index follows changes of the data folders.
    // Adds the XDG icon folders to Qt's theme search paths, which some
    // platform plugins leave empty, and names hicolor where no theme is set.
    static Lookup desktopEntries();
    // An Icon value as an icon; null when it names nothing that draws.
    static QIcon resolve(const std::string& icon);

private:
    Lookup lookup_;
    std::map<std::string, QIcon, std::less<>> found_;
};

} // namespace mulvo::kit
