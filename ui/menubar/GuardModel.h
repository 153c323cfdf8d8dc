#pragma once
#include <optional>
#include <string>

#include <QObject>

#include "platform/Workspace.h"

namespace mulvo {

// What the paste guard's prompt says: the kind of secret held back, the app it
// was going to and that app's group among the known careful apps. One for the
// guard's whole life; each prompt refills it. A write that changes nothing
// tells no one.
class GuardModel final : public QObject {
    Q_OBJECT

public:
    // Stands for an app that goes by no name.
    static constexpr const char* unnamed = "this app";

    using QObject::QObject;

    const std::string& kind() const { return kind_; }
    const std::string& appName() const { return appName_; }
    // The id the careful list stores the app under; empty when it has none.
    const std::string& bundleID() const { return bundleID_; }
    const std::optional<std::string>& group() const { return group_; }

    void setKind(std::string kind);
    void setAppName(std::string name);
    void setBundleID(std::string id);
    void setGroup(std::optional<std::string> group);

    // Fills every field for a paste of `kind` held from `app`.
    void fill(const std::string& kind, const std::optional<RunningApp>& app);

    // What would become of the secret in such an app.
    std::string consequence() const;
    std::string title() const;

Q_SIGNALS:
    void changed();

private:
    template <class T>
    void assign(T& field, T value);

    std::string kind_;
    std::string appName_;
    std::string bundleID_;
    std::optional<std::string> group_;
};

} // namespace mulvo
