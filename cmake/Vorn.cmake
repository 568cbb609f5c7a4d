# Helpers shared by every library, test program and benchmark.

set(VORN_WARNINGS -Wall -Wextra)

if(VORN_SANITIZE AND VORN_FUZZ)
  message(FATAL_ERROR "VORN_FUZZ brings its own sanitizers: leave VORN_SANITIZE off")
endif()
# LLVM's linker is the quicker one on the large test programs; the default one serves where it is missing.
# It cannot read GCC's link-time-optimisation code, so outside the sanitizer build the shared libraries
# keep the default linker, which finishes the physics engine's optimisation inside them.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld VORN_HAVE_LLD)
if(VORN_HAVE_LLD AND VORN_SANITIZE)
  add_link_options(-fuse-ld=lld)
elseif(VORN_HAVE_LLD)
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-fuse-ld=lld>)
endif()

if(VORN_SANITIZE)
  set(VORN_SANITIZER_FLAGS -fsanitize=address,undefined,leak -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  # Unoptimised: the checked build compiles in about 60 % of the time -O1 takes, more than its slower
  # tests cost (the physics engine keeps its own optimised build). Line tables (-g1) are all the
  # sanitizers' stack traces need, and cost far less to compile and link than -g.
  add_compile_options(${VORN_SANITIZER_FLAGS} -O0 -g1)
  add_link_options(${VORN_SANITIZER_FLAGS})
endif()
if(VORN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VORN_FUZZ needs clang: configure with CC=clang CXX=clang++")
  endif()
  # The fuzz configuration is the normal one plus the fuzzers: the seed writer and the fuzzers link the
  # libraries the replay tests link, so a library the normal build lacks fails there first.
  if(NOT VORN_BUILD_TESTS)
    message(FATAL_ERROR "VORN_FUZZ adds the fuzzers to the build with tests: leave VORN_BUILD_TESTS on")
  endif()
  # Every library carries the fuzzer's coverage hooks; only the fuzz targets link libFuzzer itself.
  set(VORN_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_compile_options(${VORN_SANITIZER_FLAGS} -fsanitize=fuzzer-no-link)
  add_link_options(${VORN_SANITIZER_FLAGS})
endif()

# The environment of every test: no screen or sound card unless a test asks, and the sanitizers' settings.
set(VORN_TEST_ENVIRONMENT SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy)
if(VORN_SANITIZE)
  list(APPEND VORN_TEST_ENVIRONMENT
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    # The leak check at exit can crash while the worker threads of Mesa's software renderer end (often on
    # a loaded machine): the GL pictures draw on one thread.
    LP_NUM_THREADS=0)
endif()

# vorn_library(NAME SOURCES a.cpp ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...] [STATIC])
# A shared library whose exported headers live in include/ beside it.
function(vorn_library name)
  cmake_parse_arguments(ARG "STATIC" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  if(ARG_STATIC)
    add_library(${name} STATIC ${ARG_SOURCES})
  else()
    add_library(${name} SHARED ${ARG_SOURCES})
  endif()
  target_include_directories(${name}
    PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
    PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${VORN_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${VORN_UNITY_LIBRARIES} UNITY_BUILD_BATCH_SIZE 8)
endfunction()

# vorn_test_support(LIBRARY SOURCES a.cpp ... [DEPS ...] [INCLUDES folder ...] [GTEST])
# The library's test support, LIBRARY_testsupport: the fixtures and test writers in tests/support/ (the
# sources are named inside it), included as "support/X.h". It links the shared testsupport library.
# Without GTEST it holds no GoogleTest and is built for the benchmarks too; with GTEST (fixtures that
# derive from ::testing::Test) only for the tests. INCLUDES are private include folders, as
# for vorn_test.
function(vorn_test_support library)
  cmake_parse_arguments(ARG "GTEST" "" "SOURCES;DEPS;INCLUDES" ${ARGN})
  if(NOT VORN_BUILD_TESTS AND (ARG_GTEST OR NOT VORN_BUILD_BENCH))
    return()
  endif()
  set(name ${library}_testsupport)
  list(TRANSFORM ARG_SOURCES PREPEND tests/support/)
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/tests PRIVATE ${ARG_INCLUDES})
  target_compile_options(${name} PRIVATE ${VORN_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} testsupport)
  if(ARG_GTEST)
    target_link_libraries(${name} PUBLIC GTest::gtest)
  endif()
endfunction()

# The libraries and the test programs compile their sources in batches of eight, one translation unit
# a batch (a unity build): about half the compile time of one unit a file. The files of one target must
# not define the same name at file scope: two helpers, fixtures or constants of one name in an anonymous
# namespace, or two static functions of one signature, fail to build with "redefinition of ..." once
# they share a batch, and the batches move as files are added. Give the helper a name of its own file or
# move a shared one into a header (the test support for tests); where a file must stand alone, set its
# SKIP_UNITY_BUILD_INCLUSION source property. Macros and file-scope `using namespace` reach
# the files after them in the batch: #undef a file's own macros at its end.
option(VORN_UNITY_LIBRARIES "Compile the libraries as unity builds" ON)
option(VORN_UNITY_TESTS "Compile the test programs as unity builds" ON)

# The test programs share one precompiled header of GoogleTest and the common standard headers, built
# once by vorn_test_pch. GCC uses it only where the flags match those it was made with, so every test
# program gets the host's flags: -fPIE (an executable), and _REENTRANT, which SDL's flags bring to some
# of them. A test program whose flags differ (a new define that the headers below read) fails to build
# with "not used because ..." (-Werror=invalid-pch): give the host and vorn_test that define too.
set(VORN_TEST_PRECOMPILED_HEADERS
  <gtest/gtest.h> <algorithm> <cmath> <cstdint> <cstring> <functional> <memory> <string> <vector>)
set(VORN_TEST_PRECOMPILED_FLAGS $<$<CXX_COMPILER_ID:GNU>:-Werror=invalid-pch>)
set(VORN_TEST_PRECOMPILED_DEFINES _REENTRANT)
# ccache caches a source that uses a precompiled header only when told to overlook the header's defines,
# time macros and file times.
function(vorn_use_test_compiler_launcher name)
  if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    set_target_properties(${name} PROPERTIES CXX_COMPILER_LAUNCHER
      "${CMAKE_COMMAND};-E;env;CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime;${CMAKE_CXX_COMPILER_LAUNCHER}")
  endif()
endfunction()
if(VORN_BUILD_TESTS)
  add_executable(vorn_test_pch ${CMAKE_CURRENT_LIST_DIR}/TestPrecompiledHost.cpp)
  target_compile_options(vorn_test_pch PRIVATE ${VORN_WARNINGS} ${VORN_TEST_PRECOMPILED_FLAGS})
  target_compile_definitions(vorn_test_pch PRIVATE ${VORN_TEST_PRECOMPILED_DEFINES})
  # GoogleTest's targets are found after this file: the names are resolved when the build is generated.
  target_link_libraries(vorn_test_pch PRIVATE GTest::gtest GTest::gtest_main)
  target_precompile_headers(vorn_test_pch PRIVATE ${VORN_TEST_PRECOMPILED_HEADERS})
  vorn_use_test_compiler_launcher(vorn_test_pch)
endif()

# vorn_test(NAME [CASES_EVERYWHERE] SOURCES a.cpp ... [DEPS ...] [INCLUDES folder ...] [ENVIRONMENT VAR=value ...])
# A GoogleTest program; each of its tests is a CTest test. INCLUDES are private include folders, such as
# the library's src/ for the tests that reach its private headers. CASES_EVERYWHERE keeps one test a case
# in the sanitizer build too, for programs whose cases each run long (whole games).
function(vorn_test name)
  if(NOT VORN_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "CASES_EVERYWHERE" "" "SOURCES;DEPS;INCLUDES;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${ARG_INCLUDES})
  target_compile_options(${name} PRIVATE ${VORN_WARNINGS} ${VORN_TEST_PRECOMPILED_FLAGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE ${VORN_TEST_PRECOMPILED_DEFINES})
  target_precompile_headers(${name} REUSE_FROM vorn_test_pch)
  vorn_use_test_compiler_launcher(${name})
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${VORN_UNITY_TESTS} UNITY_BUILD_BATCH_SIZE 8)
  if(VORN_UNITY_TESTS)
    # GCC takes the included sources for headers and warns of every fixture in an anonymous namespace.
    target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
  set(env ${VORN_TEST_ENVIRONMENT} ${ARG_ENVIRONMENT})
  if(VORN_SANITIZE AND NOT ARG_CASES_EVERYWHERE)
    # Starting a sanitized process costs more than most tests take, so there each program runs whole as
    # one test; the normal build keeps one test a case.
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}")
    return()
  endif()
  gtest_discover_tests(${name}
    TEST_PREFIX "${name}."
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    TEST_LIST ${name}_TESTS)
  # CTest reads the discovery only for a program that was built, so a program left unbuilt registers no
  # test at all (CMake's own include file registers a failing stand-in test for it). gtest_discover_tests
  # splits a list-valued ENVIRONMENT
  # into separate properties, so the environment is set here too, after discovery.
  get_property(includes DIRECTORY PROPERTY TEST_INCLUDE_FILES)
  list(POP_BACK includes discovery)
  set_property(DIRECTORY PROPERTY TEST_INCLUDE_FILES ${includes})
  file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${name}_tests.cmake
    CONTENT "if(EXISTS \"$<TARGET_FILE:${name}>\")\n  include(\"${discovery}\")\n  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT \"${env}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_CURRENT_BINARY_DIR}/${name}_tests.cmake)
endfunction()

# vorn_benchmark(NAME SOURCES a.cpp ... [DEPS ...])
# A Google Benchmark program, run by hand. It links no GoogleTest: only GTEST-free test support.
function(vorn_benchmark name)
  if(NOT VORN_BUILD_BENCH)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${VORN_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  add_dependencies(bench ${name})
endfunction()

# vorn_gl_test_screen_checks(TARGET TEST)
# Runs the GL test program's TEST (Suite.Name) twice with the screen taken away: it must fail when the
# test command promised a screen, and skip when it did not.
function(vorn_gl_test_screen_checks target test)
  if(NOT TARGET ${target})
    return()
  endif()
  add_test(NAME ${target}.FailsWithoutThePromisedScreen
    COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY VORN_REQUIRE_SCREEN=1 SDL_VIDEODRIVER=x11
            $<TARGET_FILE:${target}> --gtest_filter=${test})
  set_tests_properties(${target}.FailsWithoutThePromisedScreen PROPERTIES
    PASS_REGULAR_EXPRESSION "\\[  FAILED  \\] ${test}")
  add_test(NAME ${target}.SkipsWithoutAScreen
    COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=VORN_REQUIRE_SCREEN SDL_VIDEODRIVER=x11
            $<TARGET_FILE:${target}> --gtest_filter=${test})
  set_tests_properties(${target}.SkipsWithoutAScreen PROPERTIES
    PASS_REGULAR_EXPRESSION "\\[  SKIPPED \\] ${test}")
endfunction()
