#pragma once
#include <functional>
#include <string>

#include <QWidget>

#include "shellguard/ShellHooks.h"

namespace mulvo::kit {
class PillSwitch;
class SettingRow;
} // namespace mulvo::kit

namespace mulvo::window {

// One shell on the Terminals page: its title, the hook's state in words and a
// switch that asks `set` for the new position. A shell that is neither on this
// computer nor hooked gets a line of text in place of the switch.
class HookRow final : public QWidget {
public:
    static constexpr const char* absent = "Not on this computer";

    HookRow(const ShellHookStatus& status, std::function<void(bool)> set, QWidget* parent = nullptr);

    // The row's status line: the first rule that holds.
    static std::string note(const ShellHookStatus& status);

    // Shows a status read afresh; the switch keeps its place when it stays.
    void setStatus(const ShellHookStatus& status);
    const ShellHookStatus& status() const { return status_; }
    kit::SettingRow* row() const { return row_; }
    // Null when the shell shows the absent text instead.
    kit::PillSwitch* pillSwitch() const { return switch_; }

private:
    static bool hasSwitch(const ShellHookStatus& status) { return status.isInstalled() || status.hookInstalled; }
    void build();

    ShellHookStatus status_;
    std::function<void(bool)> set_;
    kit::SettingRow* row_ = nullptr;
    kit::PillSwitch* switch_ = nullptr;
};

} // namespace mulvo::window
