# Warnings, hardening and sanitizers for every target of the project.
include(CheckCXXSourceCompiles)

option(MULVO_WERROR "Treat warnings as errors (the test command turns it on)" OFF)
option(MULVO_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(MULVO_TSAN "Build with ThreadSanitizer" OFF)
if(MULVO_SANITIZE AND MULVO_TSAN)
  message(FATAL_ERROR "MULVO_SANITIZE and MULVO_TSAN exclude each other")
endif()

add_compile_options(-Wall -Wextra -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wold-style-cast -Wformat=2)
if(MULVO_WERROR)
  add_compile_options(-Werror)
endif()

# Hardening. The stack protector and clash protection cost a compare per
# frame; full RELRO binds every symbol at start-up, then makes the GOT read-only.
add_compile_options(-fstack-protector-strong -fstack-clash-protection)
add_link_options(LINKER:-z,relro,-z,now)

# _FORTIFY_SOURCE works only with optimisation, and hides the string and memory
# calls from the sanitizers' interceptors: optimised builds without them only.
if(NOT MULVO_SANITIZE AND NOT MULVO_TSAN AND NOT MULVO_FUZZ)
  set(CMAKE_REQUIRED_FLAGS "-O2 -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=3")
  check_cxx_source_compiles([[
    #include <cstring>
    #if !defined(__USE_FORTIFY_LEVEL) || __USE_FORTIFY_LEVEL < 3
    #error fortify level 3 unsupported
    #endif
    int main() { return 0; }]] MULVO_HAS_FORTIFY_3)
  unset(CMAKE_REQUIRED_FLAGS)
  if(MULVO_HAS_FORTIFY_3)
    set(fortify 3)
  else()
    set(fortify 2)
  endif()
  add_compile_options("$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=${fortify}>")
endif()

# The sanitizer and fuzz builds check at run time, not the optimiser's output: the
# light optimisation the sanitizers advise and line tables for their reports
# build them faster.
if(MULVO_SANITIZE OR MULVO_TSAN OR MULVO_FUZZ)
  add_compile_options(-O1 -g1)
endif()
if(MULVO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(MULVO_TSAN)
  add_compile_options(-fsanitize=thread)
  add_link_options(-fsanitize=thread)
endif()
