# SPDX-License-Identifier: GPL-3.0-or-later
# Every *_test.cpp in the calling folder becomes one test binary and one CTest,
# named after the file. MAIN gtest uses GoogleTest's main; MAIN qt starts a
# QApplication first (offscreen platform) for tests that build widgets.
# Files named *_window_test.cpp always get the Qt main and the whole window
# (vantrel_form) with its test fixture; QT_MAIN names other tests that get the
# Qt main (drawing with Qt's painter, reading pictures with its plugins).
function(vantrel_autotests)
  cmake_parse_arguments(ARG "" "MAIN" "LIBS;QT_MAIN" ${ARGN})
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(source IN LISTS test_sources)
    get_filename_component(name ${source} NAME_WE)
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} vantrel_test_support GTest::gtest)
    set(main ${ARG_MAIN})
    if(name IN_LIST ARG_QT_MAIN)
      set(main qt)
    endif()
    if(name MATCHES "_window_test$")
      set(main qt)
      target_link_libraries(${name} PRIVATE vantrel_form_test_support vantrel_form)
    endif()
    if(main STREQUAL "qt")
      target_link_libraries(${name} PRIVATE vantrel_qt_test_main Qt6::Test)
    else()
      target_link_libraries(${name} PRIVATE GTest::gtest_main)
    endif()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
  endforeach()
endfunction()
