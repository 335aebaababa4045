# Short fuzzing passes over XmlDocument and the profile and macro files in the
# normal test run. The targets are built with clang++ beside the g++ build;
# without a clang that can link libFuzzer the tests are simply not there. A
# pass is a fixed number of runs from a fixed seed and an emptied corpus,
# without address randomisation (the compared values it records include
# pointers), so one binary always tries the same inputs and the test cannot
# fail by chance.
find_program(QX_CLANGXX NAMES clang++ clang++-16 clang++-15 clang++-14)
if(QX_CLANGXX AND NOT DEFINED QX_CLANG_HAS_FUZZER)
  set(probe ${CMAKE_BINARY_DIR}/fuzz-probe.cpp)
  file(WRITE ${probe} "#include <cstddef>\n#include <cstdint>\n"
       "extern \"C\" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }\n")
  execute_process(COMMAND ${QX_CLANGXX} -fsanitize=fuzzer,address ${probe} -o ${probe}.out
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
  if(result EQUAL 0)
    set(QX_CLANG_HAS_FUZZER ON CACHE INTERNAL "clang++ links libFuzzer")
  else()
    set(QX_CLANG_HAS_FUZZER OFF CACHE INTERNAL "clang++ links libFuzzer")
  endif()
endif()
include(${PROJECT_SOURCE_DIR}/fuzz/sources.cmake)

if(QX_CLANGXX AND QX_CLANG_HAS_FUZZER)
  # A target `name` from fuzz/<name>.cpp and `sources`, and its smoke test:
  # `runs` inputs from the corpus fuzz/corpus/<corpus>.
  function(qx_fuzz_smoke name runs corpus)
    set(fuzz_dir ${CMAKE_BINARY_DIR}/fuzz-smoke)
    set(fuzz_sources ${PROJECT_SOURCE_DIR}/fuzz/${name}.cpp ${ARGN})
    qx_fuzz_headers(fuzz_headers ${fuzz_sources})
    add_custom_command(OUTPUT ${fuzz_dir}/${name}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${fuzz_dir}
      COMMAND ${QX_CLANGXX} -std=c++20 -O1 -g -Wall -Wextra
              -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
              -I${PROJECT_SOURCE_DIR}/src ${fuzz_sources} -o ${fuzz_dir}/${name}
      DEPENDS ${fuzz_sources} ${fuzz_headers}
      COMMENT "Building the fuzz target ${name} with clang")
    add_custom_target(${name}_smoke ALL DEPENDS ${fuzz_dir}/${name})
    # qx_text makes the built-in English texts some targets compile in.
    add_dependencies(${name}_smoke qx_text)
    add_test(NAME ${name}_smoke
      COMMAND sh -c "rm -rf \"$1\" && mkdir -p \"$1\" && shift && exec setarch \"$(uname -m)\" -R \"$@\""
              sh ${fuzz_dir}/corpus-${name}
              ${fuzz_dir}/${name} -seed=1 -runs=${runs} -reload=0 -max_len=16384 -timeout=10
              -rss_limit_mb=2048 ${fuzz_dir}/corpus-${name} ${PROJECT_SOURCE_DIR}/fuzz/corpus/${corpus})
    set_tests_properties(${name}_smoke PROPERTIES LABELS fuzz)
  endfunction()

  # About ten seconds each on a developer machine.
  qx_fuzz_smoke(xml_fuzz 80000 xml ${QX_FUZZ_XML_SOURCES})
  qx_fuzz_smoke(profile_file_fuzz 20000 profile ${QX_FUZZ_PROFILE_SOURCES})
  qx_fuzz_smoke(macro_file_fuzz 20000 macro ${QX_FUZZ_MACRO_SOURCES})
endif()
