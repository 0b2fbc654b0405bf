# One place for the build settings every target shares: language standard, warnings, defines.
add_library(brelkato_common INTERFACE)
target_compile_features(brelkato_common INTERFACE cxx_std_20)
target_compile_options(brelkato_common INTERFACE -Wall -Wextra -Wpedantic)
target_compile_definitions(brelkato_common INTERFACE
    QT_NO_KEYWORDS)

option(BRELKATO_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(BRELKATO_SANITIZE)
    target_compile_options(brelkato_common INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(brelkato_common INTERFACE -fsanitize=address,undefined)
endif()

# Every test has a time limit, so that a test that hangs (a loop that never ends, a wait on a
# process that never answers) ends as a failure that names it instead of running until CI gives up.
# The limit is per case (each GoogleTest case is a ctest test of its own); the sanitizer build runs
# several times slower, so its limits are three times as long.
set(BRELKATO_TEST_TIMEOUT 120 CACHE STRING "Default time limit of one test case, in seconds")
function(brelkato_test_timeout out seconds)
    if(BRELKATO_SANITIZE)
        math(EXPR seconds "${seconds} * 3")
    endif()
    set(${out} ${seconds} PARENT_SCOPE)
endfunction()

# Debian's hardening (dpkg-buildflags with hardening=+all: fortified functions, stack protector,
# format checks, relocations read-only and bound at start) for every target, the package's among
# them. Not in the sanitizer build, nor without optimisation, which fortification needs. The build
# type keeps choosing optimisation and debug information, and source paths stay as they are.
option(BRELKATO_HARDENING "Build with the hardening flags of dpkg-buildflags" ON)
find_program(BRELKATO_DPKG_BUILDFLAGS dpkg-buildflags)
set(BRELKATO_HARDENING_COMPILE_FLAGS)
set(BRELKATO_HARDENING_LINK_FLAGS)
if(BRELKATO_HARDENING AND BRELKATO_DPKG_BUILDFLAGS AND NOT BRELKATO_SANITIZE
   AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                    ${BRELKATO_DPKG_BUILDFLAGS} --get ${kind}
            OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
        separate_arguments(flags UNIX_COMMAND "${flags}")
        list(FILTER flags EXCLUDE REGEX "^-g|^-ffile-prefix-map")
        if(CMAKE_BUILD_TYPE)
            list(FILTER flags EXCLUDE REGEX "^-O")
        endif()
        if(kind STREQUAL "LDFLAGS")
            list(APPEND BRELKATO_HARDENING_LINK_FLAGS ${flags})
        else()
            list(APPEND BRELKATO_HARDENING_COMPILE_FLAGS ${flags})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES BRELKATO_HARDENING_COMPILE_FLAGS)
    target_compile_options(brelkato_common INTERFACE ${BRELKATO_HARDENING_COMPILE_FLAGS})
    target_link_options(brelkato_common INTERFACE ${BRELKATO_HARDENING_LINK_FLAGS})
endif()

# Adds a GoogleTest program made of the given sources, linked to the given libraries, with every
# case listed by ctest under the time limit: BRELKATO_TEST_TIMEOUT, or TIMEOUT for a program whose
# cases are slow.
function(brelkato_add_test name)
    cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT ${BRELKATO_TEST_TIMEOUT})
    endif()
    brelkato_test_timeout(limit ${T_TIMEOUT})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE brelkato_test_support ${T_LIBS})
    gtest_discover_tests(${name}
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${limit}
        DISCOVERY_TIMEOUT 60)
endfunction()

# Gives a test added with add_test (a script, a whole program) its own time limit in seconds.
function(brelkato_test_time_limit test seconds)
    brelkato_test_timeout(limit ${seconds})
    set_tests_properties(${test} PROPERTIES TIMEOUT ${limit})
endfunction()
