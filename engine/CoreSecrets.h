#pragma once
// The secret engine's public surface.
#include "base/TextRange.h"
#include "engine/KeywordAutomaton.h"
#include "engine/SecretMatch.h"
#include "engine/SecretRule.h"
#include "engine/SecretScanner.h"
