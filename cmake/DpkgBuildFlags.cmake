# SPDX-License-Identifier: GPL-3.0-or-later
# VELKAMORIN_DPKG_BUILDFLAGS: compile and link with Debian's build flags, as a Debian package
# build does (dpkg-buildflags, with every hardening feature unless DEB_BUILD_MAINT_OPTIONS says
# otherwise: fortify, stack protector, PIE, relro and bindnow). CMake ignores CPPFLAGS, so the
# preprocessor flags are added to the compile options too. The options come after the build
# type's flags, so Debian's optimisation level is the one that holds.
option(VELKAMORIN_DPKG_BUILDFLAGS "Compile and link with Debian's dpkg-buildflags" OFF)
if(NOT VELKAMORIN_DPKG_BUILDFLAGS)
  return()
endif()

find_program(DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
if(NOT DEFINED ENV{DEB_BUILD_MAINT_OPTIONS})
  set(ENV{DEB_BUILD_MAINT_OPTIONS} "hardening=+all")
endif()
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
  # dpkg-buildflags maps the current folder to "." in the debug information.
  execute_process(COMMAND "${DPKG_BUILDFLAGS}" --get ${kind} WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
                  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(dpkg_${kind} UNIX_COMMAND "${flags}")
endforeach()
message(STATUS "dpkg-buildflags: ${dpkg_CPPFLAGS} ${dpkg_CXXFLAGS}; ${dpkg_LDFLAGS}")
add_compile_options(${dpkg_CPPFLAGS} ${dpkg_CXXFLAGS})
add_link_options(${dpkg_LDFLAGS})
