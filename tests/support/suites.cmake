# orrelin_qt_test_suites(LIBS...): every *Test.cpp of the calling folder becomes its own test program,
# run with a QApplication offscreen, its cases discovered by ctest.
function(orrelin_qt_test_suites)
  set(CMAKE_AUTOMOC ON)
  file(GLOB suites CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
  foreach(source ${suites})
    get_filename_component(name ${source} NAME_WE)
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE ${ARGN} orrelin_qt_test_main GTest::gmock)
    gtest_discover_tests(${name} PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen DISCOVERY_TIMEOUT 60)
  endforeach()
endfunction()
