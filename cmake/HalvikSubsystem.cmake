# Warnings on the project's own targets only; third-party headers come in as SYSTEM includes.
function(halvik_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                             -Wno-sign-conversion)
    if(HALVIK_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# Headers an engine target must not reach: Qt Widgets and what is built on it. Their include
# root comes in with Qt6::Core, so each of their headers is shadowed by one that stops the
# compile, in a folder searched before the system includes of every engine target.
set(HALVIK_NO_WIDGETS_DIR ${PROJECT_BINARY_DIR}/no_widgets)
set(HALVIK_NO_WIDGETS_MESSAGE "engine code includes no Qt Widgets header")
function(halvik_shadow_widget_headers)
    file(REMOVE_RECURSE ${HALVIK_NO_WIDGETS_DIR})
    foreach(module IN ITEMS Widgets Charts OpenGLWidgets)
        if(NOT TARGET Qt6::${module})
            find_package(Qt6 QUIET COMPONENTS ${module})
        endif()
        if(NOT TARGET Qt6::${module})
            continue()
        endif()
        get_target_property(dirs Qt6::${module} INTERFACE_INCLUDE_DIRECTORIES)
        foreach(dir IN LISTS dirs)
            if(dir MATCHES "/Qt${module}$" AND IS_DIRECTORY ${dir})
                file(GLOB headers RELATIVE ${dir} ${dir}/*)
                foreach(header IN LISTS headers)
                    file(WRITE ${HALVIK_NO_WIDGETS_DIR}/Qt${module}/${header}
                         "#error \"${HALVIK_NO_WIDGETS_MESSAGE}: Qt${module}/${header}\"\n")
                endforeach()
            endif()
        endforeach()
    endforeach()
endfunction()
halvik_shadow_widget_headers()

# What every target of engine code gets: the source root and the shadowed widget headers.
function(halvik_engine_target target)
    target_include_directories(${target} BEFORE PRIVATE ${HALVIK_NO_WIDGETS_DIR})
endfunction()

# The folders' link dependencies, written for the check of their include directions.
function(halvik_record_folder folder)
    set(folders "")
    foreach(dep IN LISTS ARGN)
        if(dep MATCHES "^halvik_(.+)$")
            list(APPEND folders ${CMAKE_MATCH_1})
        endif()
    endforeach()
    list(JOIN folders " " line)
    set_property(GLOBAL APPEND PROPERTY HALVIK_FOLDER_DEPS "${folder}: ${line}")
endfunction()

function(halvik_write_folder_deps)
    get_property(lines GLOBAL PROPERTY HALVIK_FOLDER_DEPS)
    list(JOIN lines "\n" text)
    file(WRITE ${PROJECT_BINARY_DIR}/folder_deps.txt "${text}\n")
endfunction()

# One engine library per folder under src/, built from every source of the folder. Every
# folder is always a target, so that others can name it.
function(halvik_subsystem name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${name}/*.cpp)
    set(target halvik_${name})
    if(sources)
        add_library(${target} STATIC ${sources})
        target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${target} PUBLIC ${ARG_DEPS})
        halvik_warnings(${target})
        halvik_engine_target(${target})
    else()
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${target} INTERFACE ${ARG_DEPS})
    endif()
    halvik_record_folder(${name} ${ARG_DEPS})
endfunction()

# A Qt Widgets library from the sources of one folder (not its subfolders): src/ui/ for the
# windows and dialogs, src/ui/charts/ for the chart renderer.
function(halvik_widget_library target folder)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
    add_library(${target} STATIC ${sources})
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    halvik_warnings(${target})
    halvik_record_folder(${folder} ${ARG_DEPS})
endfunction()

# One test program per folder under tests/, from all its sources, run through ctest.
function(halvik_test_folder folder)
    cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
    # EXCLUDE: file names of the folder built into a test program of their own.
    foreach(name IN LISTS ARG_EXCLUDE)
        list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/${name})
    endforeach()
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
