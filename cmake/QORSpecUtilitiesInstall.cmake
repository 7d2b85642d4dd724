# Install rules and the CMake package of the library, with the embedded platform and its model
# files when the library is built for the embedded platform.
#
# Layout under the install prefix:
#   lib/libQORSpecUtilities.so*      the library; for the embedded platform also
#                                    libQOREmbeddedPlatform.so* and libQOREmbeddedModelFiles.so*
#   include/QORSpecUtilities/        the library's headers, the platform contract's headers, the
#                                    generated version header and, for the embedded platform, its
#                                    user headers, side by side: they include each other by bare
#                                    name, as in the source tree
#   lib/cmake/QORSpecUtilities/      QORSpecUtilitiesConfig.cmake, its version file and the
#                                    exported targets (QOR::SpecUtilities; QOR::EmbeddedPlatform and
#                                    QOR::EmbeddedModelFiles for the embedded platform)
#   lib/pkgconfig/QORSpecUtilities.pc  the same for pkg-config
#
# Built for a host's platform (QOR_PLATFORM_PACKAGE), nothing installed names the embedded
# platform: the package finds the host's package again (find_dependency) and the pkg-config file
# names the host's platform library (or requires its pkg-config module, QOR_PLATFORM_PKGCONFIG).
#
# (lib is CMAKE_INSTALL_LIBDIR and include CMAKE_INSTALL_INCLUDEDIR.) The build-tree include
# directories of the targets stay as their own folders declare them; the installed targets use the
# one include folder above instead.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(QOR_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/QORSpecUtilities)
set(QOR_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/QORSpecUtilities)

if(NOT QOR_EMBEDDED_PLATFORM AND QOR_PLATFORM_PACKAGE STREQUAL "")
  message(FATAL_ERROR "The installed package must find the platform ${QOR_PLATFORM_TARGET} again: name its "
                      "package in QOR_PLATFORM_PACKAGE, or configure with -DQOR_INSTALL=OFF")
endif()
set(QOR_PLATFORM_PKGCONFIG "" CACHE STRING
    "pkg-config module of the host's platform for QORSpecUtilities.pc to require (empty: name its library file)")

# Exported as QOR::SpecUtilities (and QOR::EmbeddedPlatform, QOR::EmbeddedModelFiles), the names
# the build tree's aliases give them. The library finds the embedded platform beside itself
# ($ORIGIN), so neither a consumer nor a host launcher needs LD_LIBRARY_PATH; a host's platform is
# found where the library was linked against it. Consumers' executables get the prefix's library
# folder from CMake's imported targets.
set_target_properties(QORSpecUtilities PROPERTIES EXPORT_NAME SpecUtilities INSTALL_RPATH "$ORIGIN")
set(qor_installed_targets QORSpecUtilities)
if(QOR_EMBEDDED_PLATFORM)
  set_target_properties(QOREmbeddedPlatform PROPERTIES EXPORT_NAME EmbeddedPlatform)
  list(APPEND qor_installed_targets QOREmbeddedPlatform)
  # The model files (built when nlohmann-json3-dev is there) beside the platform; qor-model
  # installs itself into bin/ (apps/qor-model).
  if(TARGET QOREmbeddedModelFiles)
    set_target_properties(QOREmbeddedModelFiles PROPERTIES EXPORT_NAME EmbeddedModelFiles INSTALL_RPATH "$ORIGIN")
    list(APPEND qor_installed_targets QOREmbeddedModelFiles)
  endif()
else()
  set_target_properties(QORSpecUtilities PROPERTIES INSTALL_RPATH_USE_LINK_PATH ON)
endif()

install(TARGETS ${qor_installed_targets}
  EXPORT QORSpecUtilitiesTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime NAMELINK_COMPONENT Development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime
  INCLUDES DESTINATION ${QOR_INSTALL_INCLUDEDIR})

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
set(qor_header_dirs QORObjectUtilities/PublicInterfaces QORObjectUtilities/PlatformInterfaces)
if(QOR_EMBEDDED_PLATFORM)
  list(APPEND qor_header_dirs platform/include platform/ObjectModel.m/include)
endif()
foreach(header_dir IN LISTS qor_header_dirs)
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
# static library brings the system libraries the platform links. A host's platform is its library
# file, or its own pkg-config module.
file(RELATIVE_PATH QOR_PC_PREFIX_FROM_PCFILEDIR ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig
     ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" QOR_PC_PREFIX_FROM_PCFILEDIR "${QOR_PC_PREFIX_FROM_PCFILEDIR}")
set(QOR_PC_LIBS "-L\${libdir}")
if(QOR_LIBRARY_TYPE STREQUAL "SHARED")
  string(APPEND QOR_PC_LIBS " -Wl,-rpath,\${libdir}")
endif()
# In link order: the model files use the embedded platform.
string(APPEND QOR_PC_LIBS " -lQORSpecUtilities")
set(QOR_PC_REQUIRES "")
if(QOR_EMBEDDED_PLATFORM)
  set(QOR_PC_DESCRIPTION ", with its embedded reference platform")
  if(TARGET QOREmbeddedModelFiles)
    string(APPEND QOR_PC_DESCRIPTION " and its model files")
    string(APPEND QOR_PC_LIBS " -lQOREmbeddedModelFiles")
  endif()
  string(APPEND QOR_PC_LIBS " -lQOREmbeddedPlatform")
  if(QOR_LIBRARY_TYPE STREQUAL "STATIC")
    foreach(system_library IN LISTS CMAKE_DL_LIBS)
      string(APPEND QOR_PC_LIBS " -l${system_library}")
    endforeach()
  endif()
else()
  set(QOR_PC_DESCRIPTION ", built for the platform ${QOR_PLATFORM_PACKAGE}")
  if(QOR_PLATFORM_PKGCONFIG STREQUAL "")
    # The platform's library file as the build linked it, and its folder as RUNPATH.
    string(APPEND QOR_PC_LIBS " $<TARGET_LINKER_FILE:${QOR_PLATFORM_TARGET}>")
    get_target_property(qor_platform_type ${QOR_PLATFORM_TARGET} TYPE)
    if(qor_platform_type STREQUAL "SHARED_LIBRARY")
      string(APPEND QOR_PC_LIBS " -Wl,-rpath,$<TARGET_LINKER_FILE_DIR:${QOR_PLATFORM_TARGET}>")
    endif()
  else()
    set(QOR_PC_REQUIRES "Requires: ${QOR_PLATFORM_PKGCONFIG}")
  endif()
endif()
# Configured, then generated: a host's platform is named by its target's file.
configure_file(${CMAKE_CURRENT_LIST_DIR}/QORSpecUtilities.pc.in ${PROJECT_BINARY_DIR}/QORSpecUtilities.pc.configured
               @ONLY)
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/QORSpecUtilities.pc INPUT ${PROJECT_BINARY_DIR}/QORSpecUtilities.pc.configured)
install(FILES ${PROJECT_BINARY_DIR}/QORSpecUtilities.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT Development)

install(EXPORT QORSpecUtilitiesTargets
  NAMESPACE QOR::
  FILE QORSpecUtilitiesTargets.cmake
  DESTINATION ${QOR_INSTALL_CMAKEDIR}
  COMPONENT Development)

# The package config finds a host's platform package before it reads the targets that link it.
if(QOR_EMBEDDED_PLATFORM)
  string(CONCAT QOR_CONFIG_PLATFORM_DEPENDENCY
      "# The platform is the embedded reference platform, QOR::EmbeddedPlatform (its model-building\n"
      "# header is QOREmbeddedModel.h), part of this package with its model files QOR::EmbeddedModelFiles.")
else()
  string(CONCAT QOR_CONFIG_PLATFORM_DEPENDENCY "# The platform's own package.\n"
      "include(CMakeFindDependencyMacro)\nfind_dependency(${QOR_PLATFORM_PACKAGE})")
endif()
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
