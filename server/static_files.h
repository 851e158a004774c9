#pragma once
// The page's files, embedded in the program at build time (see
// embed/embed_files.cpp), or read from ZR_WEB_DIR while developing the page.

#include <cstddef>
#include <optional>
#include <string_view>

namespace pv::server {

struct EmbeddedFile {
  const char* name;
  const unsigned char* data;
  size_t size;
};

// Defined in the generated embedded_web.cpp.
extern const EmbeddedFile kEmbeddedFiles[];
extern const size_t kEmbeddedFileCount;

std::optional<std::string_view> embeddedFile(std::string_view name);

// The content type for a file name, by its extension.
std::string_view contentTypeOf(std::string_view name);

}  // namespace pv::server
