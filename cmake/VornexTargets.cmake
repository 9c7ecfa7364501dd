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
    target_compile_definitions(${name} PRIVATE
        VORNEX_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES LABELS ${ARG_LABEL}
        DISCOVERY_TIMEOUT 60)
endfunction()
