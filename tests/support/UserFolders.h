#pragma once
#include <filesystem>

#include <QProcessEnvironment>
#include <QString>

namespace mulvo::test {

// A user of the session with folders of their own below `folder` (home,
// config, data, run, tmp): the environment that names them, made here.
inline QProcessEnvironment userEnvironment(const std::filesystem::path& folder) {
    for (const char* sub : {"home", "config", "data", "run", "tmp"}) std::filesystem::create_directories(folder / sub);
    std::filesystem::permissions(folder / "run", std::filesystem::perms::owner_all);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const auto set = [&](const char* name, const char* sub) {
        environment.insert(name, QString::fromStdString((folder / sub).string()));
    };
    set("HOME", "home");
    set("XDG_CONFIG_HOME", "config");
    set("XDG_DATA_HOME", "data");
    set("XDG_RUNTIME_DIR", "run");
    set("TMPDIR", "tmp");
    return environment;
}

} // namespace mulvo::test
