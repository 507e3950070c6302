# Writes OUTPUT, a source defining pageFiles() with the bytes of every file of FILES (the
# paths separated by '|').
string(REPLACE "|" ";" FILES "${FILES}")
set(declarations "")
set(entries "")
set(index 0)
foreach(path ${FILES})
  get_filename_component(name ${path} NAME)
  get_filename_component(extension ${path} LAST_EXT)
  if(extension STREQUAL ".html")
    set(type "text/html; charset=utf-8")
  elseif(extension STREQUAL ".css")
    set(type "text/css; charset=utf-8")
  elseif(extension STREQUAL ".js")
    set(type "text/javascript; charset=utf-8")
  elseif(extension STREQUAL ".svg")
    set(type "image/svg+xml")
  else()
    message(FATAL_ERROR "no content type for ${name}")
  endif()
  file(READ ${path} hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  string(APPEND declarations "constexpr char kFile${index}[] = {${bytes}'\\0'};\n")
  string(APPEND entries "    {\"/${name}\", \"${type}\", {kFile${index}, ${size}}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE ${OUTPUT} "// Generated from web/page/ by web/embed_page.cmake.
#include \"web/page_files.h\"

#include <array>

namespace {

${declarations}
constexpr std::array<PageFile, ${index}> kPageFiles = {{
${entries}}};

}  // namespace

std::span<const PageFile> pageFiles() { return kPageFiles; }
")
