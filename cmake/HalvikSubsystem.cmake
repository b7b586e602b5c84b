# Warnings on the project's own targets only; third-party headers come in as SYSTEM includes.
function(halvik_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                             -Wno-sign-conversion)
    if(HALVIK_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# Files of a window or dialog: they go to the windows target, never to an engine library.
set(HALVIK_WINDOW_REGEX "(_window|_dialog|_view)\\.cpp$")

# One engine library per subsystem folder under src/, built from the folder's sources (not
# windows or dialogs). Every subsystem is always a target, so that others can name it.
function(halvik_subsystem name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${name}/*.cpp)
    list(FILTER sources EXCLUDE REGEX "${HALVIK_WINDOW_REGEX}")
    set(target halvik_${name})
    if(sources)
        add_library(${target} STATIC ${sources})
        target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${target} PUBLIC ${ARG_DEPS})
        halvik_warnings(${target})
    else()
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${target} INTERFACE ${ARG_DEPS})
    endif()
endfunction()

# All window and dialog files of every subsystem, plus src/windows/, in one Qt Widgets target.
function(halvik_windows)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE all CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*.cpp)
    list(FILTER all EXCLUDE REGEX "/src/app/")
    set(sources "")
    foreach(f IN LISTS all)
        if(f MATCHES "${HALVIK_WINDOW_REGEX}" OR f MATCHES "/src/windows/")
            list(APPEND sources ${f})
        endif()
    endforeach()
    if(sources)
        add_library(halvik_windows STATIC ${sources})
        set_target_properties(halvik_windows PROPERTIES AUTOMOC ON)
        target_include_directories(halvik_windows PUBLIC ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(halvik_windows PUBLIC ${ARG_DEPS})
        halvik_warnings(halvik_windows)
    else()
        add_library(halvik_windows INTERFACE)
        target_link_libraries(halvik_windows INTERFACE ${ARG_DEPS})
    endif()
endfunction()

# One test program per folder under tests/, from all its sources, run through ctest.
function(halvik_test_folder folder)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
    if(NOT sources)
        return()
    endif()
    set(target test_${folder})
    add_executable(${target} ${sources})
    target_link_libraries(${target} PRIVATE halvik_test_support ${ARG_DEPS} GTest::gmock_main)
    halvik_warnings(${target})
    # Every test file includes the test framework; build it once per program.
    target_precompile_headers(${target} PRIVATE <gmock/gmock.h> <gtest/gtest.h> <string> <vector>
                              <functional> <memory>)
    # gtest_discover_tests splits list values into separate properties, so each property here
    # carries a single value: one variable per environment property, the folder as the label.
    gtest_discover_tests(${target}
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                   ENVIRONMENT_MODIFICATION "HALVIK_BUILD_DIR=set:${PROJECT_BINARY_DIR}"
                   LABELS ${folder}
        DISCOVERY_TIMEOUT 60)
endfunction()
