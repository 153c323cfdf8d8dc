#pragma once
// The secret engine's public surface.
#include "engine/KeywordAutomaton.h"
#include "engine/SecretMatch.h"
#include "engine/SecretRule.h"
#include "engine/SecretScanner.h"
#include "engine/TextRange.h"
