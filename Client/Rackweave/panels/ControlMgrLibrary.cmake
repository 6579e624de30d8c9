# The control manager: the panels' link from parameters to control messages.
# It needs no display, so builds without the GUI libraries (the thread
# sanitizer's) include this file from the tests to get it.
if(NOT TARGET rkw_panel_control)
  add_library(rkw_panel_control STATIC
    ${CMAKE_CURRENT_LIST_DIR}/ControlMgr.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DirtyFlags.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ControlValue.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ParamEntry.cpp)
  target_include_directories(rkw_panel_control PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(rkw_panel_control PUBLIC rkw_session rkw_parameters rkw_protocol rkw_juce PRIVATE rkw_warnings)
endif()
