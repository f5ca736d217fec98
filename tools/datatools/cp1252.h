#pragma once
// The engine keeps text in Windows-1252; the readable sources are UTF-8 (resource JSON) or
// already Windows-1252 (text tables). These convert between the two.
#include <optional>
#include <string>

namespace tavik::datatools {

// nullopt when the text is not valid UTF-8 or holds a character Windows-1252 lacks.
std::optional<std::string> utf8ToCp1252(const std::string& utf8);
std::string cp1252ToUtf8(const std::string& cp1252);

} // namespace tavik::datatools
