#pragma once
#include <QWidget>

#include "app/Page.h"
#include "ui/settings/SettingsServices.h"
#include "ui/window/PageKit.h"
#include "ui/window/WindowParts.h"

namespace mulvo::window {

// The view of `page`, made new on each call; the Settings page drives `settings`.
QWidget* makePage(Page page, const Parts& parts, const PageKit& kit, const settings::Services& settings);

} // namespace mulvo::window
