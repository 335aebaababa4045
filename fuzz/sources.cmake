# The sources each fuzz target is built from: the units under test and what
# they link, compiled into the target so that the fuzzer sees their coverage.
set(QX_FUZZ_XML_SOURCES
  ${PROJECT_SOURCE_DIR}/src/xmlfiles/xml_document.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/text.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/atomic_file_linux.cpp)
set(QX_FUZZ_FILE_SOURCES ${QX_FUZZ_XML_SOURCES}
  ${PROJECT_SOURCE_DIR}/src/xmlfiles/exchange_file.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/small_file_linux.cpp)
set(QX_FUZZ_PROFILE_SOURCES ${QX_FUZZ_FILE_SOURCES}
  ${PROJECT_SOURCE_DIR}/src/xmlfiles/profile_file.cpp
  ${PROJECT_SOURCE_DIR}/src/store/profile_config.cpp
  ${PROJECT_SOURCE_DIR}/src/buttons/button_function.cpp
  ${PROJECT_SOURCE_DIR}/src/buttons/emoji_table.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/clock_linux.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/readiness_linux.cpp
  ${PROJECT_SOURCE_DIR}/src/buttons/key_codes.cpp
  ${PROJECT_SOURCE_DIR}/src/buttons/macro_names.cpp
  ${PROJECT_SOURCE_DIR}/src/text/lan_text.cpp
  ${PROJECT_BINARY_DIR}/src/text/builtin_english.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/ini_file_linux.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/user_folders_linux.cpp)
# Made by qx_text's build from the English language file.
set_source_files_properties(${PROJECT_BINARY_DIR}/src/text/builtin_english.cpp PROPERTIES GENERATED TRUE)
set(QX_FUZZ_MACRO_SOURCES ${QX_FUZZ_FILE_SOURCES}
  ${PROJECT_SOURCE_DIR}/src/xmlfiles/macro_file.cpp)

# The headers beside `sources` and those the file formats use, for rebuilding.
function(qx_fuzz_headers out)
  set(headers ${PROJECT_SOURCE_DIR}/src/store/records.h ${PROJECT_SOURCE_DIR}/src/macros/macro_model.h)
  foreach(source ${ARGN})
    string(REGEX REPLACE "(_linux)?\\.cpp$" ".h" header ${source})
    if(EXISTS ${header})
      list(APPEND headers ${header})
    endif()
  endforeach()
  set(${out} ${headers} PARENT_SCOPE)
endfunction()
