# Warnings and sanitizers for every target of the project.
add_compile_options(-Wall -Wextra)
if(COMPRESSOR_WERROR)
  add_compile_options(-Werror)
  # g++ 12 at -O3 warns of overlapping copies inside std::string's own
  # concatenation (a false positive of its restrict analysis): keep it a
  # warning so that a Release build with warnings as errors still builds.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    add_compile_options(-Wno-error=restrict)
  endif()
endif()

if(COMPRESSOR_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(COMPRESSOR_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT COMPRESSOR_SANITIZE STREQUAL "")
  message(FATAL_ERROR "COMPRESSOR_SANITIZE must be empty, address or thread")
endif()

if(COMPRESSOR_FUZZ AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "COMPRESSOR_FUZZ needs clang (libFuzzer)")
endif()

# Fuzz builds instrument every library for coverage, so the fuzzers are guided
# by the code they exercise, not only by their own file.
if(COMPRESSOR_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
