# Helpers shared by every folder's CMakeLists.txt.

set_property(GLOBAL PROPERTY VORNEX_CORE_LIBRARIES "")

# vornex_core_library(NAME SOURCES... [DEPS lib...])
# A core library: never links wxWidgets (checked at the end of configuration).
function(vornex_core_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/..)
    if(ARG_DEPS)
        target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    endif()
    set_property(GLOBAL APPEND PROPERTY VORNEX_CORE_LIBRARIES ${name})
endfunction()

function(vornex_check_core_has_no_gui)
    get_property(libs GLOBAL PROPERTY VORNEX_CORE_LIBRARIES)
    foreach(lib IN LISTS libs)
        get_target_property(deps ${lib} LINK_LIBRARIES)
        foreach(dep IN LISTS deps)
            if(dep MATCHES "[wW][xX]")
                message(FATAL_ERROR "core library ${lib} must not link ${dep}")
            endif()
        endforeach()
    endforeach()
endfunction()

# vornex_test(NAME LABEL label SOURCES... LIBS...)
# One GoogleTest executable; every test case becomes a CTest test with the label.
function(vornex_test name)
    cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} vornex_test_support GTest::gtest GTest::gmock GTest::gtest_main)
    vornex_test_paths(${name} VORNEX_FIXTURES_DIR ${PROJECT_SOURCE_DIR}/tests/fixtures)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES LABELS ${ARG_LABEL}
        DISCOVERY_TIMEOUT 60)
endfunction()

# vornex_test_paths(TARGET NAME PATH [NAME PATH]...)
# Gives the test executable TARGET the macro NAME: the absolute PATH (generator expressions such as
# $<TARGET_FILE:prog> allowed), written relative to the executable's folder and made absolute
# again at run time (support/test_paths.h). No absolute path is compiled into a test, so a fresh
# clone elsewhere compiles the same objects and the compiler cache serves them.
function(vornex_test_paths target)
    get_target_property(folder ${target} BINARY_DIR)
    target_compile_options(${target} PRIVATE
        "SHELL:-include ${PROJECT_SOURCE_DIR}/tests/support/test_paths.h")
    set(pairs ${ARGN})
    while(pairs)
        list(POP_FRONT pairs name path)
        target_compile_definitions(${target} PRIVATE
            "${name}=VornexTestPath(\"$<PATH:RELATIVE_PATH,${path},${folder}>\")")
    endwhile()
endfunction()

# vornex_label_threads(TEST_TARGET BASE_LABEL)
# Gives every discovered test of the vornex_test target the labels BASE_LABEL and "threads" (the
# thread-sanitizer build runs that label). The file runs after the discovery.
function(vornex_label_threads target base_label)
    set(label_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_threads_label.cmake)
    file(WRITE ${label_file}
        "foreach(test_name IN LISTS ${target}_TESTS)\n"
        "    set_tests_properties(\"\${test_name}\" PROPERTIES LABELS \"${base_label};threads\")\n"
        "endforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${label_file})
endfunction()

# vornex_serve_document_root(TARGET)
# Copies the project's HTMLFiles/ beside the executable TARGET (the editor's document root is
# found there at run time), again whenever a file in it changes.
function(vornex_serve_document_root target)
    set(source ${PROJECT_SOURCE_DIR}/HTMLFiles)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${source}/*)
    get_target_property(folder ${target} RUNTIME_OUTPUT_DIRECTORY)
    if(NOT folder)
        set(folder ${CMAKE_CURRENT_BINARY_DIR})
    endif()
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_document_root.stamp)
    add_custom_command(OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} -E remove_directory ${folder}/HTMLFiles
        COMMAND ${CMAKE_COMMAND} -E copy_directory ${source} ${folder}/HTMLFiles
        COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
        DEPENDS ${files}
        COMMENT "Copying HTMLFiles beside ${target}")
    add_custom_target(${target}_document_root DEPENDS ${stamp})
    add_dependencies(${target} ${target}_document_root)
endfunction()
