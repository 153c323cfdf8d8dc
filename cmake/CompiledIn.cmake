# The libraries whose code is built into the programs, each with its notice in
# share/mulvo/Licences/: header-only libraries, the inline code of simdjson's
# headers, and what mulvo-check links statically (PCRE2, ICU and, being a
# static PIE, the C library and GCC's runtime). The shared libraries the
# programs link keep their notices in their own packages.
#
# One line each in <build>/compiled-in.txt: notice file, name, then how it is
# built in ("headers <path>", "archive <path>" or "runtime"); the install
# layout test checks the link lines against it and finds every notice.
find_path(mulvo_nlohmann_include nlohmann/json.hpp REQUIRED)
find_path(mulvo_simdjson_include simdjson.h REQUIRED)
set(mulvo_compiled_in
  "nlohmann-json.txt\tJSON for Modern C++ (nlohmann/json)\theaders ${mulvo_nlohmann_include}/nlohmann"
  "rapidjson.txt\tRapidJSON\theaders ${MULVO_RAPIDJSON_INCLUDE}/rapidjson"
  "simdjson.txt\tsimdjson\theaders ${mulvo_simdjson_include}/simdjson.h"
  "pcre2.txt\tPCRE2\tarchive ${MULVO_PCRE2_ARCHIVE}"
  "icu.txt\tICU\tarchive ${MULVO_ICU_UC_ARCHIVE}"
  "icu.txt\tICU data\tarchive ${MULVO_ICU_DATA_ARCHIVE}"
  "glibc.txt\tGNU C Library\truntime"
  "gcc-runtime.txt\tGCC runtime libraries (libstdc++, libgcc)\truntime")
string(REPLACE ";" "\n" mulvo_compiled_in_lines "${mulvo_compiled_in}")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/compiled-in.txt CONTENT "${mulvo_compiled_in_lines}\n")
