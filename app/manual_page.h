#pragma once

#include <string>
#include <string_view>

namespace karamerio {

// The manual page karamerio(6), in roff, from the option table.
std::string manualPage(const std::string& version, const std::string& date);

// Plain text made safe for roff: a backslash printed as one, dashes as the
// minus signs options are written with, no line starting with a dot or an
// apostrophe (which would make it a request), and no word starting with a
// dash (an option's name) hyphenated across lines.
std::string roff(std::string_view text);

} // namespace karamerio
