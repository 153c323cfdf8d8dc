/*
 * Holds and words the paste guard prompt's contents. fill() works out the app's shown name, its
 * stored id and its group among the known careful apps, and writes each through a setter that
 * emits changed() only when the value really differs. title() and consequence() build the prompt's
 * two sentences from those fields; the consequence comes from a fixed table keyed by group, with a
 * sentence naming the app when no entry matches.
 */
#include "ui/menubar/GuardModel.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "watch/CarefulApps.h"

namespace mulvo {
namespace {

struct GroupConsequence {
    std::string_view group;
    std::string_view consequence;
};

// One sentence per group; a group missing from this table, or no group at all, gets the sentence
// naming the app in consequence().
constexpr std::array<GroupConsequence, 5> consequences{{
    {"Chat", "Everyone in that conversation would see it, and it stays in the chat's history."},
    {"Mail", "It would go out with the email and sit in every inbox it reaches."},
    {"AI", "It would be sent to the AI service and kept with the conversation."},
    {"Notes", "Anyone who can open that page would see it."},
    {"Browsers", "The web page in front would receive it."},
}};

// The desktop entry's name, else the process's; a bare process has no other.
std::string nameOf(const RunningApp& app) {
    // An empty desktop name counts as none, so "" falls through to the process name.
    if (app.identity.name && !app.identity.name->empty()) return *app.identity.name;
    if (!app.process.empty()) return app.process;
    return GuardModel::unnamed;
}

} // namespace

template <class T>
void GuardModel::assign(T& field, T value) {
    // Comparing before the move keeps a refill with the same values silent, so a view following
    // changed() draws nothing new.
    if (field == value) return;
    field = std::move(value);
    Q_EMIT changed();
}

void GuardModel::setKind(std::string kind) { assign(kind_, std::move(kind)); }
void GuardModel::setAppName(std::string name) { assign(appName_, std::move(name)); }
void GuardModel::setBundleID(std::string id) { assign(bundleID_, std::move(id)); }
void GuardModel::setGroup(std::optional<std::string> group) { assign(group_, std::move(group)); }

// Without an app the fields become "this app", an empty id and no group. Each setter may emit on
// its own, so one fill can signal up to four times.
void GuardModel::fill(const std::string& kind, const std::optional<RunningApp>& app) {
    setKind(kind);
    setAppName(app ? nameOf(*app) : unnamed);
    setBundleID(app ? CarefulApps::storedID(app->identity) : std::string());
    std::optional<std::string> group;
    if (app) {
        const auto& rows = CarefulApps::known();
        // The first row of known() whose app matches wins.
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const CarefulApps::Known& known) {
            return known.app.matches(app->identity);
        });
        if (row != rows.end()) group = row->group;
    }
    setGroup(std::move(group));
}

// For example, group "Mail" returns the email sentence, while a group absent from the table or no
// group gives "You marked this app as an app to be careful with." when the name is unnamed.
std::string GuardModel::consequence() const {
    if (group_)
        for (const GroupConsequence& entry : consequences)
            if (entry.group == *group_) return std::string(entry.consequence);
    return "You marked " + appName_ + " as an app to be careful with.";
}

// For example, kind "token" and app "Editor" give "Paste your token into Editor?".
std::string GuardModel::title() const { return "Paste your " + kind_ + " into " + appName_ + "?"; }

} // namespace mulvo
