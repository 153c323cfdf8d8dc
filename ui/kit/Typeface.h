#pragma once
#include <QString>

// The two typefaces shipped in the resources: DM Sans for the interface,
// Fraunces for display headings.
namespace mulvo::kit::Typeface {

inline constexpr const char* sansFamily = "DM Sans";
inline constexpr const char* serifFamily = "Fraunces";

// Registers the six static faces in `folder` for this process. Runs first at
// launch, before any font is asked for, since the flags below are fixed at
// their first read. Files missing or unreadable change nothing and are not
// reported: the system faces take their place.
void registerFonts(const QString& folder);

// Whether DM Sans (Fraunces) is there in its Regular style; fixed at first read.
bool available();
bool serifAvailable();

} // namespace mulvo::kit::Typeface
