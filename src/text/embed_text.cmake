# Writes OUTPUT, a C++ source whose BuiltInEnglishFile() returns the bytes of
# INPUT (the English language file): cmake -DINPUT=... -DOUTPUT=... -P embed_text.cmake
file(READ "${INPUT}" bytes HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated at build time from data/language/1033.lan; changes go there.\n"
  "#include \"text/builtin_texts.h\"\n\n"
  "namespace {\n\nconstexpr unsigned char kEnglish[] = {\n    ${bytes}\n};\n\n}  // namespace\n\n"
  "std::string_view BuiltInEnglishFile()\n{\n"
  "    return std::string_view(reinterpret_cast<const char*>(kEnglish), sizeof kEnglish);\n}\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
