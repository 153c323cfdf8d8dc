#include "ui/settings/SettingBindings.h"

namespace mulvo::settings::Bind {

kit::PillSwitch* toggle(Preferences& preferences, const Setting<bool>& setting) {
    auto* control = new kit::PillSwitch(preferences.get(setting));
    // clicked, not toggled: a value shown from the settings writes nothing back.
    QObject::connect(control, &QAbstractButton::clicked, control,
                     [&preferences, &setting](bool on) { preferences.set(setting, on); });
    follow(preferences, setting, control,
           [control, &preferences, &setting] { control->setChecked(preferences.get(setting)); });
    return control;
}

} // namespace mulvo::settings::Bind
