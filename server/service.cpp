#include "server/service.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "component/querymend.h"
#include "component/querymend_internal.h"
#include "engine/orthex_checker.h"
#include "platform/error.h"
#include "platform/host.h"
#include "platform/text.h"
#include "platform/word_list_text.h"
#include "server/metrics.h"
#include "server/site_lists.h"
#include "server/web_assets.h"
#include "server/word_alignment.h"

namespace qm::server {
namespace {

using json = nlohmann::ordered_json;

// Source text of the errors the service raises itself (bad requests);
// errors of the component keep their own number and source.
constexpr char16_t kSource[] = u"querymend-server";
constexpr int kInternalError = 51;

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

std::string errorBody(const Error& e) {
  json body = {
      {"error",
       {{"number", e.number()}, {"source", text::toUtf8(e.source())}, {"description", text::toUtf8(e.description())}}}};
  return jsonText(body);
}

// The status a component error answers with: the caller's fault for an
// unknown language or an argument the component refuses, the service's
// for anything else (a damaged dictionary, an unreadable folder).
int statusOf(const Error& e) {
  switch (e.number()) {
    case 100:
    case kInvalidArgument:
    case kTypeMismatch: return 400;
    default: return 500;
  }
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

// The parameters of one request, from the query string of a GET or the
// members of a POST's JSON object, so both forms are checked by one set of
// rules: a parameter given twice, of the wrong type, or not UTF-8 is refused.
class Params {
 public:
  static Params fromQuery(const httplib::Params& params) {
    Params p;
    for (const auto& [key, value] : params) {
      if (!wordlist::isUtf8(value))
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
    json::parser_callback_t watch = [&](int depth, json::parse_event_t event, json& parsed) {
      if (event == json::parse_event_t::key && depth == 1 && parsed.is_string()) {
        if (!seen.insert(parsed.get<std::string>()).second) doubled.push_back(parsed.get<std::string>());
      }
      return true;
    };
    json value;
    try {
      value = json::parse(body, watch);
    } catch (const json::parse_error& e) {
      fail(400, kInvalidArgument, std::string("Malformed JSON body: ") + e.what());
    }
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

  // A whole number in [low, high], or nothing when absent.
  std::optional<int> integer(const std::string& name, int low, int high) const {
    const json* value = one(name);
    if (!value) return std::nullopt;
    long long n = 0;
    bool ok = false;
    if (value->is_number_integer()) {
      n = value->get<long long>();
      ok = true;
    } else if (value->is_string()) {
      const auto& s = value->get_ref<const std::string&>();
      const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
      ok = !s.empty() && ec == std::errc() && end == s.data() + s.size();
    }
    if (!ok || n < low || n > high) {
      fail(400, kInvalidArgument,
           "Parameter '" + name + "' must be a whole number from " + std::to_string(low) + " to " +
               std::to_string(high) + ".");
    }
    return static_cast<int>(n);
  }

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

// Caps the connections being answered or waiting for a worker: the pool
// still takes each accepted connection, but one past the cap is answered 503
// and closed instead of being served.
class CappedPool : public httplib::TaskQueue {
 public:
  CappedPool(std::size_t threads, std::size_t cap) : pool_(threads), cap_(cap) {}

  void enqueue(std::function<void()> fn) override {
    const bool over = open_.fetch_add(1, std::memory_order_relaxed) >= cap_;
    pool_.enqueue([this, fn = std::move(fn), over] {
      overCapacity = over;
      fn();
      overCapacity = false;
      open_.fetch_sub(1, std::memory_order_relaxed);
    });
  }
  void shutdown() override { pool_.shutdown(); }

  static thread_local bool overCapacity;

 private:
  httplib::ThreadPool pool_;
  std::size_t cap_;
  std::atomic<std::size_t> open_{0};
};

thread_local bool CappedPool::overCapacity = false;

// What the request being answered on this thread took, for the access log
// (negative: the request never reached a route), and its metrics label.
thread_local double requestSeconds = -1;
thread_local std::size_t requestEndpoint = 0;

struct Route {
  std::string_view endpoint;  // the metrics label
  bool get = false;
  bool post = false;
  bool put = false;
};

}  // namespace

struct Service::Impl {
  ServiceOptions options;
  std::u16string folder;  // the dictionary folder, ending with "/"
  // The start-up languages and banned words as every component is given them.
  std::optional<Variant> startLanguages;
  std::optional<Variant> bannedWords;
  httplib::Server http;
  Metrics metrics;
  std::atomic<bool> ready{false};
  std::atomic<bool> serving{false};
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
      folder = text::fromUtf8(path);
    } else {
      folder = host::dictionaryFolder();
    }
    if (options.languages) startLanguages = Variant(*options.languages);
    if (options.banned) bannedWords = Variant::fromStrings(text::split(text::fromUtf8(*options.banned), u","));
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
        if (!c) c = std::make_unique<Querymend>(Variant(folder));
        c->addCustomDictionaryFromArray(Variant(key), array, true);
        if (options.accessLog) {
          std::fprintf(stderr, "querymend-server: site word list %s: %zu words\n", list.id.c_str(),
                       array.toStrings().size());
        }
      }
      lists->emplace_back(key, std::move(array));
    }
    std::lock_guard lock(customMutex);
    customLists = lists;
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

  std::shared_ptr<const CustomLists> currentCustomLists() {
    std::lock_guard lock(customMutex);
    return customLists;
  }

  // The installed language names: the request's choice must be one of them,
  // matched without regard to case and used in the installed spelling. A name
  // from a visitor thus never reaches a file path, and never loads a
  // dictionary a second time under another spelling of its name.
  static std::u16string checkedLanguages(const std::string& requested, const std::vector<std::u16string>& installed) {
    std::u16string selection;
    for (char16_t c : text::fromUtf8(requested)) {
      if (c != u' ') selection += c;
    }
    const std::u16string upper = text::toUpper(selection);
    if (upper == u"ALL" || upper == u"NONE") return selection;
    std::u16string out;
    for (const auto& name : text::split(selection, u",")) {
      const std::u16string wanted = text::toUpper(name);
      const auto found = std::find_if(installed.begin(), installed.end(),
                                      [&](const std::u16string& n) { return text::toUpper(n) == wanted; });
      if (found == installed.end()) {
        // The component's own error for a language without a dictionary file.
        raise(100, engine::kErrorSource,
              u"Dictionary '" + name + u"' Does Not Exist. \r\nAvailable dictionaries are :" +
                  text::join(installed, u", "));
      }
      if (!out.empty()) out += u',';
      out += *found;
    }
    return out;
  }

  // A component as the page host makes one, with the start-up options, the
  // site word lists and the request's languages applied.
  std::unique_ptr<Querymend> component(const std::optional<std::string>& lang) {
    auto q = std::make_unique<Querymend>(Variant(folder));
    if (lang) {
      q->setLanguages(Variant(checkedLanguages(*lang, q->getLanguagesAsArray().toStrings())));
    } else if (startLanguages) {
      q->setLanguages(*startLanguages);
    }
    for (const auto& file : options.customs) q->addCustomDictionary(Variant(file));
    // Held for the loop: a range over *currentCustomLists() would outlive
    // the pointer, and a list replaced meanwhile would be freed under it.
    const auto lists = currentCustomLists();
    for (const auto& [id, words] : *lists) q->addCustomDictionaryFromArray(Variant(id), words, false);
    if (bannedWords) q->setBannedWords(*bannedWords);
    q->setMode(Variant(text::fromUtf8(options.mode)));
    return q;
  }

  // The same, in the mode the request asks for ("classic" or "best"; any
  // other is error 5), else the service's.
  std::unique_ptr<Querymend> component(const Params& p) {
    auto q = component(p.text("lang"));
    if (auto mode = p.text("mode")) q->setMode(Variant(text::fromUtf8(*mode)));
    return q;
  }

  void warmUp() {
    // The component ignores a word list it cannot read (a page must not fail
    // for it); at start-up a missing file is a mistake worth stopping for.
    for (const auto& file : options.customs) {
      const std::u16string name = text::toUpper(text::trim(text::fromUtf8(file)));
      const std::u16string path = engine::OrthexChecker::ResolveDictionaryPath(folder + name);
      if (!engine::OrthexChecker::FileExists(path)) {
        raise(101, engine::kErrorSource, u"Custom Dictionary  Does Not Exist: \r\n" + path);
      }
    }
    auto first = component(std::nullopt);
    // With no dictionary every word would fail the check and be dropped:
    // a folder that holds none is a mistake worth stopping for.
    if (options.customs.empty() && first->getLanguagesAsArray().toStrings().empty()) {
      raise(100, engine::kErrorSource, u"No dictionary in " + folder + u": the service has nothing to check against.");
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
    for (const auto& id : internal::Access::engine(q).arrDictionaryList) {
      (text::startsWith(id, u"APP_CUSTOM_") ? customs : languages) += 1;
    }
    metrics.setDictionaries(languages, customs);
  }

  // ----- Requests -----

  // The body's size was checked by dispatch.
  static Params params(const httplib::Request& req) {
    if (req.method == "POST") return Params::fromJson(req.body);
    return Params::fromQuery(req.params);
  }

  // The same words whether the route or httplib (a body over its cap) refuses.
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

  json correct(const Params& p) {
    const std::string q = queryText(p, "q");
    auto c = component(p);
    const std::u16string query = text::fromUtf8(q);
    const std::u16string corrected = c->getSuggestionString(Variant(query)).toText();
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
    const int max = p.integer("max", 1, 1025).value_or(3);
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
    return {{"word", word}, {"correct", internal::checkWord(*c, text::fromUtf8(word))}};
  }

  json suggest(const Params& p) {
    const std::string word = queryText(p, "word");
    const auto max = p.integer("max", 1, 1025);
    auto c = component(p);
    // Under the options of the query calls, so that check and suggest agree with correct.
    auto list = internal::suggestWord(*c, text::fromUtf8(word));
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
    try {
      c = component(std::nullopt);
    } catch (const Error& e) {
      // Not ready (a folder gone, a dictionary damaged): the balancer should look elsewhere.
      throw Failure{503, e};
    }
    const auto& list = internal::Access::engine(*c).arrDictionaryList;
    std::vector<std::u16string> selected(list.begin(), list.end());
    countDictionaries(*c);
    return {{"ready", true}, {"dictionaries", strings(selected)}};
  }

  // PUT /v1/custom/{id}
  json putCustom(const httplib::Request& req, const std::string& id) {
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
    if (id.empty() || id.size() > 64 || !std::all_of(id.begin(), id.end(), [](char c) {
          return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
        })) {
      fail(400, kInvalidArgument, "A word list identifier is 1 to 64 letters, digits, '_' or '-'.");
    }
    json value;
    try {
      value = json::parse(req.body);
    } catch (const json::parse_error& e) {
      fail(400, kInvalidArgument, std::string("Malformed JSON body: ") + e.what());
    }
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
    {
      std::lock_guard lock(customMutex);
      customLists = lists;
    }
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

  void setCors(const httplib::Request& req, httplib::Response& res) {
    if (options.corsOrigins.empty()) return;
    const std::string origin = req.get_header_value("Origin");
    if (origin.empty()) return;
    const bool any =
        std::find(options.corsOrigins.begin(), options.corsOrigins.end(), "*") != options.corsOrigins.end();
    const bool listed =
        std::find(options.corsOrigins.begin(), options.corsOrigins.end(), origin) != options.corsOrigins.end();
    if (!any && !listed) return;
    res.set_header("Access-Control-Allow-Origin", listed ? origin : "*");
    if (listed) res.set_header("Vary", "Origin");
  }

  void sendError(httplib::Response& res, int status, const Error& e) {
    res.status = status;
    res.set_content(errorBody(e), "application/json");
  }

  // Every request passes here: the route decides, and any failure becomes
  // an error body. Nothing a request holds can escape as an exception.
  void handle(const httplib::Request& req, httplib::Response& res) {
    metrics.enter();
    const auto start = std::chrono::steady_clock::now();
    try {
      try {
        dispatch(req, res);
      } catch (const std::bad_alloc&) {
        fail(500, 7, "Out of memory.");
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
    setCors(req, res);
    // Counted before the answer is sent, so a client that reads /metrics
    // right after an answer finds it counted.
    requestSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    metrics.observe(requestEndpoint, res.status, requestSeconds);
    metrics.leave();
  }

  void dispatch(const httplib::Request& req, httplib::Response& res) {
    if (CappedPool::overCapacity) {
      res.set_header("Connection", "close");
      res.set_header("Retry-After", "1");
      requestEndpoint = Metrics::endpointIndex("rejected");
      fail(503, kInvalidArgument, "Too many connections; try again shortly.");
    }
    if ((req.method == "POST" || req.method == "PUT") && !hasMeasuredBody(req)) {
      // Without a length the body could only be read to the end of the
      // connection, however long; such a body is refused unread.
      res.set_header("Connection", "close");
      requestEndpoint = Metrics::endpointIndex("rejected");
      fail(411, kInvalidArgument, "A request body needs a Content-Length header.");
    }
    const Route* r = route(req.path);
    requestEndpoint = Metrics::endpointIndex(r ? r->endpoint : "other");
    if (!r) fail(404, kInvalidArgument, "No such resource: " + printable(req.path, kShownPathBytes));
    const bool isGet = req.method == "GET" || req.method == "HEAD";
    if (req.method == "OPTIONS") {
      requestEndpoint = Metrics::endpointIndex("preflight");
      res.status = 204;
      res.set_header("Allow", allowed(*r));
      if (!options.corsOrigins.empty() && req.has_header("Origin")) {
        res.set_header("Access-Control-Allow-Methods", allowed(*r));
        res.set_header("Access-Control-Allow-Headers", "Content-Type, Authorization");
        res.set_header("Access-Control-Max-Age", "600");
      }
      return;
    }
    if (!((isGet && r->get) || (req.method == "POST" && r->post) || (req.method == "PUT" && r->put))) {
      res.set_header("Allow", allowed(*r));
      fail(405, kInvalidArgument,
           "Method " + printable(req.method, kShownPathBytes) + " is not allowed here; use " + allowed(*r) + ".");
    }
    if (req.method != "PUT" && req.body.size() > bodyCap) tooLarge();
    if (r->endpoint == "page") {
      const Asset* asset = findAsset(req.path);
      res.set_content(std::string(asset->body), std::string(asset->contentType));
      res.set_header("Cache-Control", "no-cache");
      return;
    }
    if (r->endpoint == "healthz") return sendJson(res, {{"status", "alive"}});
    if (r->endpoint == "metrics") {
      res.set_content(metrics.render(), "text/plain; version=0.0.4");
      return;
    }
    if (r->endpoint == "readyz") return sendJson(res, readiness());
    if (r->endpoint == "custom") return sendJson(res, putCustom(req, req.path.substr(std::strlen("/v1/custom/"))));
    const Params p = params(req);
    if (r->endpoint == "correct") return sendJson(res, correct(p));
    if (r->endpoint == "alternatives") return sendJson(res, alternatives(p));
    if (r->endpoint == "safe") return sendJson(res, safe(p));
    if (r->endpoint == "check") return sendJson(res, check(p));
    if (r->endpoint == "suggest") return sendJson(res, suggest(p));
    if (r->endpoint == "languages") return sendJson(res, languages(p));
    fail(404, kInvalidArgument, "No such resource: " + printable(req.path, kShownPathBytes));
  }

  static bool hasMeasuredBody(const httplib::Request& req) {
    return (req.method == "POST" || req.method == "PUT") && req.has_header("Content-Length") &&
           !req.has_header("Transfer-Encoding");
  }

  static void sendJson(httplib::Response& res, const json& body) {
    res.status = 200;
    res.set_content(jsonText(body), "application/json");
  }

  // httplib answers some requests itself (a bad request line, a body over
  // the cap, a URI too long): give those the same JSON error body.
  void httpError(const httplib::Request& req, httplib::Response& res) {
    if (!res.body.empty()) return;
    metrics.observe(Metrics::endpointIndex("other"), res.status, 0);
    std::string description;
    switch (res.status) {
      case 400: description = "Malformed HTTP request."; break;
      case 413: description = tooLargeText(); break;
      case 414: description = "URI too long: send long queries with POST."; break;
      case 404: description = "No such resource: " + printable(req.path, kShownPathBytes); break;
      default: description = "HTTP error " + std::to_string(res.status) + "."; break;
    }
    sendError(res, res.status, Error(kInvalidArgument, kSource, text::fromUtf8(description)));
    setCors(req, res);
  }

  void log(const httplib::Request& req, const httplib::Response& res) {
    const double seconds = std::max(0.0, requestSeconds);
    requestSeconds = -1;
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

  void setUpHttp() {
    const std::size_t threads = static_cast<std::size_t>(std::max(1, options.threads));
    const std::size_t cap = std::max<std::size_t>(1, options.maxConnections);
    http.new_task_queue = [threads, cap] { return new CappedPool(threads, cap); };
    http.set_read_timeout(options.readTimeoutSeconds, 0);
    http.set_write_timeout(options.writeTimeoutSeconds, 0);
    http.set_keep_alive_timeout(options.keepAliveSeconds);
    http.set_keep_alive_max_count(options.keepAliveRequests);
    http.set_payload_max_length(options.adminToken ? std::max(bodyCap, options.maxCustomBytes) : bodyCap);
    http.set_tcp_nodelay(true);
    // SO_REUSEADDR only: with SO_REUSEPORT (the library's default) a second
    // server started on a busy port would quietly share its traffic with
    // the first instead of failing.
    http.set_socket_options([](socket_t sock) {
      int yes = 1;
      ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      // Bodies are read by the routes below; everything else is answered here.
      if (hasMeasuredBody(req)) return httplib::Server::HandlerResponse::Unhandled;
      handle(req, res);
      return httplib::Server::HandlerResponse::Handled;
    });
    auto body = [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); };
    http.Post(".*", body);
    http.Put(".*", body);
    http.set_error_handler(
        httplib::Server::HandlerWithResponse([this](const httplib::Request& req, httplib::Response& res) {
          httpError(req, res);
          return httplib::Server::HandlerResponse::Handled;
        }));
    http.set_exception_handler([this](const httplib::Request& req, httplib::Response& res, std::exception_ptr) {
      sendError(res, 500, Error(kInternalError, kSource, u"Internal error."));
      setCors(req, res);
    });
    http.set_logger([this](const httplib::Request& req, const httplib::Response& res) { log(req, res); });
  }
};

Service::Service(ServiceOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

Service::~Service() = default;

int Service::bind() {
  if (impl_->options.port == 0) {
    const int port = impl_->http.bind_to_any_port(impl_->options.listen);
    if (port <= 0) throw std::runtime_error("cannot listen on " + impl_->options.listen);
    return port;
  }
  if (!impl_->http.bind_to_port(impl_->options.listen, impl_->options.port)) {
    throw std::runtime_error("cannot listen on " + impl_->options.listen + ":" + std::to_string(impl_->options.port));
  }
  return impl_->options.port;
}

bool Service::serve() {
  impl_->serving = true;
  if (!impl_->stopRequested) impl_->http.listen_after_bind();
  impl_->serving = false;
  return impl_->stopRequested;
}

// The server can only be stopped once it runs: a stop that comes while
// serve() is starting waits for it, so a signal at start-up is never lost.
void Service::stop() {
  impl_->stopRequested = true;
  while (impl_->serving) {
    if (impl_->http.is_running()) {
      impl_->http.stop();
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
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
