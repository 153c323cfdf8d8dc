#pragma once
#include "support/TempFolder.h"

namespace mulvo {
using test::TempFolder;
}
