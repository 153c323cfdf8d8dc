# Writes OUTPUT, a header holding each file of FILES (";"-separated) as a raw
# string constant named hookScript_<extension>.
set(text "// Generated from shellguard/hooks by Embed.cmake: edit the scripts there.\n#pragma once\n#include <string_view>\n\nnamespace mulvo::hookscripts {\n")
foreach(file IN LISTS FILES)
  file(READ "${file}" contents)
  get_filename_component(extension "${file}" LAST_EXT)
  string(SUBSTRING "${extension}" 1 -1 extension)
  string(APPEND text "inline constexpr std::string_view ${extension} = R\"mulvohook(${contents})mulvohook\";\n")
endforeach()
string(APPEND text "} // namespace mulvo::hookscripts\n")
file(WRITE "${OUTPUT}" "${text}")
