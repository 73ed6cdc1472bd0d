# Turns the catalogue files into a source file holding their texts, so the
# library carries its catalogue and needs no source tree at run time.
# Run as: cmake -DDIR=<catalogue folder> -DOUT=<file.cpp> -P embed_catalogue.cmake
file(GLOB files RELATIVE ${DIR} ${DIR}/*.json)
list(SORT files)
set(body "// Generated from src/atlas/catalogue/*.json; do not edit.\n#include \"atlas/catalogue.h\"\n\nnamespace startline::atlas {\n\nconst std::vector<std::pair<std::string, std::string>>& builtin_catalogue_files() {\n  static const std::vector<std::pair<std::string, std::string>> files = {\n")
foreach(f ${files})
  file(READ ${DIR}/${f} text)
  string(FIND "${text}" ")catalogue\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${f} holds the text )catalogue\" and cannot be embedded")
  endif()
  string(APPEND body "      {\"${f}\", R\"catalogue(${text})catalogue\"},\n")
endforeach()
string(APPEND body "  };\n  return files;\n}\n\n}  // namespace startline::atlas\n")
file(WRITE ${OUT} "${body}")
