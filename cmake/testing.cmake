# GoogleTest for every preset, and liverydock_add_gtest(), which registers one test program with CTest.
# Linux uses Debian's built GoogleTest; the Windows build compiles Debian's googletest sources with the
# cross compiler. Under Wine every process start costs about a second, so there each program is one
# CTest test; on Linux each test case is its own CTest test.

include(GoogleTest)

if(CMAKE_CROSSCOMPILING)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  # Its sources are not ours: the warnings the project asks for are for our code.
  target_compile_options(gtest PRIVATE -w)
  target_compile_options(gtest_main PRIVATE -w)
else()
  find_package(GTest REQUIRED)
endif()

# liverydock_add_gtest(<target> LABELS <label>...) links the shared test support (tests/support) and
# GoogleTest, and registers the program. Labels used by scripts/test are `unit` (the quick
# run), `integration` and `tsan` (also run under ThreadSanitizer). The labels are joined into one
# ("unit_tsan"): gtest_discover_tests flattens a list value, and `ctest -L` matches a label by regular
# expression, so `-L unit` and `-L tsan` both select it.
function(liverydock_add_gtest target)
  cmake_parse_arguments(ARG "" "" "LABELS" ${ARGN})
  list(JOIN ARG_LABELS "_" ARG_LABELS)
  target_link_libraries(${target} PRIVATE liverydock_test_support GTest::gtest GTest::gtest_main Threads::Threads)
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES TIMEOUT 900 LABELS "${ARG_LABELS}")
  else()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES TIMEOUT 300 LABELS "${ARG_LABELS}")
  endif()
endfunction()
