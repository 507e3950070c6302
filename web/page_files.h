// The page's files, built into the executable from web/page/ (a generated source).
#pragma once

#include <span>
#include <string_view>

struct PageFile {
    std::string_view path;  // as requested: "/index.html"
    std::string_view contentType;
    std::string_view bytes;
};

std::span<const PageFile> pageFiles();
