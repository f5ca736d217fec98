# Helpers that keep folders self-describing: a library is every .cpp of its folder,
# a test folder is one GoogleTest executable of every .cpp in it.

# vorn_library(NAME name [SHARED] DIR dir [dir...] [LINK libs...]): with several folders the
# library is every .cpp of each of them.
function(vorn_library)
  cmake_parse_arguments(A "SHARED" "NAME" "DIR;LINK" ${ARGN})
  set(srcs)
  foreach(dir IN LISTS A_DIR)
    file(GLOB dir_srcs CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.c")
    list(APPEND srcs ${dir_srcs})
  endforeach()
  if(A_SHARED)
    add_library(${A_NAME} SHARED ${srcs})
  elseif(srcs)
    add_library(${A_NAME} STATIC ${srcs})
  else()
    add_library(${A_NAME} INTERFACE)
  endif()
  get_target_property(kind ${A_NAME} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${A_NAME} INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${A_NAME} INTERFACE ${A_LINK})
  else()
    target_include_directories(${A_NAME} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${A_NAME} PUBLIC ${A_LINK})
  endif()
endfunction()

# vorn_test_dir(NAME name [LINK libs...] [TIMEOUT seconds]): tests/<dir>/*.cpp -> one executable
# registered with CTest. TIMEOUT raises the limit for folders whose whole games run for minutes
# under the sanitizers on a busy machine.
function(vorn_test_dir)
  cmake_parse_arguments(A "" "NAME;TIMEOUT" "LINK" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT srcs)
    return()
  endif()
  add_executable(${A_NAME} ${srcs})
  target_link_libraries(${A_NAME} PRIVATE ${A_LINK} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${A_NAME} PRIVATE
    VORN_SOURCE_DIR="${PROJECT_SOURCE_DIR}" VORN_BINARY_DIR="${PROJECT_BINARY_DIR}")
  set(limit)
  if(A_TIMEOUT)
    set(limit TIMEOUT ${A_TIMEOUT})
  endif()
  gtest_discover_tests(${A_NAME} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "VORN_SOURCE_DIR=${PROJECT_SOURCE_DIR};VORN_BINARY_DIR=${PROJECT_BINARY_DIR}" ${limit})
endfunction()

# fuzz/<library>/<name>.cpp -> libFuzzer executable <name> linking <library> and the headless
# back-end (an in-memory screen to draw on); its corpus is fuzz/corpus/<name>/. Each is also a
# CTest test that runs briefly.
set(VORN_FUZZ_SECONDS 20 CACHE STRING "Seconds each fuzzer runs under CTest")
function(vorn_fuzzers)
  file(GLOB libdirs LIST_DIRECTORIES true "${PROJECT_SOURCE_DIR}/fuzz/*")
  add_custom_target(fuzzers)
  foreach(dir ${libdirs})
    if(NOT IS_DIRECTORY ${dir})
      continue()
    endif()
    get_filename_component(lib ${dir} NAME)
    if(lib STREQUAL "corpus")
      continue()
    endif()
    file(GLOB srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
    foreach(src ${srcs})
      get_filename_component(name ${src} NAME_WE)
      add_executable(${name} ${src})
      target_link_libraries(${name} PRIVATE ${lib} vorn_platform_null)
      # The game's fuzzers build their games with the test harness (the fixture model).
      if(lib MATCHES "^tavik_" AND TARGET tavik_harness)
        target_link_libraries(${name} PRIVATE tavik_harness)
      endif()
      target_link_options(${name} PRIVATE -fsanitize=fuzzer)
      add_dependencies(fuzzers ${name})
      set(scratch ${PROJECT_BINARY_DIR}/fuzz-scratch/${name})
      file(MAKE_DIRECTORY ${scratch})
      add_test(NAME fuzz.${name}
        COMMAND ${name} -max_total_time=${VORN_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=2048
                ${scratch} ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
      set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz)
    endforeach()
  endforeach()
endfunction()

# bench/<library>/<name>.cpp -> Google Benchmark executable <name> linking <library> and the
# headless back-end (and, for the game's libraries, the test harness).
function(vorn_benchmarks)
  find_package(benchmark REQUIRED)
  file(GLOB libdirs LIST_DIRECTORIES true "${PROJECT_SOURCE_DIR}/bench/*")
  foreach(dir ${libdirs})
    if(NOT IS_DIRECTORY ${dir})
      continue()
    endif()
    get_filename_component(lib ${dir} NAME)
    file(GLOB srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
    foreach(src ${srcs})
      get_filename_component(name ${src} NAME_WE)
      add_executable(${name} ${src})
      target_link_libraries(${name} PRIVATE ${lib} vorn_platform_null benchmark::benchmark benchmark::benchmark_main)
      # The game's benchmarks build their games with the test harness (the fixture model).
      if(lib MATCHES "^tavik_" AND TARGET tavik_harness)
        target_link_libraries(${name} PRIVATE tavik_harness)
      endif()
    endforeach()
  endforeach()
endfunction()
