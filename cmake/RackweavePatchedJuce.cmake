# Patched copies of installed JUCE modules, for fixes the installed JUCE
# lacks. At configure time each module named by a patch in cmake/patches
# (<module>-<what>.patch) is copied from the installed JUCE into the build tree
# and patched there; a patch that no longer applies exactly stops the
# configuration. A patch is made for one JUCE version, which its header names
# in a line "JUCE-Version: <version>"; with another JUCE installed it is left
# out with a warning, and a module none of whose patches is for the installed
# JUCE compiles from the installed module, as an unpatched one does. Every
# target that compiles a patched module's sources (the shared module build,
# the hosting build) compiles the copy's; a target given the copies' headers
# as well (rkw_use_patched_juce) also reads the patched headers in place of
# the installed ones. The fixes change no class layout, so objects built
# against either link together.

set(RKW_PATCHED_JUCE_DIR "${CMAKE_BINARY_DIR}/juce-patched")

find_program(RKW_PATCH_PROGRAM patch REQUIRED)
file(GLOB rkw_juce_patches "${CMAKE_SOURCE_DIR}/cmake/patches/*.patch")
list(SORT rkw_juce_patches)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${rkw_juce_patches})

set(rkw_patched_modules)
foreach(patch_file IN LISTS rkw_juce_patches)
  get_filename_component(patch_name "${patch_file}" NAME)
  string(REGEX MATCH "^juce_[a-z0-9_]+-" module "${patch_name}")
  string(REGEX REPLACE "-$" "" module "${module}")
  if(module STREQUAL "" OR NOT IS_DIRECTORY "${JUCE_MODULES_DIR}/${module}")
    message(FATAL_ERROR "${patch_file}: names no module of the installed JUCE (${JUCE_MODULES_DIR})")
  endif()
  file(STRINGS "${patch_file}" made_for REGEX "^JUCE-Version:" LIMIT_COUNT 1)
  string(REGEX REPLACE "^JUCE-Version:[ \t]*" "" made_for "${made_for}")
  string(STRIP "${made_for}" made_for)
  if(NOT made_for MATCHES "^[0-9]+(\\.[0-9]+)*$")
    message(FATAL_ERROR "${patch_file}: names no JUCE version it was made for (a header line \"JUCE-Version: <version>\")")
  endif()
  if(NOT made_for VERSION_EQUAL JUCE_VERSION)
    message(WARNING "${patch_name} is made for JUCE ${made_for}, not for the installed ${JUCE_VERSION}: "
                    "not applied, so ${module} goes without its fix")
    continue()
  endif()
  list(APPEND rkw_patched_modules ${module})
  list(APPEND rkw_patches_of_${module} "${patch_file}")
endforeach()
list(REMOVE_DUPLICATES rkw_patched_modules)

# A copy made for an earlier JUCE would still be found ahead of the installed
# module; only the modules patched now keep theirs.
file(GLOB rkw_patched_copies LIST_DIRECTORIES true "${RKW_PATCHED_JUCE_DIR}/juce_*")
foreach(copy IN LISTS rkw_patched_copies)
  get_filename_component(module "${copy}" NAME)
  if(IS_DIRECTORY "${copy}" AND NOT module IN_LIST rkw_patched_modules)
    file(REMOVE_RECURSE "${copy}" "${copy}.stamp")
    message(STATUS "Removed the patched copy of JUCE module ${module}: no patch of it is applied")
  endif()
endforeach()

foreach(module IN LISTS rkw_patched_modules)
  # Copied and patched again only when the installed module or a patch
  # changes, so that a re-configuration rebuilds nothing.
  set(key "${JUCE_MODULES_DIR}/${module} ${JUCE_VERSION}")
  foreach(patch_file IN LISTS rkw_patches_of_${module})
    file(SHA256 "${patch_file}" digest)
    string(APPEND key " ${digest}")
  endforeach()
  file(GLOB_RECURSE module_files LIST_DIRECTORIES false "${JUCE_MODULES_DIR}/${module}/*")
  list(SORT module_files)
  foreach(source IN LISTS module_files)
    file(TIMESTAMP "${source}" stamp "%s" UTC)
    string(APPEND key " ${stamp}")
  endforeach()
  string(SHA256 key "${key}")

  set(copy "${RKW_PATCHED_JUCE_DIR}/${module}")
  set(stamp_file "${RKW_PATCHED_JUCE_DIR}/${module}.stamp")
  set(previous "")
  if(EXISTS "${stamp_file}")
    file(READ "${stamp_file}" previous)
  endif()
  if(NOT previous STREQUAL key OR NOT IS_DIRECTORY "${copy}")
    file(REMOVE_RECURSE "${copy}" "${stamp_file}")
    file(COPY "${JUCE_MODULES_DIR}/${module}" DESTINATION "${RKW_PATCHED_JUCE_DIR}")
    foreach(patch_file IN LISTS rkw_patches_of_${module})
      execute_process(
        COMMAND "${RKW_PATCH_PROGRAM}" -p1 --forward --batch --fuzz=0 --no-backup-if-mismatch -r - -d "${copy}" -i "${patch_file}"
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
      if(NOT result EQUAL 0)
        file(REMOVE_RECURSE "${copy}")
        message(FATAL_ERROR "${patch_file} does not apply to ${JUCE_MODULES_DIR}/${module}:\n${output}")
      endif()
    endforeach()
    file(WRITE "${stamp_file}" "${key}")
    message(STATUS "Patched JUCE module ${module} in ${copy}")
  endif()
endforeach()

# The module targets compile the copies' sources: a module's source includes
# its parts by relative paths, so a path to the copy's headers alone would
# still compile the installed parts.
foreach(module IN LISTS rkw_patched_modules)
  get_target_property(sources ${module} INTERFACE_SOURCES)
  set(patched_sources)
  foreach(source IN LISTS sources)
    string(FIND "${source}" "${JUCE_MODULES_DIR}/${module}/" at)
    if(at EQUAL 0)
      string(REPLACE "${JUCE_MODULES_DIR}/${module}/" "${RKW_PATCHED_JUCE_DIR}/${module}/" source "${source}")
    endif()
    list(APPEND patched_sources "${source}")
  endforeach()
  set_property(TARGET ${module} PROPERTY INTERFACE_SOURCES "${patched_sources}")
endforeach()

# rkw_use_patched_juce(target...): the targets find the patched modules ahead
# of the installed ones.
function(rkw_use_patched_juce)
  foreach(target IN LISTS ARGN)
    target_include_directories(${target} BEFORE PRIVATE "${RKW_PATCHED_JUCE_DIR}")
  endforeach()
endfunction()

# rkw_use_installed_juce(target): the target compiles the installed modules'
# sources in place of the patched copies, as a build of someone else's would.
# The copies are left out only in the target's own folder.
function(rkw_use_installed_juce target)
  foreach(module IN LISTS rkw_patched_modules)
    get_target_property(sources ${module} INTERFACE_SOURCES)
    foreach(source IN LISTS sources)
      string(FIND "${source}" "${RKW_PATCHED_JUCE_DIR}/${module}/" at)
      if(at EQUAL 0)
        string(REPLACE "${RKW_PATCHED_JUCE_DIR}/${module}/" "${JUCE_MODULES_DIR}/${module}/" installed "${source}")
        set_source_files_properties("${source}" TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
        target_sources(${target} PRIVATE "${installed}")
      endif()
    endforeach()
  endforeach()
endfunction()
