# compressor_add_test(NAME name LABEL unit|gui|e2e|tsan SOURCES ... LIBS ...)
#
# One GoogleTest executable, its tests discovered into CTest under LABEL.
# Tests labelled tsan are also collected in the target `tsan_tests`, so the
# ThreadSanitizer build compiles only what it runs.
find_package(GTest REQUIRED)
include(GoogleTest)

if(NOT TARGET tsan_tests)
  add_custom_target(tsan_tests)
endif()
if(NOT TARGET fuzz_targets)
  add_custom_target(fuzz_targets)
endif()

function(compressor_add_test)
  cmake_parse_arguments(T "" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  # The TSan build builds and runs only the tsan suites.
  if(COMPRESSOR_SANITIZE STREQUAL "thread" AND NOT T_LABEL STREQUAL "tsan")
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
  gtest_discover_tests(${T_NAME}
    PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60)
  if(T_LABEL STREQUAL "tsan")
    add_dependencies(tsan_tests ${T_NAME})
  endif()
endfunction()

# compressor_add_fuzzer(NAME name SOURCES ... LIBS ... CORPUS dir SECONDS n)
#
# A libFuzzer target (COMPRESSOR_FUZZ builds only) and a CTest entry labelled
# fuzz that runs it for SECONDS over CORPUS.
function(compressor_add_fuzzer)
  cmake_parse_arguments(F "" "NAME;CORPUS;SECONDS" "SOURCES;LIBS" ${ARGN})
  if(NOT COMPRESSOR_FUZZ)
    return()
  endif()
  if(NOT F_SECONDS)
    set(F_SECONDS 60)
  endif()
  add_executable(${F_NAME} ${F_SOURCES})
  target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  target_include_directories(${F_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
  add_dependencies(fuzz_targets ${F_NAME})
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${F_NAME}-corpus)
  add_test(NAME ${F_NAME}
    COMMAND ${CMAKE_COMMAND} -E env
      bash ${PROJECT_SOURCE_DIR}/scripts/run-fuzzer.sh $<TARGET_FILE:${F_NAME}> ${F_CORPUS} ${work} ${F_SECONDS})
  set_tests_properties(${F_NAME} PROPERTIES LABELS fuzz TIMEOUT 600)
endfunction()

# compressor_add_subfolders(): adds every folder below the current one that has
# a CMakeLists.txt, in name order (one test suite, tool or benchmark group each).
function(compressor_add_subfolders)
  file(GLOB dirs LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT dirs)
  foreach(dir ${dirs})
    if(IS_DIRECTORY ${dir} AND EXISTS ${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()
