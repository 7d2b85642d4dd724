# The version header QORSpecUtilitiesVersion.h, made from project(VERSION) into the build tree's
# generated include folder (QOR_GENERATED_INCLUDE_DIR), which the library offers to its users and
# the install puts beside the other headers.
set(QOR_GENERATED_INCLUDE_DIR ${PROJECT_BINARY_DIR}/generated/include)
configure_file(${CMAKE_CURRENT_LIST_DIR}/QORSpecUtilitiesVersion.h.in
               ${QOR_GENERATED_INCLUDE_DIR}/QORSpecUtilitiesVersion.h @ONLY)
