# Writes OUTPUT, a C++ source that holds the files of the demo page, so the
# program serves them without a folder of its own. Invoked by the build with
# -DWEB_DIR=... -DOUTPUT=...
set(arrays "")
set(entries "")
foreach(f index.html style.css app.js api.html api.js openapi.json)
  file(READ ${WEB_DIR}/${f} content HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${content}")
  if(f STREQUAL "index.html")
    set(path "/")
    set(type "text/html; charset=utf-8")
  elseif(f MATCHES "\\.html$")
    set(path "/${f}")
    set(type "text/html; charset=utf-8")
  elseif(f MATCHES "\\.json$")
    set(path "/${f}")
    set(type "application/json")
  elseif(f MATCHES "\\.css$")
    set(path "/${f}")
    set(type "text/css; charset=utf-8")
  else()
    set(path "/${f}")
    set(type "text/javascript; charset=utf-8")
  endif()
  string(MAKE_C_IDENTIFIER ${f} id)
  string(APPEND arrays "constexpr char k_${id}[] = {${bytes}};\n")
  string(APPEND entries "    {\"${path}\", \"${type}\", std::string_view(k_${id}, sizeof k_${id})},\n")
endforeach()
file(WRITE ${OUTPUT}.tmp
"// Generated from server/web/ by server/embed_web.cmake; do not edit.
#include \"server/web_assets.h\"

namespace qm::server {
namespace {

${arrays}
const Asset kAssets[] = {
${entries}};

}  // namespace

const Asset* findAsset(std::string_view path) {
  if (path == \"/index.html\") path = \"/\";
  for (const auto& a : kAssets) {
    if (a.path == path) return &a;
  }
  return nullptr;
}

}  // namespace qm::server
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
