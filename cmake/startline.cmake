# One library per source folder: every .cpp in the folder is part of it, and
# the folder's parent `src/` is the include root ("platform/script/value.h").
function(startline_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    # A folder whose code has not landed yet.
    add_library(startline_${name} INTERFACE)
    target_include_directories(startline_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(startline_${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(startline_${name} STATIC ${sources})
  target_include_directories(startline_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(startline_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# Sanitizer builds run the tests several times slower; their time-outs grow
# by this factor.
if(STARTLINE_SANITIZE OR STARTLINE_FUZZ)
  set(STARTLINE_TEST_TIME_FACTOR 3)
else()
  set(STARTLINE_TEST_TIME_FACTOR 1)
endif()

# One GoogleTest program per test folder, discovered into CTest.
#   TIMEOUT  seconds each of its tests may take in a plain build, with room
#            for a loaded machine (sanitizer builds allow three times as much)
#   LABELS   ctest labels of its tests: `threads` for a program that runs
#            threads (the ThreadSanitizer stage runs these only), `heavy` for
#            long single-threaded table tests
function(startline_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "DEPS;LABELS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE ${ARG_DEPS} startline_test_support GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(test_${name} PRIVATE
    STARTLINE_RES_DIR="${STARTLINE_RES_DIR}"
    STARTLINE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    STARTLINE_CLI="$<TARGET_FILE:startline>")
  if(NOT ARG_TIMEOUT)
    message(FATAL_ERROR "startline_test(${name}): give the program a TIMEOUT")
  endif()
  math(EXPR timeout "${ARG_TIMEOUT} * ${STARTLINE_TEST_TIME_FACTOR}")
  set(properties TIMEOUT ${timeout})
  if(ARG_LABELS)
    list(APPEND properties LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()
