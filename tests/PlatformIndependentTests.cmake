# Tests of the library that need no platform to run, so they are built for every platform.

# The library depends on the platform contract only.
add_test(NAME layout.library_includes_only_contract
         COMMAND ${PROJECT_SOURCE_DIR}/tools/check-library-includes.sh ${PROJECT_SOURCE_DIR})

# Every symbol the library takes from the platform is listed in the platform contract's document,
# and every one listed is needed. A sanitizer build also takes the sanitizer's runtime (and the C
# runtime's functions through its interceptors, without their symbol versions), so the list is
# held against plain builds only.
if(QOR_SANITIZE STREQUAL "")
  add_test(NAME contract.symbols_listed
           COMMAND ${PROJECT_SOURCE_DIR}/tools/check-contract-symbols.sh $<TARGET_FILE:QORSpecUtilities>
                   ${PROJECT_SOURCE_DIR}/docs/PLATFORM-CONTRACT.md)
  set_tests_properties(contract.symbols_listed PROPERTIES ENVIRONMENT "CXX=${CMAKE_CXX_COMPILER}")
endif()
