# Precompiled headers: the standard library and Qt, once per target rather than
# once per file. Targets of one or two files would spend more on the header
# than they save. gcc only: clang (the fuzz tree, clang-tidy) cannot read gcc's
# precompiled headers and compiles without them.
#
# With ccache, a precompiled header is cached like any object when ccache is
# told to accept them (sloppiness below); -fpch-preprocess lets it hash the
# header's name instead of its binary.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  option(MULVO_PCH "Precompile the common headers" ON)
else()
  set(MULVO_PCH OFF)
endif()
set(MULVO_PCH_MIN_SOURCES 3 CACHE STRING "Targets with fewer C++ files get no precompiled header")
set(MULVO_CCACHE_SLOPPINESS pch_defines,time_macros,include_file_mtime,include_file_ctime)

function(mulvo_targets_in out dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    mulvo_targets_in(more ${sub})
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Gives every target of the project with enough C++ files the precompiled header.
function(mulvo_precompile_all)
  if(NOT MULVO_PCH)
    return()
  endif()
  mulvo_targets_in(targets ${PROJECT_SOURCE_DIR})
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    # A batched target parses the headers once per batch already, and most
    # have one or two batches: the header would cost more than it saves.
    get_target_property(unity ${target} UNITY_BUILD)
    if(unity)
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    list(LENGTH sources count)
    if(count LESS MULVO_PCH_MIN_SOURCES)
      continue()
    endif()
    target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/Precompiled.h)
    get_target_property(libraries ${target} LINK_LIBRARIES)
    if("GTest::gtest" IN_LIST libraries)
      target_precompile_headers(${target} PRIVATE <gtest/gtest.h>)
    endif()
    # An unusable header is an error, never a silent slow build. gcc 12 forgets
    # that the standard library's headers are system headers once they come from
    # a precompiled header, and its middle-end warnings then fire inside their
    # inlined code (std::string's operator+ at -O2); the sanitizer builds check
    # bounds at run time instead.
    target_compile_options(${target} PRIVATE -Winvalid-pch -fpch-preprocess
      -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread -Wno-restrict)
  endforeach()
endfunction()
