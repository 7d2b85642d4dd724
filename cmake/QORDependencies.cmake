# Finding the optional and test dependencies so that a missing one is said in words a person can
# act on: one line naming the Debian package to install and the option that turns the part off,
# instead of CMake's generic "Could not find a package configuration file".

# qor_find_dependency(<Package> DEBIAN <debian packages> OPTION <option> PART <what needs it>
#                     [VERSION <version>] [COMPONENTS ...] [REQUIRED])
# Looks for <Package> quietly and sets <Package>_FOUND. When it is missing, prints one line; with
# REQUIRED that line is an error (the configure step fails once every dependency has been looked
# for, so all missing packages are listed together), otherwise a status line (the part is skipped).
function(qor_find_dependency package)
  cmake_parse_arguments(PARSE_ARGV 1 arg "REQUIRED" "VERSION;OPTION;PART" "DEBIAN;COMPONENTS")
  set(find_args ${package} ${arg_VERSION} QUIET)
  if(arg_COMPONENTS)
    list(APPEND find_args COMPONENTS ${arg_COMPONENTS})
  endif()
  find_package(${find_args})
  if(${package}_FOUND)
    set(${package}_FOUND TRUE PARENT_SCOPE)
    return()
  endif()
  set(${package}_FOUND FALSE PARENT_SCOPE)
  list(JOIN arg_DEBIAN " " debian)
  if(arg_REQUIRED)
    message(SEND_ERROR "${arg_PART} need ${package}: apt-get install -y ${debian}, or configure with "
                       "-D${arg_OPTION}=OFF")
  else()
    message(STATUS "${arg_PART} skipped: ${package} not found (apt-get install -y ${debian} to build them, or "
                   "configure with -D${arg_OPTION}=OFF)")
  endif()
endfunction()
