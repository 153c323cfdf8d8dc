#include <QCoreApplication>

#include "support/QtApplicationEnvironment.h"

namespace {
// An event loop for tests of Qt Core code; no display.
const auto* registered = testing::AddGlobalTestEnvironment(new mulvo::test::QtApplicationEnvironment<QCoreApplication>);
} // namespace
