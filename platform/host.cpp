#include "platform/host.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "platform/filesystem.h"
#include "platform/text.h"

#ifndef QM_INSTALL_DATADIR
#define QM_INSTALL_DATADIR "/usr/local/share/querymend/Dictionaries/"
#endif

namespace qm::host {

namespace {

// A folder as the loaders want it: one "/" between components and one at the
// end. A doubled "/" (easily left by a script that joins "$DIR/" and "/x")
// would trip the loaders' rule that the text after the last "//" is an
// absolute path, and every dictionary of the folder would go missing.
std::u16string folderPath(std::u16string_view s) {
  std::u16string out;
  out.reserve(s.size() + 1);
  for (const char16_t c : s) {
    if (c != u'/' || out.empty() || out.back() != u'/') out += c;
  }
  if (out.empty() || out.back() != u'/') out += u'/';
  return out;
}

std::u16string findLibraryFolder() {
  Dl_info info{};
  // Any function of this library names the file it was loaded from.
  if (::dladdr(reinterpret_cast<void*>(&libraryFolder), &info) == 0 || !info.dli_fname || !*info.dli_fname)
    return u"./";
  std::string file = info.dli_fname;
  if (char* real = ::realpath(file.c_str(), nullptr)) {
    file = real;
    std::free(real);
  }
  const auto slash = file.rfind('/');
  if (slash == std::string::npos) return u"./";
  return text::fromUtf8(file.substr(0, slash + 1));
}

bool isFolder(std::u16string_view path) {
  struct stat st;
  return ::stat(text::toUtf8(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Identifiers are matched without regard to case, as hosts match them.
struct Registry {
  std::shared_mutex lock;
  std::unordered_map<std::u16string, Factory> classes;
};

Registry& registry() {
  static Registry* const r = new Registry();  // never destroyed, like the store
  return *r;
}

}  // namespace

std::u16string libraryFolder() {
  static const std::u16string folder = findLibraryFolder();
  return folder;
}

std::u16string dictionaryFolder() {
  if (const char* env = std::getenv("QUERYMEND_DICTIONARIES"); env && *env) return folderPath(text::fromUtf8(env));
  const std::u16string beside = fs::resolve(libraryFolder() + u"Dictionaries");
  if (isFolder(beside)) return folderPath(beside);
  return text::fromUtf8(QM_INSTALL_DATADIR);
}

void registerClass(std::u16string_view progId, Factory factory) {
  Registry& r = registry();
  std::unique_lock guard(r.lock);
  r.classes[text::toUpper(progId)] = std::move(factory);
}

std::shared_ptr<void> createObject(std::u16string_view progId) {
  Registry& r = registry();
  Factory factory;
  {
    std::shared_lock guard(r.lock);
    const auto it = r.classes.find(text::toUpper(progId));
    if (it == r.classes.end()) return nullptr;
    factory = it->second;
  }
  // Called outside the lock: a factory may itself register or create classes.
  return factory ? factory() : nullptr;
}

}  // namespace qm::host
