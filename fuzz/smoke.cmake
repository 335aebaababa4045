# A short fuzzing pass over XmlDocument in the normal test run. The target is
# built with clang++ beside the g++ build; without a clang that can link
# libFuzzer the test is simply not there. The pass is a fixed number of runs
# from a fixed seed and an emptied corpus, without address randomisation (the
# compared values it records include pointers), so one binary always tries the
# same inputs and the test cannot fail by chance.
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
if(QX_CLANGXX AND QX_CLANG_HAS_FUZZER)
  set(fuzz_dir ${CMAKE_BINARY_DIR}/fuzz-smoke)
  set(fuzz_sources
    ${PROJECT_SOURCE_DIR}/fuzz/xml_fuzz.cpp
    ${PROJECT_SOURCE_DIR}/src/xmlfiles/xml_document.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/text.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/atomic_file_linux.cpp)
  add_custom_command(OUTPUT ${fuzz_dir}/xml_fuzz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${fuzz_dir}
    COMMAND ${QX_CLANGXX} -std=c++20 -O1 -g -Wall -Wextra
            -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
            -I${PROJECT_SOURCE_DIR}/src ${fuzz_sources} -o ${fuzz_dir}/xml_fuzz
    DEPENDS ${fuzz_sources}
            ${PROJECT_SOURCE_DIR}/src/xmlfiles/xml_document.h
            ${PROJECT_SOURCE_DIR}/src/platform/text.h
    COMMENT "Building the XML fuzz target with clang")
  add_custom_target(xml_fuzz_smoke ALL DEPENDS ${fuzz_dir}/xml_fuzz)
  # About ten seconds on a developer machine.
  add_test(NAME xml_fuzz_smoke
    COMMAND sh -c "rm -rf \"$1\" && mkdir -p \"$1\" && shift && exec setarch \"$(uname -m)\" -R \"$@\""
            sh ${fuzz_dir}/corpus
            ${fuzz_dir}/xml_fuzz -seed=1 -runs=80000 -reload=0 -max_len=16384 -timeout=10
            -rss_limit_mb=2048 ${fuzz_dir}/corpus ${PROJECT_SOURCE_DIR}/fuzz/corpus/xml)
  set_tests_properties(xml_fuzz_smoke PROPERTIES LABELS fuzz)
endif()
