# Every *_test.cpp in the calling folder becomes one test binary and one CTest,
# named after the file. MAIN gtest uses GoogleTest's main; MAIN qt starts a
# QApplication first (offscreen platform) for tests that build widgets.
function(vantrel_autotests)
  cmake_parse_arguments(ARG "" "MAIN" "LIBS" ${ARGN})
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(source IN LISTS test_sources)
    get_filename_component(name ${source} NAME_WE)
    set(target ${name})
    add_executable(${target} ${source})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} vantrel_test_support GTest::gtest)
    if(ARG_MAIN STREQUAL "qt")
      target_link_libraries(${target} PRIVATE vantrel_qt_test_main Qt6::Test)
    else()
      target_link_libraries(${target} PRIVATE GTest::gtest_main)
    endif()
    add_test(NAME ${name} COMMAND ${target})
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
      TIMEOUT 300)
  endforeach()
endfunction()
