# The reference documentation: `cmake --build <dir> --target docs` (tools/build-docs.sh installs
# Doxygen first). Its main page is the README; the services come first, then the embedded
# platform's user headers, then the platform contract (docs/groups.dox.in). Any Doxygen warning,
# an undocumented declaration among them, fails the target.
qor_find_dependency(Doxygen DEBIAN doxygen OPTION QOR_BUILD_DOCS PART "The docs")
if(NOT Doxygen_FOUND)
  return()
endif()

set(QOR_DOCS_OUTPUT_DIR ${PROJECT_BINARY_DIR}/docs)
# Every header of a folder joins a group, so a new header needs no change here.
function(qor_docs_group_files folder group out)
  file(GLOB headers CONFIGURE_DEPENDS ${folder}/*.h)
  set(lines "")
  foreach(header IN LISTS headers)
    get_filename_component(name ${header} NAME)
    string(APPEND lines "/** @file ${name}\n @ingroup ${group} */\n")
  endforeach()
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()
qor_docs_group_files(${PROJECT_SOURCE_DIR}/QORObjectUtilities/PlatformInterfaces contract QOR_DOCS_CONTRACT_FILES)
qor_docs_group_files(${PROJECT_SOURCE_DIR}/platform/include embedded QOR_DOCS_EMBEDDED_FILES)
configure_file(${PROJECT_SOURCE_DIR}/docs/groups.dox.in ${QOR_DOCS_OUTPUT_DIR}/groups.dox @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/docs/Doxyfile.in ${QOR_DOCS_OUTPUT_DIR}/Doxyfile @ONLY)
add_custom_target(docs
  COMMAND ${DOXYGEN_EXECUTABLE} ${QOR_DOCS_OUTPUT_DIR}/Doxyfile
  WORKING_DIRECTORY ${QOR_DOCS_OUTPUT_DIR}
  COMMENT "Building the reference documentation in ${QOR_DOCS_OUTPUT_DIR}/html"
  VERBATIM)
