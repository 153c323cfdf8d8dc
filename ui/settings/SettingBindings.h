#pragma once
#include <functional>
#include <span>
#include <string>
#include <type_traits>

#include <QVariant>

#include "ui/kit/PillSwitch.h"
#include "ui/kit/Segmented.h"
#include "watch/Preferences.h"

// Controls bound both ways to one setting: a change made with the control is
// written at once, and a change made anywhere shows at once.
namespace mulvo::settings::Bind {

// Runs `follow` in `context` whenever `setting` changes, however it changed.
template <class T>
void follow(Preferences& preferences, const Setting<T>& setting, QObject* context, std::function<void()> then) {
    QObject::connect(&preferences, &Preferences::changed, context,
                     [key = setting.key, then = std::move(then)](std::string_view changed) {
                         if (changed == key) then();
                     });
}

kit::PillSwitch* toggle(Preferences& preferences, const Setting<bool>& setting);

// Integers and enumerations as the options of a segmented control.
template <class T>
QVariant option(T value) {
    if constexpr (std::is_enum_v<T>)
        return QVariant(static_cast<int>(value));
    else
        return QVariant(static_cast<qlonglong>(value));
}
template <class T>
T value(const QVariant& option) {
    if constexpr (std::is_enum_v<T>)
        return static_cast<T>(option.toInt());
    else
        return static_cast<T>(option.toLongLong());
}

// A segment per option, titled by `label`; a stored value outside the list
// selects none. `chosen` runs after a choice made with the control changed the
// stored value (a click on the selected segment writes it again, changing nothing).
template <class T>
kit::Segmented* choice(Preferences& preferences, const Setting<T>& setting, std::span<const T> options,
                       std::function<std::string(T)> label, std::function<void()> chosen = {}) {
    QVariantList list;
    for (const T& item : options) list.push_back(option(item));
    auto* control = new kit::Segmented(list, option(preferences.get(setting)), [label](const QVariant& item) {
        return QString::fromStdString(label(value<T>(item)));
    });
    QObject::connect(control, &kit::Segmented::selectionChanged, control,
                     [&preferences, &setting, chosen = std::move(chosen)](const QVariant& selected) {
                         const T picked = value<T>(selected);
                         const bool changed = !(preferences.get(setting) == picked);
                         preferences.set(setting, picked);
                         if (changed && chosen) chosen();
                     });
    follow(preferences, setting, control,
           [control, &preferences, &setting] { control->setSelection(option(preferences.get(setting))); });
    return control;
}

} // namespace mulvo::settings::Bind
