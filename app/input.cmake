# The global shortcut and the synthesised paste of the application shell, over
# the X11 platform layer. Included once by the build; its paths are its own.
add_library(mulvo_app_input STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Hotkey.cpp ${CMAKE_CURRENT_LIST_DIR}/Hotkey.h
  ${CMAKE_CURRENT_LIST_DIR}/Paster.cpp ${CMAKE_CURRENT_LIST_DIR}/Paster.h)
target_include_directories(mulvo_app_input PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(mulvo_app_input PUBLIC mulvo_watch_core mulvo_platform_x11 mulvo_platform_qt)
