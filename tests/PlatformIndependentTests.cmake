# Tests of the library that need no platform to run, so they are built for every platform.

# The library depends on the platform contract only.
add_test(NAME layout.library_includes_only_contract
         COMMAND ${PROJECT_SOURCE_DIR}/tools/check-library-includes.sh ${PROJECT_SOURCE_DIR})
