# Tests never see the user's own registry or port links: unless a test sets its own, the XDG
# folders point into the build tree.
set(LODRIX_TEST_HOME ${CMAKE_BINARY_DIR}/test-home)
set(LODRIX_TEST_ENV "XDG_DATA_HOME=${LODRIX_TEST_HOME}/data;XDG_CONFIG_HOME=${LODRIX_TEST_HOME}/config")

# lodrix_add_gtest(NAME [QT] SOURCES ... LIBS ... [ENV VAR=VALUE ...] [LABELS ...])
# One GoogleTest executable per library or program, registered with CTest. QT gives it a main
# with a QCoreApplication, for tests of Qt objects and the event loop.
function(lodrix_add_gtest name)
    cmake_parse_arguments(T "QT" "" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
    if(T_QT)
        add_executable(${name} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/qt_gtest_main.cpp)
        target_link_libraries(${name} PRIVATE ${T_LIBS} test_support_qt GTest::gtest GTest::gmock)
    else()
        add_executable(${name} ${T_SOURCES})
        target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    endif()
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "${LODRIX_TEST_ENV};${T_ENV}" LABELS "${T_LABELS}" TIMEOUT 300)
endfunction()

# lodrix_add_qtest(NAME SOURCES ... LIBS ...): a Qt Test executable, run offscreen.
function(lodrix_add_qtest name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Test)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${LODRIX_TEST_ENV};${T_ENV}" LABELS "${T_LABELS}"
        TIMEOUT 300)
endfunction()

# lodrix_uses_built(TARGET [PROGRAMS target ...] [LIBRARIES target ...])
# TARGET runs built programs or loads built libraries: each target of PROGRAMS is known to its
# code as the macro <TARGET> (tervin-decode: TERVIN_DECODE), each of LIBRARIES as
# <TARGET>_LIBRARY (tervin2: TERVIN2_LIBRARY), both holding the file's path, and is built first.
# The names of the macros are left in <TARGET>_USES_BUILT as NAME=path, for an environment.
function(lodrix_uses_built name)
    cmake_parse_arguments(T "" "" "PROGRAMS;LIBRARIES" ${ARGN})
    set(uses)
    foreach(target IN LISTS T_PROGRAMS T_LIBRARIES)
        string(TOUPPER "${target}" macro)
        string(REPLACE "-" "_" macro "${macro}")
        if(target IN_LIST T_LIBRARIES)
            string(APPEND macro "_LIBRARY")
        endif()
        target_compile_definitions(${name} PRIVATE ${macro}="$<TARGET_FILE:${target}>")
        add_dependencies(${name} ${target})
        list(APPEND uses "${macro}=$<TARGET_FILE:${target}>")
    endforeach()
    set(${name}_USES_BUILT "${uses}" PARENT_SCOPE)
endfunction()

# lodrix_add_program_test(NAME [QT|QTEST] SOURCES ... LIBS ... [PROGRAMS target ...]
#                         [LIBRARIES target ...] [ENV ...] [LABELS ...])
# A test that runs built programs or loads built libraries (lodrix_uses_built): their paths are
# macros of the test's code and variables of its environment as well (METER_SIM for the
# helpers that start meter-sim). QTEST makes a Qt Test executable, QT a GoogleTest one with a Qt
# event loop.
function(lodrix_add_program_test name)
    cmake_parse_arguments(T "QT;QTEST" "" "SOURCES;LIBS;PROGRAMS;LIBRARIES;ENV;LABELS" ${ARGN})
    set(kind)
    if(T_QT)
        set(kind QT)
    endif()
    if(T_QTEST)
        lodrix_add_qtest(${name} SOURCES ${T_SOURCES} LIBS ${T_LIBS} LABELS ${T_LABELS})
    else()
        lodrix_add_gtest(${name} ${kind} SOURCES ${T_SOURCES} LIBS ${T_LIBS} LABELS ${T_LABELS})
    endif()
    lodrix_uses_built(${name} PROGRAMS ${T_PROGRAMS} LIBRARIES ${T_LIBRARIES})
    set(env ${${name}_USES_BUILT} ${T_ENV})
    if(T_QTEST)
        list(PREPEND env QT_QPA_PLATFORM=offscreen)
    endif()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${LODRIX_TEST_ENV};${env}")
endfunction()
