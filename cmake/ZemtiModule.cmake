# zemti_module(<name> [DEPS <libs...>] [PRIVATE_DEPS <libs...>] [TEST_DEPS <libs...>])
#
# One static library per module folder. Sources are every .cpp below the
# folder except those under tests/ and bench/. Headers are included by their
# path from the repository root ("engine/core/Log.h").
#   **/tests/*.cpp -> <name>_tests, registered with CTest (GoogleTest)
#   **/bench/*.cpp -> <name>_bench, built by the 'bench' target (Google Benchmark)
# zemti_discover_tests(<test target> [EACH_TEST_ALONE] [FIRST <regex>] [ENV <VAR=value>...])
#
# Registers a GoogleTest executable's tests with CTest. With
# ZEMTI_TESTS_BY_PROGRAM the program is registered instead as
# ZEMTI_TEST_SHARDS tests ("<program>.shard<i>of<n>"), each running its share
# of the program's tests in one process: far fewer process starts and exit
# leak checks (the sanitizer build of the test command), at the price of a
# failure naming its shard (its output names the test). EACH_TEST_ALONE keeps
# one process per test for programs whose tests cannot share a process (a
# whole game started in the test's own process). Every test runs in the
# build folder with SDL_AUDIODRIVER=dummy, ZEMTI_SOURCE_DIR and
# ZEMTI_BINARY_DIR set, plus the given variables. (gtest_discover_tests'
# PROPERTIES cannot carry a list, so the environment is set by a CTest
# include file that runs after discovery.) Tests named "...EndToEnd..." start
# the game and may drive its window with synthetic keys: each on an X server
# of its own where Xvfb is installed; without it, on the one shared display,
# and then never at the same time as each other. A program holding such a
# test (or "KillAtAnyMoment") is also built by the target 'game_tests'.
# Tests whose names match FIRST are the long ones: CTest starts them before
# the others (their COST) when it has no times of its own yet, as on a fresh
# checkout, so that they do not start last and run on alone.
#
# Test programs' own sources build without optimisation: they are compiled
# far more often than they run for long, and the code they test keeps the
# build's flags. Mesa's software renderer draws on the drawing thread itself
# in tests (LP_NUM_THREADS=0) and keeps no shader cache on disk
# (MESA_SHADER_CACHE_DISABLE): several tests run at once, each drawing on
# its own, and a program that ends while the driver is still up (a game
# closed by its window) has no driver thread left running for the leak
# checker to stop at exit, where a busy machine made its tracer crash.
find_program(ZEMTI_XVFB Xvfb)
function(zemti_discover_tests target)
  cmake_parse_arguments(T "EACH_TEST_ALONE" "FIRST" "ENV" ${ARGN})
  # GoogleTest's assertions guard themselves against a dangling else; the
  # compiler cannot see that when one follows an `if`.
  target_compile_options(${target} PRIVATE -O0 -Wno-dangling-else)
  zemti_mark_game_tests(${target})
  set(env SDL_AUDIODRIVER=dummy LP_NUM_THREADS=0 MESA_SHADER_CACHE_DISABLE=true ZEMTI_SOURCE_DIR=${PROJECT_SOURCE_DIR} ZEMTI_BINARY_DIR=${CMAKE_BINARY_DIR} ${T_ENV})
  if(ZEMTI_TESTS_BY_PROGRAM AND NOT T_EACH_TEST_ALONE)
    # A few processes per program, each running its share of the tests
    # one after another (GoogleTest's sharding); the tests that play the
    # built game are left out here.
    foreach(shard RANGE 1 ${ZEMTI_TEST_SHARDS})
      math(EXPR index "${shard} - 1")
      set(name ${target}.shard${shard}of${ZEMTI_TEST_SHARDS})
      add_test(NAME ${name} COMMAND ${target} "--gtest_filter=-*EndToEnd*:*KillAtAnyMoment*"
               WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
      set_tests_properties(${name} PROPERTIES ENVIRONMENT
        "${env};GTEST_TOTAL_SHARDS=${ZEMTI_TEST_SHARDS};GTEST_SHARD_INDEX=${index}")
    endforeach()
    return()
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    TEST_LIST ${target}_TESTS)
  set(envfile ${CMAKE_CURRENT_BINARY_DIR}/${target}_environment.cmake)
  set(lock "")
  if(NOT ZEMTI_XVFB)
    set(lock
      "  foreach(t \${${target}_TESTS})\n"
      "    if(t MATCHES \"EndToEnd\")\n"
      "      set_tests_properties(\${t} PROPERTIES RESOURCE_LOCK game_display)\n"
      "    endif()\n"
      "  endforeach()\n")
  endif()
  set(first "")
  if(T_FIRST)
    set(first
      "  foreach(t \${${target}_TESTS})\n"
      "    if(t MATCHES \"${T_FIRST}\")\n"
      "      set_tests_properties(\${t} PROPERTIES COST 1000)\n"
      "    endif()\n"
      "  endforeach()\n")
  endif()
  file(WRITE ${envfile}
    "if(${target}_TESTS)\n"
    "  set_tests_properties(\${${target}_TESTS} PROPERTIES ENVIRONMENT \"${env}\")\n"
    ${lock}
    ${first}
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${envfile})
endfunction()

# Adds `target` to the 'game_tests' target when one of its sources holds a
# test that plays the built game ("...EndToEnd...", "KillAtAnyMoment").
function(zemti_mark_game_tests target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  foreach(src ${sources})
    if(NOT IS_ABSOLUTE "${src}")
      set(src "${source_dir}/${src}")
    endif()
    if(src MATCHES "\\.cpp$" AND EXISTS "${src}")
      file(STRINGS "${src}" hits REGEX "EndToEnd|KillAtAnyMoment" LIMIT_COUNT 1)
      if(hits)
        add_dependencies(game_tests ${target})
        return()
      endif()
    endif()
  endforeach()
endfunction()

# Drops from the list `var` the sources of module folders nested below the
# current one (a subfolder with a CMakeLists.txt of its own builds them).
function(zemti_drop_nested_modules var)
  file(GLOB_RECURSE nested CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  set(kept)
  foreach(src ${${var}})
    set(inside FALSE)
    foreach(n ${nested})
      get_filename_component(dir ${n} DIRECTORY)
      string(FIND "${src}" "${dir}/" at)
      if(at EQUAL 0)
        set(inside TRUE)
      endif()
    endforeach()
    if(NOT inside)
      list(APPEND kept ${src})
    endif()
  endforeach()
  set(${var} ${kept} PARENT_SCOPE)
endfunction()

function(zemti_module name)
  cmake_parse_arguments(M "" "" "DEPS;PRIVATE_DEPS;TEST_DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  zemti_drop_nested_modules(srcs)
  list(FILTER srcs EXCLUDE REGEX "/(tests|bench)/")
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${M_DEPS} Threads::Threads PRIVATE ${M_PRIVATE_DEPS})
  else()
    # A module whose sources are still to come: headers only.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${M_DEPS} Threads::Threads)
  endif()

  if(ZEMTI_BUILD_TESTS)
    file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    zemti_drop_nested_modules(tests)
    list(FILTER tests INCLUDE REGEX "/tests/")
    if(tests)
      add_executable(${name}_tests ${tests})
      target_link_libraries(${name}_tests PRIVATE ${name} ${M_TEST_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
      set_target_properties(${name}_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
      zemti_discover_tests(${name}_tests)
    endif()
  endif()

  if(ZEMTI_BUILD_BENCH AND benchmark_FOUND)
    file(GLOB_RECURSE benches CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    zemti_drop_nested_modules(benches)
    list(FILTER benches INCLUDE REGEX "/bench/")
    if(benches)
      add_executable(${name}_bench EXCLUDE_FROM_ALL ${benches})
      target_link_libraries(${name}_bench PRIVATE ${name} ${M_TEST_DEPS} benchmark::benchmark benchmark::benchmark_main)
      set_target_properties(${name}_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
      add_dependencies(bench ${name}_bench)
    endif()
  endif()
endfunction()
