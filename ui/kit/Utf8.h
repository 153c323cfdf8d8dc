#pragma once
#include <string_view>

#include <QString>

namespace mulvo {

// The model's UTF-8 text as Qt's string.
inline QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

} // namespace mulvo
