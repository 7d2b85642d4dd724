# Install rules and the CMake package of the library and the embedded platform.
#
# Layout under the install prefix:
#   lib/libQORSpecUtilities.so*, lib/libQOREmbeddedPlatform.so*   the two shared libraries
#   include/QORSpecUtilities/        the library's headers, the platform contract's headers, the
#                                    embedded platform's user headers and the generated version
#                                    header, side by side: they include each other by bare name,
#                                    as in the source tree
#   lib/cmake/QORSpecUtilities/      QORSpecUtilitiesConfig.cmake, its version file and the
#                                    exported targets QOR::SpecUtilities and QOR::EmbeddedPlatform
#   lib/pkgconfig/QORSpecUtilities.pc  the same for pkg-config
#
# (lib is CMAKE_INSTALL_LIBDIR and include CMAKE_INSTALL_INCLUDEDIR.) The build-tree include
# directories of the targets stay as their own folders declare them; the installed targets use the
# one include folder above instead.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(QOR_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/QORSpecUtilities)
set(QOR_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/QORSpecUtilities)

# Exported as QOR::SpecUtilities and QOR::EmbeddedPlatform, the names the build tree's aliases
# give them. The library finds the platform beside itself ($ORIGIN), so neither a consumer nor a
# host launcher needs LD_LIBRARY_PATH; consumers' executables get the prefix's library folder
# from CMake's imported targets.
set_target_properties(QORSpecUtilities PROPERTIES EXPORT_NAME SpecUtilities INSTALL_RPATH "$ORIGIN")
set_target_properties(QOREmbeddedPlatform PROPERTIES EXPORT_NAME EmbeddedPlatform)

install(TARGETS QORSpecUtilities QOREmbeddedPlatform
  EXPORT QORSpecUtilitiesTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime NAMELINK_COMPONENT Development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime
  INCLUDES DESTINATION ${QOR_INSTALL_INCLUDEDIR})

# The model files (built when nlohmann-json3-dev is there) beside the platform, exported as
# QOR::EmbeddedModelFiles; qor-model installs itself into bin/ (apps/qor-model).
if(TARGET QOREmbeddedModelFiles)
  set_target_properties(QOREmbeddedModelFiles PROPERTIES EXPORT_NAME EmbeddedModelFiles INSTALL_RPATH "$ORIGIN")
  install(TARGETS QOREmbeddedModelFiles
    EXPORT QORSpecUtilitiesTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime NAMELINK_COMPONENT Development
    INCLUDES DESTINATION ${QOR_INSTALL_INCLUDEDIR})
endif()

# The golden-model matcher (built when GoogleTest is there) in an export set of its own, so that
# the package needs GoogleTest only for users of QOR::EmbeddedTesting.
if(TARGET QOREmbeddedTesting)
  set_target_properties(QOREmbeddedTesting PROPERTIES EXPORT_NAME EmbeddedTesting INSTALL_RPATH "$ORIGIN")
  install(TARGETS QOREmbeddedTesting
    EXPORT QORSpecUtilitiesTestingTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development NAMELINK_COMPONENT Development
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
    INCLUDES DESTINATION ${QOR_INSTALL_INCLUDEDIR})
  install(EXPORT QORSpecUtilitiesTestingTargets
    NAMESPACE QOR::
    FILE QORSpecUtilitiesTestingTargets.cmake
    DESTINATION ${QOR_INSTALL_CMAKEDIR}
    COMPONENT Development)
endif()

# The headers are picked up when installing, so a header added later needs no change here.
foreach(header_dir
    QORObjectUtilities/PublicInterfaces
    QORObjectUtilities/PlatformInterfaces
    platform/include
    platform/ObjectModel.m/include)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${header_dir}/
    DESTINATION ${QOR_INSTALL_INCLUDEDIR}
    COMPONENT Development
    FILES_MATCHING PATTERN "*.h")
endforeach()
install(FILES ${QOR_GENERATED_INCLUDE_DIR}/QORSpecUtilitiesVersion.h
  DESTINATION ${QOR_INSTALL_INCLUDEDIR}
  COMPONENT Development)

# The pkg-config file. Its prefix is relative to its own folder, so the prefix can move. Shared
# libraries get the library folder as RUNPATH, so the consumer runs without LD_LIBRARY_PATH; a
# static library brings the system libraries the platform links.
file(RELATIVE_PATH QOR_PC_PREFIX_FROM_PCFILEDIR ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig
     ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" QOR_PC_PREFIX_FROM_PCFILEDIR "${QOR_PC_PREFIX_FROM_PCFILEDIR}")
set(QOR_PC_LIBS "-L\${libdir}")
if(QOR_LIBRARY_TYPE STREQUAL "SHARED")
  string(APPEND QOR_PC_LIBS " -Wl,-rpath,\${libdir} -lQORSpecUtilities -lQOREmbeddedPlatform")
else()
  string(APPEND QOR_PC_LIBS " -lQORSpecUtilities -lQOREmbeddedPlatform")
  foreach(system_library IN LISTS CMAKE_DL_LIBS)
    string(APPEND QOR_PC_LIBS " -l${system_library}")
  endforeach()
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/QORSpecUtilities.pc.in ${PROJECT_BINARY_DIR}/QORSpecUtilities.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/QORSpecUtilities.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT Development)

install(EXPORT QORSpecUtilitiesTargets
  NAMESPACE QOR::
  FILE QORSpecUtilitiesTargets.cmake
  DESTINATION ${QOR_INSTALL_CMAKEDIR}
  COMPONENT Development)

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/QORSpecUtilitiesConfig.cmake.in
  ${PROJECT_BINARY_DIR}/QORSpecUtilitiesConfig.cmake
  INSTALL_DESTINATION ${QOR_INSTALL_CMAKEDIR})
# Before 1.0 a minor release may change the interface, so only the same minor version matches.
if(PROJECT_VERSION_MAJOR EQUAL 0)
  set(QOR_VERSION_COMPATIBILITY SameMinorVersion)
else()
  set(QOR_VERSION_COMPATIBILITY SameMajorVersion)
endif()
write_basic_package_version_file(${PROJECT_BINARY_DIR}/QORSpecUtilitiesConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY ${QOR_VERSION_COMPATIBILITY})
install(FILES
    ${PROJECT_BINARY_DIR}/QORSpecUtilitiesConfig.cmake
    ${PROJECT_BINARY_DIR}/QORSpecUtilitiesConfigVersion.cmake
  DESTINATION ${QOR_INSTALL_CMAKEDIR}
  COMPONENT Development)
