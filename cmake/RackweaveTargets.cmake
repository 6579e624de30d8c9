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

# rkw_add_library(name SOURCES ... LINKS ...): one static library per subsystem.
function(rkw_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LINKS} PRIVATE rkw_warnings)
endfunction()

# rkw_add_test(name SOURCES ... LINKS ... [GUI] [LABELS ...]): one GoogleTest
# program; each test case becomes one ctest test.
function(rkw_add_test name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;LINKS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} rkw_test_support GTest::gtest rkw_warnings)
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
endfunction()

# Called once at the end of the top-level project: umbrella targets over the
# test programs, for the sanitizer builds.
function(rkw_add_test_umbrellas)
  get_property(all GLOBAL PROPERTY RKW_TEST_TARGETS)
  get_property(tsan GLOBAL PROPERTY RKW_TSAN_TEST_TARGETS)
  add_custom_target(rkw_all_tests)
  add_custom_target(rkw_tsan_tests)
  if(all)
    add_dependencies(rkw_all_tests ${all})
  endif()
  if(tsan)
    add_dependencies(rkw_tsan_tests ${tsan})
  endif()
endfunction()
