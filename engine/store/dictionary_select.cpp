// Languages and custom dictionaries: which dictionaries an engine checks
// against, and making sure each selected one has its buckets in the store.
//
// Loads run on the request's thread without a lock (see the store's contract):
// two requests that find the same dictionary unbuilt both build it and write
// the same content.
#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/orthex_checker.h"
#include "engine/store/dictionary_errors.h"
#include "engine/store/dictionary_snapshot.h"
#include "platform/error.h"
#include "platform/filesystem.h"
#include "platform/registry.h"
#include "platform/shared_store.h"
#include "platform/text.h"

namespace qm::engine {
namespace {

constexpr double kMaxWordListSize = 500000;
constexpr std::size_t kMaxLanguages = 14;

bool isDigits(std::u16string_view s) {
  if (s.empty()) return false;
  for (char16_t c : s)
    if (c < u'0' || c > u'9') return false;
  return true;
}

// Whether `rest` (a property name after "ORTHEX." and an identifier) is one of
// the suffixes of the naming scheme. Matching the whole scheme rather than a
// prefix keeps the properties of a longer identifier (array "XY" beside "X",
// file "X.TXT" beside "X") out of reach.
bool ownSuffix(std::u16string_view rest) {
  if (rest == u".RANKED" || rest == u".LOADED" || rest == u".TIMELOADED" || rest == u"_MODIFIED_DATE") return true;
  for (std::u16string_view bucket : {kWordsSection, kPhoneticSection})
    if (rest.starts_with(bucket) && isDigits(rest.substr(bucket.size()))) return true;
  return false;
}

// A build without any usable word: every property of this identifier becomes
// Null, so lookups find nothing and the next request builds again.
void clearDictionaryProperties(std::u16string_view id) {
  const std::u16string stem = dictionaryPropertyStem(id);
  for (const std::u16string& name : SharedStore::instance().names(kGroup)) {
    if (name.size() > stem.size() && name.starts_with(stem) && ownSuffix(std::u16string_view(name).substr(stem.size())))
      OrthexChecker::SharedProperySave(kGroup, name, Variant::null());
  }
}

// The first `count` sections of a dictionary text; fewer when it has fewer.
std::vector<std::u16string_view> sections(std::u16string_view text, std::size_t count) {
  std::vector<std::u16string_view> out;
  if (text.empty()) return out;
  std::size_t start = 0;
  while (out.size() < count) {
    const auto at = text.find(OrthexChecker::kSectionSeparator, start);
    if (at == std::u16string_view::npos) {
      out.push_back(text.substr(start));
      break;
    }
    out.push_back(text.substr(start, at - start));
    start = at + OrthexChecker::kSectionSeparator.size();
  }
  return out;
}

// A language name names a file in the dictionary folder and nothing else: a
// separator or a parent step would reach outside it, and "./" spellings would
// store one dictionary under ever new identifiers.
bool holdsPath(std::u16string_view name) {
  return name.find_first_of(u"/\\") != std::u16string_view::npos || name.find(u"..") != std::u16string_view::npos;
}

// Language files that failed to load, with the version of the file that
// failed: the same version fails the same way, so it is not read again (a
// damaged file of hundreds of megabytes would cost that much per request).
// Keyed by the paths of installed files only, so it stays small.
struct FailedLoad {
  fs::FileStamp stamp;
  Error error;
};
struct FailedLoadsTag {};
Registry<FailedLoad>& failedLoads() { return Registry<FailedLoad>::processWide<FailedLoadsTag>(); }

// The same version: same file, size and modification time. The change time
// is left out: it moves on a mere chmod, which does not mend a damaged file.
bool sameVersion(const fs::FileStamp& a, const fs::FileStamp& b) {
  return a.size == b.size && a.mtimeNs == b.mtimeNs && a.inode == b.inode && a.device == b.device;
}

std::optional<Error> rememberedFailure(const std::u16string& path, const std::optional<fs::FileStamp>& stamp) {
  if (!stamp) return std::nullopt;
  const auto failed = failedLoads().find(path);
  if (!failed || !sameVersion(failed->stamp, *stamp)) return std::nullopt;
  return failed->error;
}

void rememberFailure(const std::u16string& path, const std::optional<fs::FileStamp>& stamp, const Error& error) {
  // A file that cannot be opened costs nothing to try again, and permissions
  // may be mended without touching the file.
  if (!stamp || error.number() == kPermissionDenied || error.number() == kFileNotFound) return;
  failedLoads().publish(path, std::make_shared<const FailedLoad>(FailedLoad{*stamp, error}));
}

void forgetFailure(const std::u16string& path) { failedLoads().publish(path, nullptr); }

bool isSet(const Variant& v) { return !v.isEmpty() && !v.isNull() && !(v.isString() && v.string().empty()); }

Date now() { return std::chrono::system_clock::now(); }

}  // namespace

std::vector<std::u16string> OrthexChecker::ListDictionaries() const {
  std::vector<std::u16string> names;
  for (const std::u16string& file : fs::listFolder(strDictionaryPath)) {
    if (file.size() < 4 || text::toLower(std::u16string_view(file).substr(file.size() - 4)) != u".dic") continue;
    // Only what the loader would accept: a hidden or odd entry listed here
    // would make every selection of all languages fail.
    if (!FileExists(strDictionaryPath + file)) continue;
    names.push_back(file.substr(0, file.size() - 4));
  }
  // In name order: which languages fit in the selection, and the list an
  // error shows, must not depend on the order the file system lists files in.
  std::sort(names.begin(), names.end());
  return names;
}

Variant OrthexChecker::AddDictionary(std::u16string_view DictName) {
  // A language is selected and stored under the name of its installed file,
  // whatever case the caller spells it in, so one file is one dictionary.
  std::u16string id(DictName);
  if (!holdsPath(id) && !SharedProperyLoad(kGroup, dictionaryProperty(id, u".LOADED")).isTrue()) {
    std::vector<std::u16string> installed;
    try {
      installed = ListDictionaries();
    } catch (const Error&) {
      // The loader reports the missing dictionary.
    }
    if (std::find(installed.begin(), installed.end(), id) == installed.end()) {
      const auto match = std::find_if(installed.begin(), installed.end(),
                                      [&](const std::u16string& name) { return text::sameIgnoringCase(name, id); });
      if (match != installed.end()) id = *match;
    }
  }
  if (getDictionaryPosition(id) != -1) return false;
  if (arrDictionaryList.size() >= kMaxLanguages) return false;
  arrDictionaryList.push_back(id);
  return LoadLanguageDictionary(id);
}

Variant OrthexChecker::LoadLanguageDictionary(std::u16string_view name) {
  const std::u16string loadedName = dictionaryProperty(name, u".LOADED");
  if (!holdsPath(name) && SharedProperyLoad(kGroup, loadedName).isTrue()) return true;

  std::u16string fileName = strDictionaryPath;
  fileName += name;
  fileName += u".dic";
  const std::u16string path = ResolveDictionaryPath(fileName);
  if (holdsPath(name) || !FileExists(path)) {
    std::vector<std::u16string> installed;
    try {
      installed = ListDictionaries();
    } catch (const Error&) {
      // The missing dictionary is the error to report; an unreadable folder
      // only leaves the list of alternatives empty.
    }
    raiseLanguageMissing(name, installed);
  }

  const std::optional<fs::FileStamp> stamp = fs::stamp(path);
  if (auto failed = rememberedFailure(path, stamp)) throw *failed;
  try {
    const std::u16string content = ReadTextFile(path, intMaxFileBytes);
    const std::vector<std::u16string_view> parts = sections(content, 3);
    // Checked before anything is stored, so a damaged file leaves no half
    // dictionary behind; ".LOADED" stays unset.
    if (parts.size() < 2) raiseDictionaryDamaged(name);

    StoreDictionary(name, parts[0], parts[1]);
    if (parts.size() > 2) SharedProperySave(kGroup, dictionaryProperty(name, u".RANKED"), Variant(parts[2]));
  } catch (const Error& error) {
    rememberFailure(path, stamp, error);
    throw;
  }
  forgetFailure(path);
  SharedProperySave(kGroup, loadedName, true);
  if (const int position = getDictionaryPosition(name); position >= 0) forgetCachedBuckets(position);
  return true;
}

Variant OrthexChecker::addCustomDictionary(const Variant& Filename) { return LoadDictArrayCustom(Filename); }

Variant OrthexChecker::LoadDictArrayCustom(const Variant& strPath) {
  const std::u16string file = text::toUpper(text::trim(strPath.toText()));
  const std::u16string id = u"APP_CUSTOM_" + file;
  if (getDictionaryPosition(id) == -1) arrDictionaryList.push_back(id);

  const std::u16string timeName = dictionaryProperty(id, u".TIMELOADED");
  const Variant before = SharedProperyLoad(kGroup, timeName);
  if (isSet(before)) {
    const std::u16string path = ResolveDictionaryPath(strDictionaryPath + file);
    if (!FileExists(path)) raiseCustomDictionaryMissing(path);
    if (before.isDate() && !(GetFileModifiedDate(path) > before.date())) return {};
  }

  // Saved before building so that a concurrent request for the same file
  // skips the build instead of repeating it.
  SharedProperySave(kGroup, timeName, now());
  Variant built;
  try {
    built = Build_dictionary(Variant(file), kMaxWordListSize, false);
  } catch (...) {
    // A failed build must not look current: with the new time kept, a file
    // that appears later with an older date would never be read.
    SharedProperySave(kGroup, timeName, before);
    throw;
  }
  storeBuiltDictionary(id, built);
  return true;
}

Variant OrthexChecker::LoadDictArrayCustom_From_Array(const Variant& strID, const Variant& arrArray,
                                                      const Variant& binOverWrite) {
  const std::u16string given = strID.toText();
  if (text::trim(given).empty()) return {};
  const std::u16string id = u"APP_CUSTOM_ARRAY_" + text::toUpper(given);
  if (getDictionaryPosition(id) == -1) arrDictionaryList.push_back(id);

  const std::u16string dateName = dictionaryProperty(id, u"_MODIFIED_DATE");
  if (!binOverWrite.isTrue() && SharedProperyLoad(kGroup, dateName).isDate()) return {};
  if (!arrArray.isArray()) return {};

  const Variant built = Build_dictionary(arrArray, kMaxWordListSize, true);
  if (storeBuiltDictionary(id, built)) SharedProperySave(kGroup, dateName, now());
  return true;
}

Variant OrthexChecker::getCustomDictionaryModifiedDate(const Variant& strDict) {
  const std::u16string name = text::toUpper(text::trim(strDict.toText()));
  const Variant built = SharedProperyLoad(kGroup, u"ORTHEX.APP_CUSTOM_ARRAY_" + name + u"_MODIFIED_DATE");
  if (built.isDate()) return built;
  const std::u16string path = ResolveDictionaryPath(strDictionaryPath + name);
  if (FileExists(path)) return GetFileModifiedDate(path);
  return Variant::null();
}

bool OrthexChecker::storeBuiltDictionary(std::u16string_view id, const Variant& built) {
  const std::vector<std::u16string_view> parts =
      built.isString() ? sections(built.string(), 2) : std::vector<std::u16string_view>{};
  const bool stored = parts.size() >= 2;
  if (stored) {
    StoreDictionary(id, parts[0], parts[1]);
  } else {
    publishSnapshot(id, std::make_shared<const DictionarySnapshot>());
    clearDictionaryProperties(id);
  }
  // This engine may hold buckets of the earlier build; mixing them with the
  // new ones would resolve phonetic references against the wrong words.
  if (const int position = getDictionaryPosition(id); position >= 0) forgetCachedBuckets(position);
  return stored;
}

}  // namespace qm::engine
