# The SCHEDULE tab with its filters and the overlay dialogs it asks with.
# Nothing here needs the panel library, so builds without the GUI libraries
# (the thread sanitizer's) include this file from the tests to get it.
if(NOT TARGET rkw_schedule)
  get_filename_component(rkw_editor_dir "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)
  add_library(rkw_overlay_dialog STATIC ${rkw_editor_dir}/dialogs/OverlayDialog.cpp)
  target_include_directories(rkw_overlay_dialog PUBLIC ${rkw_editor_dir}/dialogs)
  target_link_libraries(rkw_overlay_dialog PUBLIC rkw_juce PRIVATE rkw_warnings)

  file(GLOB rkw_schedule_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/*.cpp")
  add_library(rkw_schedule STATIC ${rkw_schedule_sources})
  target_include_directories(rkw_schedule PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(rkw_schedule PUBLIC rkw_overlay_dialog rkw_session rkw_juce PRIVATE rkw_warnings)
endif()
