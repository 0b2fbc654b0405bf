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

# Adds a GoogleTest program made of the given sources, linked to the given libraries, with every
# case listed by ctest.
function(brelkato_add_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE brelkato_test_support ${T_LIBS})
    gtest_discover_tests(${name}
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
        DISCOVERY_TIMEOUT 60)
endfunction()
