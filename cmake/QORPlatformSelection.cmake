# The platform the library is built for.
#
#   QOR_PLATFORM_PACKAGE  a find_package name that provides the platform's target; empty for the
#                         embedded reference platform of this tree
#   QOR_PLATFORM_TARGET   the target that implements the platform contract; QOR::EmbeddedPlatform
#                         for the embedded one
#
# With a host's platform the library links QOR_PLATFORM_TARGET instead, and whatever runs on the
# embedded platform (its library, the model files, qor-model, the tour, the examples, the
# benchmarks, the fuzzers and the tests that need it) is not built. A parent project that defines
# the platform's target itself leaves QOR_PLATFORM_PACKAGE empty and names the target.
set(QOR_PLATFORM_PACKAGE "" CACHE STRING
    "find_package name of the platform the library links (empty: the embedded platform)")
set(QOR_PLATFORM_TARGET "QOR::EmbeddedPlatform" CACHE STRING
    "The target that implements the platform contract (QOR::EmbeddedPlatform: the embedded platform)")

if(QOR_PLATFORM_TARGET STREQUAL "" OR QOR_PLATFORM_TARGET STREQUAL "QOR::EmbeddedPlatform")
  if(NOT QOR_PLATFORM_PACKAGE STREQUAL "")
    message(FATAL_ERROR "QOR_PLATFORM_PACKAGE=${QOR_PLATFORM_PACKAGE} needs QOR_PLATFORM_TARGET: the target "
                        "of that package that implements the platform contract")
  endif()
  set(QOR_PLATFORM_TARGET "QOR::EmbeddedPlatform")
  set(QOR_EMBEDDED_PLATFORM ON)
  return()
endif()

set(QOR_EMBEDDED_PLATFORM OFF)
if(NOT QOR_PLATFORM_PACKAGE STREQUAL "")
  find_package(${QOR_PLATFORM_PACKAGE} REQUIRED)
endif()
if(NOT TARGET ${QOR_PLATFORM_TARGET})
  if(QOR_PLATFORM_PACKAGE STREQUAL "")
    message(FATAL_ERROR "QOR_PLATFORM_TARGET=${QOR_PLATFORM_TARGET} is not a target: define it before adding "
                        "this project, or name its package in QOR_PLATFORM_PACKAGE")
  endif()
  message(FATAL_ERROR "The package ${QOR_PLATFORM_PACKAGE} defines no target ${QOR_PLATFORM_TARGET}")
endif()
# What runs on the embedded platform only is off, whatever the options say.
foreach(embedded_only QOR_BUILD_EXAMPLES QOR_BUILD_MODEL_FILES QOR_BUILD_BENCHMARKS QOR_BUILD_FUZZERS)
  set(${embedded_only} OFF)
endforeach()
set(qor_platform_named ${QOR_PLATFORM_TARGET})
if(NOT QOR_PLATFORM_PACKAGE STREQUAL "")
  string(APPEND qor_platform_named " (package ${QOR_PLATFORM_PACKAGE})")
endif()
message(STATUS "QORSpecUtilities for the platform ${qor_platform_named}: the embedded platform, the model files, "
               "qor-model, the tour, the examples, the benchmarks, the fuzzers and the tests that need the "
               "embedded platform are not built")
