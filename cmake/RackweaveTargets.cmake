# Shared compile settings and the one JUCE module build that every library,
# test and tool of a configuration links against.

if(RACKWEAVE_FUZZ)
  # Coverage for the fuzzers in every library; the harnesses add the driver.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
elseif(RACKWEAVE_SANITIZE)
  # GCC's flow analysis under the sanitizers warns falsely inside libstdc++.
  add_compile_options(-fsanitize=${RACKWEAVE_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=undefined
                      -Wno-maybe-uninitialized)
  add_link_options(-fsanitize=${RACKWEAVE_SANITIZE})
endif()

if(RACKWEAVE_FUZZ OR RACKWEAVE_SANITIZE)
  # The sanitizer builds compile at -O1: about a third less compile time than
  # JUCE's -O3, which matters most for JUCE's own modules, and the reports keep
  # readable stacks.
  set_property(TARGET juce_recommended_config_flags PROPERTY INTERFACE_COMPILE_OPTIONS "")
  foreach(lang C CXX)
    string(REGEX REPLACE "-O[0-9s]" "-O1" CMAKE_${lang}_FLAGS_RELEASE "${CMAKE_${lang}_FLAGS_RELEASE}")
  endforeach()
endif()

# In the optimised build the test programs' own files compile at -O1: the
# code they test is the product's, built at JUCE's -O3 in our libraries, and a
# test file's many small bodies cost far more to optimise than they gain.
if(NOT (RACKWEAVE_FUZZ OR RACKWEAVE_SANITIZE))
  set_property(TARGET juce_recommended_config_flags PROPERTY INTERFACE_COMPILE_OPTIONS
    "$<$<CONFIG:Debug>:-g;-O0>"
    "$<$<CONFIG:Release>:$<IF:$<BOOL:$<TARGET_PROPERTY:RKW_TEST_PROGRAM>>,-O1,-O3>>")
endif()

# The gold linker links our hundred-odd programs against the static JUCE
# library in a third of the time of the default one.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=gold" RACKWEAVE_HAVE_GOLD)
if(RACKWEAVE_HAVE_GOLD)
  add_link_options(-fuse-ld=gold)
endif()

# Everything compiles with hidden visibility, JUCE's modules included: a
# plug-in library then exports only the entry points its format's version
# script names, and the code in it calls its own copy of JUCE and uses its own
# statics, never those of another JUCE-based library in the host's process.
# A program exports none of its JUCE either, whichever linker links it. What
# the system's headers declare keeps its default visibility, so a test's own
# malloc or operator new still serves the libraries it loads.
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

# Every file compiles threaded: -pthread defines _REENTRANT, which the system
# headers look at, so that one precompiled header suits every file.
add_compile_options(-pthread)

# Warnings for our own code.
add_library(rkw_warnings INTERFACE)
target_compile_options(rkw_warnings INTERFACE -Wall -Wextra)

# The JUCE configuration shared by the module build and the plug-in targets, so
# that every object sees the same class layouts.
set(RACKWEAVE_JUCE_DEFINITIONS
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_REPORT_APP_USAGE=0
  JUCE_WEB_BROWSER=0
  JUCE_USE_CURL=1
  JUCE_INCLUDE_PNGLIB_CODE=0
  JUCE_INCLUDE_JPEGLIB_CODE=0
  JUCE_INCLUDE_ZLIB_CODE=0
  JUCE_INCLUDE_FLAC_CODE=0
  JUCE_INCLUDE_OGGVORBIS_CODE=0
  JUCE_USE_FLAC=0
  JUCE_USE_OGGVORBIS=0
  JUCE_USE_MP3AUDIOFORMAT=0
  JUCE_JACK=1
  JUCE_ALSA=1
  JUCE_VST3_CAN_REPLACE_VST2=0
  JUCE_STRICT_REFCOUNTEDPOINTER=1
  JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

set(RACKWEAVE_JUCE_MODULES
  juce::juce_audio_utils juce::juce_audio_processors juce::juce_audio_formats
  juce::juce_audio_devices juce::juce_audio_basics juce::juce_gui_extra
  juce::juce_gui_basics juce::juce_graphics juce::juce_events
  juce::juce_data_structures juce::juce_core)

# The installed modules that need a fix are compiled from patched copies.
include(RackweavePatchedJuce)

# rkw_juce: JUCE's module sources compiled once into a static library; its
# include paths and definitions travel to whoever links it.
add_library(rkw_juce STATIC)
target_link_libraries(rkw_juce
  PRIVATE ${RACKWEAVE_JUCE_MODULES}
  PUBLIC juce::juce_recommended_config_flags
         PkgConfig::JUCE_SYSTEM_LIBS Threads::Threads ${CMAKE_DL_LIBS})
target_compile_definitions(rkw_juce
  PUBLIC ${RACKWEAVE_JUCE_DEFINITIONS} JUCE_MODAL_LOOPS_PERMITTED=0
  INTERFACE $<TARGET_PROPERTY:rkw_juce,COMPILE_DEFINITIONS>)
target_include_directories(rkw_juce
  INTERFACE $<TARGET_PROPERTY:rkw_juce,INCLUDE_DIRECTORIES>)
set_target_properties(rkw_juce PROPERTIES POSITION_INDEPENDENT_CODE ON)
# JUCE's own sources are not ours to warn about.
target_compile_options(rkw_juce PRIVATE -w)
if(RACKWEAVE_FUZZ)
  # The fuzzers are guided by our code's coverage alone: traced comparisons
  # inside JUCE's string and XML code cost the host-state harness half its
  # time and lead nowhere of ours. The sanitizers stay on.
  target_compile_options(rkw_juce PRIVATE -fno-sanitize=fuzzer-no-link)
  # No harness opens a window, so JUCE's GUI modules run nothing a sanitizer
  # could check there; uninstrumented, the longest compile of the build takes
  # a third of its time.
  set_source_files_properties(
    "${JUCE_MODULES_DIR}/juce_gui_basics/juce_gui_basics.cpp" "${JUCE_MODULES_DIR}/juce_gui_extra/juce_gui_extra.cpp"
    PROPERTIES COMPILE_OPTIONS "-fno-sanitize=address,undefined")
endif()

# rkw_add_library(name SOURCES ... LINKS ...): one static library per subsystem.
function(rkw_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LINKS} PRIVATE rkw_warnings)
endfunction()

# rkw_add_test(name SOURCES ... LINKS ... [GUI [OWN_SCREEN]] [LABELS ...]): one
# GoogleTest program; each test case becomes one ctest test. OWN_SCREEN: each
# runs on an X screen of its own rather than the display the GUI tests share.
function(rkw_add_test name)
  cmake_parse_arguments(ARG "GUI;OWN_SCREEN" "" "SOURCES;LINKS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} rkw_test_support GTest::gtest rkw_warnings)
  set_target_properties(${name} PROPERTIES RKW_TEST_PROGRAM ON)
  if(ARG_OWN_SCREEN)
    # The test discovery runs each test through the program's emulator.
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
      "bash;${PROJECT_SOURCE_DIR}/Tests/support/on-own-screen.sh")
  endif()
  set(labels ${ARG_LABELS})
  if(ARG_GUI)
    list(APPEND labels gui)
  endif()
  include(GoogleTest)
  # Several labels must reach the discovery script as one value: its
  # semicolons pass CMake's quoting here, the build tool's shell command and
  # three list expansions inside GoogleTestAddTests.cmake, each of which
  # halves the backslashes in front of them (checked with ctest -N -L).
  string(REPLACE ";" "\\\\\\\\\\\\\\\\;" escaped_labels "${labels}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${escaped_labels}")
  # Sanitizer configurations build only the test programs they run.
  set_property(GLOBAL APPEND PROPERTY RKW_TEST_TARGETS ${name})
  if("tsan" IN_LIST labels)
    set_property(GLOBAL APPEND PROPERTY RKW_TSAN_TEST_TARGETS ${name})
  endif()
  # A program whose every test the sanitizer stages leave out is not built there.
  if("timing" IN_LIST labels OR "notsan" IN_LIST labels)
    set_property(GLOBAL APPEND PROPERTY RKW_UNSANITIZED_TEST_TARGETS ${name})
  endif()
endfunction()

# Called once at the end of the top-level project: umbrella targets over the
# test programs, for the sanitizer builds.
function(rkw_add_test_umbrellas)
  get_property(all GLOBAL PROPERTY RKW_TEST_TARGETS)
  get_property(tsan GLOBAL PROPERTY RKW_TSAN_TEST_TARGETS)
  get_property(unsanitized GLOBAL PROPERTY RKW_UNSANITIZED_TEST_TARGETS)
  add_custom_target(rkw_all_tests)
  add_custom_target(rkw_sanitizer_tests)
  add_custom_target(rkw_tsan_tests)
  if(all)
    add_dependencies(rkw_all_tests ${all})
    set(sanitized ${all})
    if(unsanitized)
      list(REMOVE_ITEM sanitized ${unsanitized})
    endif()
    add_dependencies(rkw_sanitizer_tests ${sanitized})
  endif()
  if(tsan)
    add_dependencies(rkw_tsan_tests ${tsan})
  endif()
endfunction()

# JUCE's module headers take most of each of our files' compile time, and
# half of our files also read the session's Boost headers and the generated
# protocol messages; with GCC every target of ours that links rkw_juce reads
# them all from one precompiled header: one for libraries, one for programs
# (whose position-independent code differs) and one for test programs, which
# add GoogleTest. A header is used only where the macros it saw are defined
# alike, so every target that reuses one gets the definitions it was built
# with, and -Winvalid-pch says in the build log when one is passed over. A
# target whose definitions differ where JUCE looks (a test with modal loops)
# has GCC ignore the header and read the headers as before. The plug-in
# targets compile patched modules and stay out.
option(RACKWEAVE_PRECOMPILED_HEADERS "Precompile JUCE's headers for our targets (GCC)" ON)

function(rkw_collect_targets dir out)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    rkw_collect_targets("${sub}" more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Whether target links rkw_juce, directly or through a library of ours.
function(rkw_links_juce target out)
  set(pending ${target})
  set(seen)
  while(pending)
    list(POP_FRONT pending t)
    if(t IN_LIST seen OR NOT TARGET ${t})
      continue()
    endif()
    list(APPEND seen ${t})
    if(t STREQUAL "rkw_juce")
      set(${out} ON PARENT_SCOPE)
      return()
    endif()
    get_target_property(type ${t} TYPE)
    set(links)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${t} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(iface ${t} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND links ${iface})
    endif()
    foreach(l IN LISTS links)
      if(NOT l MATCHES "^\\$<" AND TARGET ${l})
        get_target_property(imported ${l} IMPORTED)
        if(NOT imported)
          list(APPEND pending ${l})
        endif()
      endif()
    endforeach()
  endwhile()
  set(${out} OFF PARENT_SCOPE)
endfunction()

function(rkw_precompile_juce_headers)
  if(NOT RACKWEAVE_PRECOMPILED_HEADERS OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR RACKWEAVE_FUZZ)
    return()
  endif()
  set(headers <juce_audio_utils/juce_audio_utils.h> <juce_gui_extra/juce_gui_extra.h>
              <algorithm> <atomic> <functional> <map> <memory> <mutex> <string> <thread> <vector>
              <boost/asio/executor_work_guard.hpp> <boost/asio/io_context.hpp> <boost/asio/post.hpp>
              <boost/asio/posix/stream_descriptor.hpp> <boost/lockfree/queue.hpp> <boost/lockfree/spsc_queue.hpp>
              <ClientAudioIntf.pb.h>)
  set(dummy "${CMAKE_BINARY_DIR}/rkw_pch_host.cpp")
  file(CONFIGURE OUTPUT "${dummy}" CONTENT "int main() { return 0; }\n")
  add_library(rkw_pch_library STATIC "${dummy}")
  add_executable(rkw_pch_program "${dummy}")
  add_executable(rkw_pch_test "${dummy}")
  set_target_properties(rkw_pch_program rkw_pch_test PROPERTIES EXCLUDE_FROM_ALL ON)
  set_target_properties(rkw_pch_test PROPERTIES RKW_TEST_PROGRAM ON)
  # What the shared headers' macros depend on, given alike to every target
  # that reads them.
  add_library(rkw_pch_definitions INTERFACE)
  target_compile_definitions(rkw_pch_definitions INTERFACE
    $<TARGET_PROPERTY:Boost::system,INTERFACE_COMPILE_DEFINITIONS>
    $<TARGET_PROPERTY:Boost::headers,INTERFACE_COMPILE_DEFINITIONS>)
  add_library(rkw_pch_test_definitions INTERFACE)
  target_compile_definitions(rkw_pch_test_definitions INTERFACE
    $<TARGET_PROPERTY:GTest::gtest,INTERFACE_COMPILE_DEFINITIONS>)
  foreach(host rkw_pch_library rkw_pch_program rkw_pch_test)
    # The protocol's generated header must exist before the header is built.
    target_link_libraries(${host} PRIVATE rkw_juce rkw_pch_definitions rkw_protocol_generated Boost::boost)
  endforeach()
  target_link_libraries(rkw_pch_test PRIVATE rkw_pch_test_definitions GTest::gtest)
  target_precompile_headers(rkw_pch_library PRIVATE ${headers})
  target_precompile_headers(rkw_pch_program PRIVATE ${headers})
  target_precompile_headers(rkw_pch_test PRIVATE ${headers} <gtest/gtest.h>)

  rkw_collect_targets("${CMAKE_SOURCE_DIR}" targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(source_dir ${target} SOURCE_DIR)
    if(target MATCHES "^rkw_pch_" OR target STREQUAL "rkw_juce"
       OR source_dir MATCHES "/Client/Rackweave/Builds$" OR source_dir MATCHES "/Tests/Host$")
      continue()
    endif()
    if(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "OBJECT_LIBRARY")
      set(host rkw_pch_library)
    elseif(type STREQUAL "EXECUTABLE")
      get_target_property(test_program ${target} RKW_TEST_PROGRAM)
      if(test_program)
        set(host rkw_pch_test)
      else()
        set(host rkw_pch_program)
      endif()
    else()
      continue()
    endif()
    rkw_links_juce(${target} uses_juce)
    if(uses_juce)
      target_precompile_headers(${target} REUSE_FROM ${host})
      target_link_libraries(${target} PRIVATE rkw_pch_definitions)
      if(host STREQUAL "rkw_pch_test")
        target_link_libraries(${target} PRIVATE rkw_pch_test_definitions)
      endif()
      target_compile_options(${target} PRIVATE -Winvalid-pch)
    endif()
  endforeach()
endfunction()
