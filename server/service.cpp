#include "server/service.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "component/querymend.h"
#include "platform/error.h"
#include "platform/text.h"
#include "platform/word_list_text.h"
#include "server/http_server.h"
#include "server/metrics.h"
#include "server/site_lists.h"
#include "server/web_assets.h"
#include "server/word_alignment.h"

namespace qm::server {
namespace {

using json = nlohmann::ordered_json;

// The errors the service raises itself (bad requests) carry the library's
// source; errors of the component keep their own number and source.
constexpr const auto& kSource = kComponentSource;

// An answer that is an error: the HTTP status and the error body.
struct Failure {
  int status;
  Error error;
};

[[noreturn]] void fail(int status, int number, const std::string& description) {
  throw Failure{status, Error(number, kSource, text::fromUtf8(description))};
}

// An answer's body: one line of JSON (text that is not UTF-8 shown as U+FFFD).
std::string jsonText(const json& body) { return body.dump(-1, ' ', false, json::error_handler_t::replace) + "\n"; }

// An error description on one line: the engine's messages keep the line
// breaks of their original dialog boxes ("\r\n"), which a JSON client would
// show as they are. Each run of control characters becomes one blank.
std::string oneLine(std::string_view s) {
  std::string out;
  bool gap = false;
  for (char c : s) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      gap = true;
      continue;
    }
    if (gap && !out.empty() && out.back() != ' ' && c != ' ') out += ' ';
    gap = false;
    out += c;
  }
  return out;
}

json errorJson(const Error& e) {
  return {{"number", e.number()},
          {"source", text::toUtf8(e.source())},
          {"description", oneLine(text::toUtf8(e.description()))}};
}

// 64-bit FNV-1a: the same on every replica, unlike std::hash.
std::uint64_t digest(std::string_view bytes, std::uint64_t seed = 0) {
  std::uint64_t h = 0xcbf29ce484222325ULL ^ seed;
  for (char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ULL;
  }
  return h;
}

// A strong validator of an answer: a digest of its body and of `salt` (the
// site word lists' digest), so replicas that give the same answer give the
// same tag.
std::string entityTag(std::string_view body, std::uint64_t salt) {
  const std::uint64_t h = digest(body, salt);
  char out[20];
  std::snprintf(out, sizeof out, "\"%016llx\"", static_cast<unsigned long long>(h));
  return out;
}

// Whether an If-None-Match header names `tag` (or is "*"). Weak tags
// compare by their opaque part, as RFC 9110 says for this header.
bool matchesTag(std::string_view header, std::string_view tag) {
  while (!header.empty()) {
    const auto comma = header.find(',');
    std::string_view one = header.substr(0, comma);
    while (!one.empty() && (one.front() == ' ' || one.front() == '\t')) one.remove_prefix(1);
    while (!one.empty() && (one.back() == ' ' || one.back() == '\t')) one.remove_suffix(1);
    if (one.rfind("W/", 0) == 0) one.remove_prefix(2);
    if (one == "*" || one == tag) return true;
    if (comma == std::string_view::npos) break;
    header.remove_prefix(comma + 1);
  }
  return false;
}

// Queries one POST /v1/correct may carry in "queries".
constexpr std::size_t kMostBatchQueries = 100;

std::string errorBody(const Error& e) { return jsonText({{"error", errorJson(e)}}); }

// The status a component error answers with, by the catalogue's kind: the
// visitor's fault is 4xx (413 for a query over the length or token limit),
// a file or folder the service lacks is 503 (the balancer may look
// elsewhere), anything else a fault of the service, 500.
int statusOf(const Error& e) {
  switch (errorKind(e.number())) {
    case ErrorKind::kCaller:
      return e.number() == kQueryTooLong || e.number() == kQueryTooManyTokens ? 413 : 400;
    case ErrorKind::kMissing: return 503;
    case ErrorKind::kSystem: break;
  }
  return 500;
}

// Text from the visitor (a key, a path, a method) as messages and the log
// show it: cut to `most` bytes, anything but plain ASCII shown as '?'.
std::string printable(std::string_view s, std::size_t most) {
  std::string out;
  for (char c : s.substr(0, most)) out += (c >= 0x20 && c < 0x7F) ? c : '?';
  return out;
}

constexpr std::size_t kShownKeyBytes = 64;
constexpr std::size_t kShownPathBytes = 200;

// A JSON body as the routes take it: a request holds a few parameters or a
// list of words, so nesting and member names beyond a handful are refused as
// they come, before they cost anything (an object's members are kept in
// order, and so found by a linear search). `watch` sees each parse event.
constexpr int kMostJsonDepth = 8;
constexpr std::size_t kMostJsonMembers = 64;

template <typename Watch>
json parseLimited(const std::string& body, Watch&& watch) {
  std::size_t members = 0;
  json::parser_callback_t limit = [&](int depth, json::parse_event_t event, json& parsed) {
    if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
        depth >= kMostJsonDepth) {
      fail(400, kInvalidArgument,
           "JSON body nested too deeply: at most " + std::to_string(kMostJsonDepth) + " levels.");
    }
    if (event == json::parse_event_t::key && ++members > kMostJsonMembers) {
      fail(400, kInvalidArgument,
           "JSON body with too many members: at most " + std::to_string(kMostJsonMembers) + ".");
    }
    watch(depth, event, parsed);
    return true;
  };
  try {
    return json::parse(body, limit);
  } catch (const json::parse_error& e) {
    fail(400, kInvalidArgument, std::string("Malformed JSON body: ") + e.what());
  }
}

// The parameters of one request, from the query string of a GET or the
// members of a POST's JSON object, so both forms are checked by one set of
// rules: a parameter given twice, of the wrong type, or not UTF-8 is refused.
class Params {
 public:
  static Params fromQuery(const std::multimap<std::string, std::string>& params) {
    Params p;
    for (const auto& [key, value] : params) {
      if (!text::isUtf8(value))
        fail(400, kInvalidArgument, "Parameter '" + printable(key, kShownKeyBytes) + "' is not valid UTF-8.");
      p.values_.emplace(key, json(value));
    }
    return p;
  }

  static Params fromJson(const std::string& body) {
    Params p;
    std::unordered_set<std::string> seen;
    std::vector<std::string> doubled;
    // Duplicate members are legal JSON, but which one wins is up to the
    // parser: refuse them, as a doubled query parameter is refused.
    const json value = parseLimited(body, [&](int depth, json::parse_event_t event, json& parsed) {
      if (event == json::parse_event_t::key && depth == 1 && parsed.is_string()) {
        if (!seen.insert(parsed.get<std::string>()).second) doubled.push_back(parsed.get<std::string>());
      }
    });
    if (!value.is_object()) fail(400, kTypeMismatch, "The JSON body must be an object of parameters.");
    for (auto& [key, member] : value.items()) p.values_.emplace(key, member);
    for (const auto& key : doubled) p.values_.emplace(key, json());
    return p;
  }

  // The one value of a text parameter, or nothing when it is absent.
  std::optional<std::string> text(const std::string& name) const {
    const json* value = one(name);
    if (!value) return std::nullopt;
    if (!value->is_string()) fail(400, kTypeMismatch, "Parameter '" + name + "' must be a string.");
    return value->get<std::string>();
  }

  std::string requiredText(const std::string& name) const {
    auto value = text(name);
    if (!value) fail(400, kInvalidArgument, "Missing parameter '" + name + "'.");
    return *value;
  }

  // A result count, read as the library reads one: any number (or its
  // decimal text) is rounded to the nearest whole number, halves to even,
  // and held to 1..1025, so 0 and -1 ask for one answer and 5000 for 1025.
  // Anything else is refused (13, type mismatch). Nothing when absent.
  std::optional<int> limit(const std::string& name) const {
    const json* value = one(name);
    if (!value) return std::nullopt;
    double d = std::numeric_limits<double>::quiet_NaN();
    if (value->is_number()) {
      d = value->get<double>();
    } else if (value->is_string()) {
      std::string_view s = value->get_ref<const std::string&>();
      // from_chars reads no sign of its own but '-'; "+2" is a number too.
      if (s.size() > 1 && s.front() == '+' && s[1] != '-') s.remove_prefix(1);
      const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
      if (s.empty() || ec != std::errc() || end != s.data() + s.size()) d = std::numeric_limits<double>::quiet_NaN();
    }
    if (!std::isfinite(d)) {
      fail(400, kTypeMismatch,
           "Parameter '" + name + "' must be a number; it is rounded to a whole number and held to 1.." +
               std::to_string(Querymend::kMaxAlternatives) + ".");
    }
    return static_cast<int>(Querymend::getAlternativesCount(Variant(d)));
  }

  // The strings of a list parameter (a JSON array of strings), or nothing
  // when absent.
  std::optional<std::vector<std::string>> textList(const std::string& name) const {
    const json* value = one(name);
    if (!value) return std::nullopt;
    if (!value->is_array()) fail(400, kTypeMismatch, "Parameter '" + name + "' must be a list of strings.");
    std::vector<std::string> out;
    out.reserve(value->size());
    for (const auto& item : *value) {
      if (!item.is_string()) fail(400, kTypeMismatch, "Parameter '" + name + "' must be a list of strings.");
      out.push_back(item.get<std::string>());
    }
    return out;
  }

  bool has(const std::string& name) const { return values_.count(name) > 0; }

 private:
  const json* one(const std::string& name) const {
    const auto n = values_.count(name);
    if (n == 0) return nullptr;
    if (n > 1) fail(400, kInvalidArgument, "Parameter '" + name + "' is given more than once.");
    return &values_.find(name)->second;
  }

  std::multimap<std::string, json> values_;
};

// Compares without leaving the position of the first difference in the
// time taken: every byte of the expected token is looked at, whatever came.
bool sameToken(std::string_view expected, std::string_view given) {
  unsigned char diff = expected.size() == given.size() ? 0 : 1;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const char g = i < given.size() ? given[i] : '\0';
    diff |= static_cast<unsigned char>(expected[i] ^ g);
  }
  return diff == 0;
}

// The metrics label of the request being answered on this thread.
thread_local std::size_t requestEndpoint = 0;

struct Route {
  std::string_view endpoint;  // the metrics label
  bool get = false;
  bool post = false;
  bool put = false;
};

}  // namespace

struct Service::Impl : http::Application {
  ServiceOptions options;
  // The start-up options as the components are built from them.
  Configuration configuration;
  // The start-up languages and banned words as every component is given them.
  std::unique_ptr<http::Server> http;
  Metrics metrics;
  std::atomic<bool> ready{false};
  std::atomic<bool> stopRequested{false};
  std::size_t bodyCap = 0;
  std::mutex logMutex;

  // Site word lists sent by PUT /v1/custom/{id}: identifier -> words. Every
  // request adds them to its component; a new list replaces the whole map so
  // requests copy one pointer under the lock.
  using CustomLists = std::vector<std::pair<std::u16string, Variant>>;
  std::mutex customMutex;       // guards customLists
  std::mutex customBuildMutex;  // one rebuild at a time
  std::shared_ptr<const CustomLists> customLists = std::make_shared<CustomLists>();
  // A digest of customLists' words, part of every ETag, so a cached answer is
  // revalidated afresh once a list changes. Guarded by customMutex.
  std::uint64_t customDigest = 0;

  // The site-list folder and the thread that watches it (options.siteLists).
  std::unique_ptr<SiteListFolder> siteLists;
  std::thread siteListWatcher;
  std::mutex watchMutex;
  std::condition_variable watchWake;
  bool watchStop = false;  // guarded by watchMutex

  explicit Impl(ServiceOptions o) : options(std::move(o)) {
    if (options.dictionaries) {
      std::error_code ec;
      auto absolute = std::filesystem::absolute(*options.dictionaries, ec);
      std::string path = ec ? *options.dictionaries : absolute.lexically_normal().string();
      if (path.empty() || path.back() != '/') path += '/';
      configuration.dictionaryFolder = text::fromUtf8(path);
    } else {
      configuration.dictionaryFolder = Querymend::defaultDictionaryFolder().toText();
    }
    configuration.mode = text::fromUtf8(options.mode);
    if (options.languages) configuration.languages = text::fromUtf8(*options.languages);
    for (const auto& file : options.customs) configuration.customDictionaries.push_back(text::fromUtf8(file));
    if (options.banned) configuration.bannedWords = text::split(text::fromUtf8(*options.banned), u",");
    // A JSON body may spell a character of the query with six bytes ("\u0001").
    bodyCap = options.maxQueryBytes * 6 + 4096;
    if (options.siteLists) {
      siteLists = std::make_unique<SiteListFolder>(
          *options.siteLists, SiteListFolder::Limits{options.maxCustomLists, options.maxCustomBytes},
          [](const std::string& warning) { std::fprintf(stderr, "querymend-server: %s\n", warning.c_str()); });
      reloadSiteLists();
    }
    warmUp();
    setUpHttp();
    if (siteLists) siteListWatcher = std::thread([this] { watchSiteLists(); });
  }

  ~Impl() { stopWatching(); }

  void stopWatching() {
    {
      std::lock_guard lock(watchMutex);
      watchStop = true;
    }
    watchWake.notify_all();
    if (siteListWatcher.joinable()) siteListWatcher.join();
  }

  // ----- Site-list folder -----

  // Takes the folder's lists when a file changed: each new or different list is
  // built into the store with overwrite (in one step, so a request reads the
  // old list or the new one, never part of each), then the set is published
  // for later requests.
  void reloadSiteLists() {
    std::lock_guard build(customBuildMutex);
    auto found = siteLists->scan();
    if (!found) return;
    auto lists = std::make_shared<CustomLists>();
    std::unique_ptr<Querymend> c;
    for (auto& list : *found) {
      const std::u16string key = text::toUpper(text::fromUtf8(list.id));
      const auto old = std::find_if(customLists->begin(), customLists->end(),
                                    [&](const auto& e) { return e.first == key; });
      Variant array = Variant::fromStrings(std::move(list.words));
      if (old == customLists->end() || !(old->second == array)) {
        // Only the store's copy is built here: no language is selected, so
        // a damaged dictionary in the folder cannot stop it.
        if (!c) {
          Configuration bare;
          bare.dictionaryFolder = configuration.dictionaryFolder;
          bare.languages = u"NONE";
          c = std::make_unique<Querymend>(bare);
        }
        c->addCustomDictionaryFromArray(Variant(key), array, true);
        if (options.accessLog) {
          std::fprintf(stderr, "querymend-server: site word list %s: %zu words\n", list.id.c_str(),
                       array.toStrings().size());
        }
      }
      lists->emplace_back(key, std::move(array));
    }
    publish(std::move(lists));
  }

  void watchSiteLists() {
    const auto interval = std::chrono::milliseconds(std::max(1, options.siteListsPollMs));
    std::unique_lock lock(watchMutex);
    while (!watchWake.wait_for(lock, interval, [this] { return watchStop; })) {
      lock.unlock();
      try {
        reloadSiteLists();
      } catch (const Error& e) {
        // A list the store refuses keeps the lists as they were; the next
        // change of the folder tries again.
        std::fprintf(stderr, "querymend-server: site word lists not reloaded: %s\n",
                     text::toUtf8(e.description()).c_str());
      } catch (const std::exception& e) {
        std::fprintf(stderr, "querymend-server: site word lists not reloaded: %s\n", e.what());
      }
      lock.lock();
    }
  }

  // ----- Components -----

  void publish(std::shared_ptr<const CustomLists> lists) {
    std::string all;
    for (const auto& [id, words] : *lists) {
      all += text::toUtf8(id) + '\n';
      for (const auto& w : words.toStrings()) all += text::toUtf8(w) + '\n';
      all += '\0';
    }
    const std::uint64_t d = digest(all);
    std::lock_guard lock(customMutex);
    customLists = std::move(lists);
    customDigest = d;
  }

  std::uint64_t currentCustomDigest() {
    std::lock_guard lock(customMutex);
    return customDigest;
  }

  std::shared_ptr<const CustomLists> currentCustomLists() {
    std::lock_guard lock(customMutex);
    return customLists;
  }

  // A component as the page host makes one, with the start-up options, the
  // site word lists and the request's languages and mode applied (the
  // service's mode unless the request names one; any other is error 5). The
  // component matches a visitor's language names with the installed ones,
  // without regard to case, and refuses any other (100), so a name from a
  // visitor never reaches a file path.
  //
  // Without a choice (the request's or the start-up one) it selects every
  // installed language that loads: a damaged file dropped into the folder
  // costs only its own language, named in the log and in /readyz
  // (`skipped` receives it), while a request that names it gets its error.
  std::unique_ptr<Querymend> component(const std::optional<std::string>& lang,
                                       const std::optional<std::string>& mode = std::nullopt,
                                       std::vector<LanguageFailure>* skipped = nullptr) {
    Configuration request = configuration;
    if (lang) request.languages = text::fromUtf8(*lang);
    if (mode) request.mode = text::fromUtf8(*mode);
    const bool everyLanguage = !request.languages;
    std::vector<std::u16string> customs;
    if (everyLanguage) {
      // Selecting the loadable languages replaces the selection: the custom
      // lists come after it.
      request.languages = u"NONE";
      customs = std::move(request.customDictionaries);
      request.customDictionaries.clear();
    }
    auto q = std::make_unique<Querymend>(request);
    if (everyLanguage) {
      auto failures = q->selectLoadableLanguages();
      if (!failures.empty()) noteSkipped(failures);
      if (skipped) *skipped = std::move(failures);
      for (const auto& file : customs) q->addCustomDictionary(Variant(file));
    }
    // Held for the loop: a range over *currentCustomLists() would outlive
    // the pointer, and a list replaced meanwhile would be freed under it.
    const auto lists = currentCustomLists();
    for (const auto& [id, words] : *lists) q->addCustomDictionaryFromArray(Variant(id), words, false);
    return q;
  }

  std::unique_ptr<Querymend> component(const Params& p) { return component(p.text("lang"), p.text("mode")); }

  // Each damaged dictionary is logged once per error, not on every request.
  std::mutex skippedMutex;
  std::unordered_set<std::u16string> skippedLogged;

  void noteSkipped(const std::vector<LanguageFailure>& failures) {
    std::lock_guard lock(skippedMutex);
    for (const auto& f : failures) {
      const std::u16string key = f.name + u'\n' + f.error.description();
      if (!skippedLogged.insert(key).second) continue;
      std::fprintf(stderr, "querymend-server: language '%s' skipped (%s.dic): error %d (%s): %s\n",
                   text::toUtf8(f.name).c_str(), text::toUtf8(f.name).c_str(), f.error.number(),
                   text::toUtf8(f.error.source()).c_str(), text::toUtf8(f.error.description()).c_str());
    }
  }

  void warmUp() {
    // The component ignores a word list it cannot read (a page must not fail
    // for it); at start-up a missing file, or a folder without any
    // dictionary, is a mistake worth stopping for, and so is one whose every
    // dictionary is damaged.
    Configuration startUp = configuration;
    startUp.requireDictionary = true;
    Querymend::validate(startUp);
    std::vector<LanguageFailure> skipped;
    auto first = component(std::nullopt, std::nullopt, &skipped);
    if (options.customs.empty() && first->getSelectedDictionaries().toStrings().empty() && !skipped.empty()) {
      throw skipped.front().error;
    }
    // The first correction of a process builds the lookup indexes of the
    // ranked lists; done here, no visitor waits for it.
    first->getSuggestionString(Variant(u"teh qiuck"));
    countDictionaries(*first);
    ready = true;
    metrics.setReady(true);
  }

  void countDictionaries(Querymend& q) {
    long languages = 0;
    long customs = 0;
    for (const auto& id : q.getSelectedDictionaries().toStrings()) {
      (text::startsWith(id, u"APP_CUSTOM_") ? customs : languages) += 1;
    }
    metrics.setDictionaries(languages, customs);
  }

  // ----- Requests -----

  // The body's size was checked by dispatch.
  static Params params(const http::Request& req) {
    if (req.method == "POST") return Params::fromJson(req.body);
    return Params::fromQuery(req.params);
  }

  // The same words whether the route or the transport (a body over its cap) refuses.
  std::string tooLargeText() const {
    return "Request too large: a query may hold at most " + std::to_string(options.maxQueryBytes) + " bytes.";
  }

  [[noreturn]] void tooLarge() { fail(413, kInvalidArgument, tooLargeText()); }

  std::string queryText(const Params& p, const std::string& name) {
    std::string value = p.requiredText(name);
    if (value.size() > options.maxQueryBytes) tooLarge();
    return value;
  }

  static json strings(const std::vector<std::u16string>& list) {
    json out = json::array();
    for (const auto& s : list) out.push_back(text::toUtf8(s));
    return out;
  }

  // One query, or a list of them in "queries" (POST only: at most
  // kMostBatchQueries, each within the query size limit, and the body within
  // the request limit as always) answered by one component in order.
  json correct(const Params& p) {
    if (!p.has("queries")) {
      const std::string q = queryText(p, "q");
      auto c = component(p);
      return correctOne(*c, q);
    }
    if (p.has("q")) fail(400, kInvalidArgument, "Give either 'q' or 'queries', not both.");
    const auto queries = *p.textList("queries");
    if (queries.size() > kMostBatchQueries) {
      fail(400, kInvalidArgument,
           "Too many queries: at most " + std::to_string(kMostBatchQueries) + " in one request.");
    }
    for (const auto& q : queries) {
      if (q.size() > options.maxQueryBytes) tooLarge();
    }
    auto c = component(p);
    json results = json::array();
    for (const auto& q : queries) results.push_back(correctOne(*c, q));
    return {{"results", std::move(results)}};
  }

  static json correctOne(Querymend& c, const std::string& q) {
    const std::u16string query = text::fromUtf8(q);
    const std::u16string corrected = c.getSuggestionString(Variant(query)).toText();
    // The classic mode drops every word it cannot correct; a query of such
    // words alone comes back blank, which proposes nothing.
    const bool changed = !text::trim(corrected).empty();
    json words = json::array();
    const std::u16string& shown = changed ? corrected : query;
    for (const auto& change : alignWords(query, shown)) {
      words.push_back({{"kind", kindName(change.kind)},
                       {"text", text::toUtf8(std::u16string_view(query).substr(change.query.start,
                                                                               change.query.end - change.query.start))},
                       {"replacement", text::toUtf8(std::u16string_view(shown).substr(
                                           change.corrected.start, change.corrected.end - change.corrected.start))},
                       {"start", change.query.start},
                       {"end", change.query.end},
                       {"correctedStart", change.corrected.start},
                       {"correctedEnd", change.corrected.end}});
    }
    return {{"query", q}, {"corrected", text::toUtf8(corrected)}, {"changed", changed}, {"words", std::move(words)}};
  }

  json alternatives(const Params& p) {
    const std::string q = queryText(p, "q");
    const int max = p.limit("max").value_or(Querymend::kDefaultAlternatives);
    auto c = component(p);
    const Variant result = c->getSuggestionArray(Variant(text::fromUtf8(q)), Variant(max));
    return {{"query", q},
            {"alternatives", strings(result.isArray() ? result.toStrings() : std::vector<std::u16string>())}};
  }

  json safe(const Params& p) {
    const std::string q = queryText(p, "q");
    auto c = component(p);
    return {{"query", q}, {"safe", text::toUtf8(c->getSafeQuery(Variant(text::fromUtf8(q))).toText())}};
  }

  json check(const Params& p) {
    const std::string word = queryText(p, "word");
    auto c = component(p);
    return {{"word", word}, {"correct", c->checkWord(Variant(text::fromUtf8(word))).isTrue()}};
  }

  json suggest(const Params& p) {
    const std::string word = queryText(p, "word");
    const auto max = p.limit("max");
    auto c = component(p);
    // Under the options of the query calls, so that check and suggest agree with correct.
    auto list = c->getWordSuggestions(Variant(text::fromUtf8(word))).toStrings();
    if (max && list.size() > static_cast<std::size_t>(*max)) list.resize(static_cast<std::size_t>(*max));
    return {{"word", word}, {"suggestions", strings(list)}};
  }

  json languages(const Params&) {
    auto c = component(std::nullopt);
    return {{"languages", strings(c->getLanguagesAsArray().toStrings())}};
  }

  json readiness() {
    if (!ready) fail(503, kInvalidArgument, "Loading the dictionaries.");
    std::unique_ptr<Querymend> c;
    std::vector<LanguageFailure> skipped;
    try {
      c = component(std::nullopt, std::nullopt, &skipped);
    } catch (const Error& e) {
      // Not ready (a folder gone, a chosen dictionary damaged): the balancer should look elsewhere.
      throw Failure{503, e};
    }
    const std::vector<std::u16string> selected = c->getSelectedDictionaries().toStrings();
    countDictionaries(*c);
    json body = {{"ready", true}, {"dictionaries", strings(selected)}};
    // Still ready with the others: a damaged file costs only its language.
    for (const auto& f : skipped) {
      body["skipped"].push_back({{"language", text::toUtf8(f.name)},
                                 {"file", text::toUtf8(f.name) + ".dic"},
                                 {"error", errorJson(f.error)}});
    }
    return body;
  }

  // PUT /v1/custom/{id}
  // Before a PUT's body is read: only the holder of the token may send one.
  void authorize(const http::Request& req) {
    if (!options.adminToken) {
      fail(403, kPermissionDenied, "Site word lists cannot be changed: the service runs without an admin token.");
    }
    const std::string auth = req.get_header_value("Authorization");
    if (req.get_header_value_count("Authorization") != 1 || auth.rfind("Bearer ", 0) != 0) {
      fail(401, kPermissionDenied, "Missing admin token: send 'Authorization: Bearer <token>'.");
    }
    if (!sameToken(*options.adminToken, std::string_view(auth).substr(7))) {
      fail(403, kPermissionDenied, "Wrong admin token.");
    }
  }

  json putCustom(const http::Request& req, const std::string& id) {
    authorize(req);
    if (id.empty() || id.size() > 64 || !std::all_of(id.begin(), id.end(), [](char c) {
          return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
        })) {
      fail(400, kInvalidArgument, "A word list identifier is 1 to 64 letters, digits, '_' or '-'.");
    }
    const json value = parseLimited(req.body, [](int, json::parse_event_t, json&) {});
    if (!value.is_array()) fail(400, kTypeMismatch, "The body must be a JSON array of words.");
    std::vector<std::u16string> words;
    words.reserve(value.size());
    for (const auto& w : value) {
      if (!w.is_string()) fail(400, kTypeMismatch, "The body must be a JSON array of words.");
      words.push_back(text::fromUtf8(w.get_ref<const std::string&>()));
    }
    if (siteLists) return putSiteList(id, value);
    const std::u16string key = text::toUpper(text::fromUtf8(id));
    const Variant array = Variant::fromStrings(std::move(words));

    std::lock_guard build(customBuildMutex);
    auto lists = std::make_shared<CustomLists>(*currentCustomLists());
    auto existing = std::find_if(lists->begin(), lists->end(), [&](const auto& e) { return e.first == key; });
    if (existing == lists->end() && lists->size() >= options.maxCustomLists) {
      fail(400, kInvalidArgument, "Too many site word lists: at most " + std::to_string(options.maxCustomLists) + ".");
    }
    // Built into the store with overwrite; later requests find it built and
    // only add it to their selection.
    auto c = component(std::nullopt);
    c->addCustomDictionaryFromArray(Variant(key), array, true);
    if (existing == lists->end()) {
      lists->emplace_back(key, array);
    } else {
      existing->second = array;
    }
    publish(lists);
    // c selects what a new component would: every list, this one included.
    countDictionaries(*c);
    return {{"id", id}, {"words", value.size()}};
  }

  // With a site-list folder the list is written there, and this replica
  // takes it at once rather than at its next look at the folder.
  json putSiteList(const std::string& id, const json& value) {
    std::vector<std::string> words;
    words.reserve(value.size());
    for (const auto& w : value) words.push_back(w.get<std::string>());
    {
      std::lock_guard build(customBuildMutex);
      const std::u16string key = text::toUpper(text::fromUtf8(id));
      const bool known = std::any_of(customLists->begin(), customLists->end(),
                                     [&](const auto& e) { return e.first == key; });
      if (!known && customLists->size() >= options.maxCustomLists) {
        fail(400, kInvalidArgument,
             "Too many site word lists: at most " + std::to_string(options.maxCustomLists) + ".");
      }
      try {
        siteLists->write(id, words);
      } catch (const std::invalid_argument& e) {
        fail(400, kInvalidArgument, e.what());
      } catch (const std::runtime_error& e) {
        fail(500, kInternalError, e.what());
      }
    }
    reloadSiteLists();
    auto c = component(std::nullopt);
    countDictionaries(*c);
    return {{"id", id}, {"words", value.size()}};
  }

  // ----- HTTP -----

  static const Route* route(const std::string& path) {
    static const std::unordered_map<std::string, Route> routes = {
        {"/v1/correct", {"correct", true, true, false}}, {"/v1/alternatives", {"alternatives", true, true, false}},
        {"/v1/safe", {"safe", true, true, false}},       {"/v1/check", {"check", true, true, false}},
        {"/v1/suggest", {"suggest", true, true, false}}, {"/v1/languages", {"languages", true, false, false}},
        {"/healthz", {"healthz", true, false, false}},   {"/readyz", {"readyz", true, false, false}},
        {"/metrics", {"metrics", true, false, false}},
    };
    static const Route custom{"custom", false, false, true};
    static const Route page{"page", true, false, false};
    if (const auto found = routes.find(path); found != routes.end()) return &found->second;
    if (path.rfind("/v1/custom/", 0) == 0) return &custom;
    if (findAsset(path)) return &page;
    return nullptr;
  }

  static std::string allowed(const Route& r) {
    std::string out;
    auto add = [&](const char* m) { out += out.empty() ? m : std::string(", ") + m; };
    if (r.get) add("GET"), add("HEAD");
    if (r.post) add("POST");
    if (r.put) add("PUT");
    add("OPTIONS");
    return out;
  }

  void setCors(const http::Request& req, http::Response& res) {
    if (options.corsOrigins.empty()) return;
    const bool any =
        std::find(options.corsOrigins.begin(), options.corsOrigins.end(), "*") != options.corsOrigins.end();
    // An answer that names listed origins depends on the Origin header, so
    // caches must keep one copy per origin, also of the answers to others.
    if (!any || options.corsOrigins.size() > 1) res.set_header("Vary", "Origin");
    const std::string origin = req.get_header_value("Origin");
    if (origin.empty()) return;
    const bool listed =
        std::find(options.corsOrigins.begin(), options.corsOrigins.end(), origin) != options.corsOrigins.end();
    if (!any && !listed) return;
    res.set_header("Access-Control-Allow-Origin", listed ? origin : "*");
    // A page on another origin revalidates with the tag, so it may read it.
    res.set_header("Access-Control-Expose-Headers", "ETag");
  }

  void sendError(http::Response& res, int status, const Error& e) {
    res.status = status;
    res.set_content(errorBody(e), "application/json");
  }

  // Every request passes here: the route decides, and any failure becomes
  // an error body. Nothing a request holds can escape as an exception.
  void handle(const http::Request& req, http::Response& res) override {
    metrics.enter();
    const auto start = std::chrono::steady_clock::now();
    try {
      try {
        dispatch(req, res);
      } catch (const std::bad_alloc&) {
        fail(500, kOutOfMemory, "Out of memory.");
      } catch (const Failure&) {
        throw;
      } catch (const Error& e) {
        throw Failure{statusOf(e), e};
      } catch (const std::exception& e) {
        fail(500, kInternalError, std::string("Internal error: ") + e.what());
      }
    } catch (const Failure& f) {
      sendError(res, f.status, f.error);
    }
    // Counted before the answer is sent, so a client that reads /metrics
    // right after an answer finds it counted.
    res.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    finish(req, res, requestEndpoint);
    metrics.leave();
  }

  // What the head alone decides, before any body is read: the route, the
  // method, the admin token of a PUT, the body's length and encoding.
  // Returns the most body bytes the request may carry. dispatch asks it
  // again, so a request is answered alike whichever refuses it.
  std::size_t checkHead(const http::Request& req, http::Response& res) {
    if ((req.method == "POST" || req.method == "PUT") && !hasMeasuredBody(req)) {
      // Without a length the body could only be read to the end of the
      // connection, however long; such a body is refused unread.
      res.set_header("Connection", "close");
      requestEndpoint = Metrics::endpointIndex("rejected");
      fail(411, kInvalidArgument, "A request body needs a Content-Length header.");
    }
    if (const std::string coding = req.get_header_value("Content-Encoding");
        req.has_header("Content-Encoding") && coding != "identity") {
      // A compressed body is never expanded: a few bytes could stand for
      // gigabytes.
      res.set_header("Connection", "close");
      requestEndpoint = Metrics::endpointIndex("rejected");
      fail(415, kInvalidArgument, "Compressed request bodies are not accepted (Content-Encoding: " +
                                      printable(coding, kShownKeyBytes) + "); send plain JSON.");
    }
    const Route* r = route(req.path);
    requestEndpoint = Metrics::endpointIndex(r ? r->endpoint : "other");
    if (!r) fail(404, kInvalidArgument, "No such resource: " + printable(req.path, kShownPathBytes));
    if (req.method == "OPTIONS") return 0;
    const bool isGet = req.method == "GET" || req.method == "HEAD";
    if (!((isGet && r->get) || (req.method == "POST" && r->post) || (req.method == "PUT" && r->put))) {
      res.set_header("Allow", allowed(*r));
      fail(405, kInvalidArgument,
           "Method " + printable(req.method, kShownPathBytes) + " is not allowed here; use " + allowed(*r) + ".");
    }
    if (req.method == "POST" && !takesJson(req)) {
      // Refused unread: the routes read their parameters from a JSON object
      // only, and a form or text body would otherwise end as a parse error.
      res.set_header("Connection", "close");
      res.set_header("Accept-Post", "application/json");
      fail(415, kInvalidArgument,
           "Unsupported Content-Type '" + printable(req.get_header_value("Content-Type"), kShownKeyBytes) +
               "': POST a JSON object with 'Content-Type: application/json'.");
    }
    std::size_t most = bodyCap;
    if (r->endpoint == "custom") {
      authorize(req);
      most = options.maxCustomBytes;
    }
    const std::size_t length = req.contentLength.value_or(req.body.size());
    if (length > most || req.body.size() > most) {
      res.set_header("Connection", "close");
      if (r->endpoint == "custom") {
        fail(413, kInvalidArgument,
             "Word list too large: a PUT body may hold at most " + std::to_string(most) + " bytes.");
      }
      tooLarge();
    }
    return most;
  }

  void dispatch(const http::Request& req, http::Response& res) {
    checkHead(req, res);
    const Route* r = route(req.path);
    if (req.method == "OPTIONS") {
      requestEndpoint = Metrics::endpointIndex("preflight");
      res.status = 204;
      res.set_header("Allow", allowed(*r));
      if (!options.corsOrigins.empty() && req.has_header("Origin")) {
        res.set_header("Access-Control-Allow-Methods", allowed(*r));
        res.set_header("Access-Control-Allow-Headers", "Content-Type, Authorization, If-None-Match");
        res.set_header("Access-Control-Max-Age", "600");
      }
      return;
    }
    if (r->endpoint == "page") {
      const Asset* asset = findAsset(req.path);
      res.set_content(std::string(asset->body), std::string(asset->contentType));
      return validate(req, res, 0);
    }
    // The state of this process, never to be answered from a cache.
    if (r->endpoint == "healthz" || r->endpoint == "metrics" || r->endpoint == "readyz") {
      res.set_header("Cache-Control", "no-store");
      if (r->endpoint == "healthz") return sendJson(res, {{"status", "alive"}});
      if (r->endpoint == "readyz") return sendJson(res, readiness());
      res.set_content(metrics.render(), "text/plain; version=0.0.4");
      return;
    }
    if (r->endpoint == "custom") return sendJson(res, putCustom(req, req.path.substr(std::strlen("/v1/custom/"))));
    // Read before the answer is made: should a list change meanwhile, the
    // tag names the older lists and is revalidated afresh next time.
    const std::uint64_t lists = currentCustomDigest();
    const Params p = params(req);
    sendJson(res, answer(*r, req, p));
    if (req.method != "POST") validate(req, res, lists);
  }

  json answer(const Route& r, const http::Request& req, const Params& p) {
    if (r.endpoint == "correct") return correct(p);
    if (r.endpoint == "alternatives") return alternatives(p);
    if (r.endpoint == "safe") return safe(p);
    if (r.endpoint == "check") return check(p);
    if (r.endpoint == "suggest") return suggest(p);
    if (r.endpoint == "languages") return languages(p);
    fail(404, kInvalidArgument, "No such resource: " + printable(req.path, kShownPathBytes));
  }

  // A GET answer may be kept by a cache but is checked with the service
  // before each use ("no-cache"): its ETag changes with the answer and with
  // the site word lists, and an If-None-Match that names it gets 304.
  static void validate(const http::Request& req, http::Response& res, std::uint64_t lists) {
    const std::string tag = entityTag(res.body, lists);
    res.set_header("Cache-Control", "no-cache");
    res.set_header("ETag", tag);
    if (req.has_header("If-None-Match") && matchesTag(req.get_header_value("If-None-Match"), tag)) {
      res.status = 304;
      res.body.clear();
    }
  }

  // A POST body is JSON when it says so ("application/json", with or without
  // parameters such as a charset) or says nothing.
  static bool takesJson(const http::Request& req) {
    if (!req.has_header("Content-Type")) return true;
    std::string type = req.get_header_value("Content-Type");
    type = type.substr(0, type.find(';'));
    while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.pop_back();
    while (!type.empty() && (type.front() == ' ' || type.front() == '\t')) type.erase(0, 1);
    std::transform(type.begin(), type.end(), type.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return type == "application/json";
  }

  static bool hasMeasuredBody(const http::Request& req) {
    return (req.method == "POST" || req.method == "PUT") && req.has_header("Content-Length") &&
           !req.has_header("Transfer-Encoding");
  }

  static void sendJson(http::Response& res, const json& body) {
    res.status = 200;
    res.set_content(jsonText(body), "application/json");
  }

  // On an I/O thread, from the head alone: a request with a body is read
  // only once checkHead accepts it.
  std::optional<std::size_t> admit(const http::Request& req, http::Response& res) override {
    if (!req.chunked && req.contentLength.value_or(0) == 0 && !req.has_header("Content-Encoding")) return 0;
    try {
      return checkHead(req, res);
    } catch (const Failure& f) {
      sendError(res, f.status, f.error);
      finish(req, res, Metrics::endpointIndex(f.status == 411 || f.status == 415 ? "rejected" : "other"));
      return std::nullopt;
    }
  }

  // The transport refuses some requests itself (a malformed head, one over
  // its limits, a connection over a cap): the same JSON error body.
  void refused(const http::Request& req, http::Response& res) override {
    std::string description;
    switch (res.status) {
      case 400: description = "Malformed HTTP request."; break;
      case 413: description = tooLargeText(); break;
      case 414: description = "URI too long: send long queries with POST."; break;
      case 431:
        description = "Request head too large: at most " + std::to_string(httpOptions().maxHeaderBytes) +
                      " bytes and " + std::to_string(httpOptions().maxHeaderCount) + " header fields.";
        break;
      case 503: description = "Too many connections; try again shortly."; break;
      default: description = "HTTP error " + std::to_string(res.status) + "."; break;
    }
    sendError(res, res.status, Error(kInvalidArgument, kSource, text::fromUtf8(description)));
    finish(req, res, Metrics::endpointIndex(res.status == 503 ? "rejected" : "other"));
  }

  // The last steps of every answer, refused or not.
  void finish(const http::Request& req, http::Response& res, std::size_t endpoint) {
    setCors(req, res);
    metrics.observe(endpoint, res.status, res.seconds);
  }

  void log(const http::Request& req, const http::Response& res) override {
    const double seconds = std::max(0.0, res.seconds);
    if (!options.accessLog) return;
    char when[32];
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &utc);
    std::string target = printable(req.target.empty() ? req.path : req.target, kShownPathBytes);
    std::string line = req.remote_addr + " [" + when + "] \"" + printable(req.method, kShownPathBytes) + " " + target +
                       "\" " + std::to_string(res.status) + " " + std::to_string(res.body.size()) + " " +
                       std::to_string(static_cast<long long>(seconds * 1e6)) + "us\n";
    std::lock_guard lock(logMutex);
    std::fwrite(line.data(), 1, line.size(), options.accessLog);
  }

  http::Options httpOptions() const {
    using std::chrono::seconds;
    http::Options o;
    o.listen = options.listen;
    o.port = options.port;
    o.workers = static_cast<std::size_t>(std::max(1, options.threads));
    // Parsing and writing are cheap next to a correction: two I/O threads
    // keep up with the workers on a small machine, one on a single core.
    o.ioThreads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 2);
    o.headerTimeout = seconds(options.headerTimeoutSeconds);
    o.bodyTimeout = seconds(options.readTimeoutSeconds);
    o.writeTimeout = seconds(options.writeTimeoutSeconds);
    o.keepAliveTimeout = seconds(options.keepAliveSeconds);
    o.shutdownTimeout = seconds(options.shutdownTimeoutSeconds);
    o.keepAliveRequests = options.keepAliveRequests;
    o.maxConnections = std::max<std::size_t>(1, options.maxConnections);
    o.maxConnectionsPerClient = std::max<std::size_t>(1, options.maxConnectionsPerClient);
    o.maxHeaderBytes = options.maxHeaderBytes;
    o.maxHeaderCount = options.maxHeaderCount;
    return o;
  }

  void setUpHttp() { http = std::make_unique<http::Server>(httpOptions(), *this); }
};

Service::Service(ServiceOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

Service::~Service() = default;

int Service::bind() { return impl_->http->bind(); }

bool Service::serve() {
  impl_->http->run();
  return impl_->stopRequested;
}

// A stop that comes before serve() runs is kept and acted on as it starts,
// so a signal at start-up is never lost.
void Service::stop() {
  impl_->stopRequested = true;
  impl_->http->stop();
}

std::string readAdminToken(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the admin token file " + path);
  std::string token;
  std::getline(in, token);
  while (!token.empty() && (token.back() == '\r' || token.back() == ' ' || token.back() == '\t')) token.pop_back();
  if (token.size() < 16) throw std::runtime_error("the admin token in " + path + " is shorter than 16 characters");
  return token;
}

}  // namespace qm::server
