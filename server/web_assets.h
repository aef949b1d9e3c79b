// The demo search page's files (server/web/), built into the program so the
// service needs no folder of its own to serve them.
#pragma once

#include <string_view>

namespace qm::server {

struct Asset {
  std::string_view path;  // as requested: "/" for the page itself
  std::string_view contentType;
  std::string_view body;
};

// The file served at a path, or null.
const Asset* findAsset(std::string_view path);

}  // namespace qm::server
