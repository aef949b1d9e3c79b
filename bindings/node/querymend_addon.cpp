// The Node.js addon: the plain C++ interface as a class whose query calls come
// in two forms, synchronous (correctSync) and asynchronous (correct, a Promise
// settled when a worker of libuv's pool has done the work, so the event loop
// never waits for the engine). index.js builds the public class on it.
//
// One corrector may have several calls in flight; the corrector serves one
// thread at a time, so each call holds its lock while it works. The corrector
// and its lock are shared with the workers, so a call still running keeps them
// alive after the JavaScript object is collected.
#include <napi.h>

#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "component/querymend_plain.h"

namespace {

struct Shared {
  explicit Shared(qm::plain::Querymend c) : corrector(std::move(c)) {}
  std::mutex lock;
  qm::plain::Querymend corrector;
};

using Result = std::variant<std::string, bool, std::vector<std::string>>;
using Work = std::function<Result(qm::plain::Querymend&)>;

// A failure of the corrector as a JavaScript Error with its number, source
// and description.
Napi::Error toError(Napi::Env env, const qm::plain::Error& e) {
  Napi::Error error = Napi::Error::New(env, e.what());
  error.Set("number", Napi::Number::New(env, e.number()));
  error.Set("source", Napi::String::New(env, e.source()));
  error.Set("description", Napi::String::New(env, e.description()));
  return error;
}

Napi::Value toValue(Napi::Env env, const Result& r) {
  if (const auto* s = std::get_if<std::string>(&r)) return Napi::String::New(env, *s);
  if (const auto* b = std::get_if<bool>(&r)) return Napi::Boolean::New(env, *b);
  const auto& list = std::get<std::vector<std::string>>(r);
  Napi::Array array = Napi::Array::New(env, list.size());
  for (uint32_t i = 0; i < list.size(); ++i) array.Set(i, Napi::String::New(env, list[i]));
  return array;
}

// Runs work on a pool thread and settles the promise on the main thread.
class Worker : public Napi::AsyncWorker {
 public:
  Worker(Napi::Env env, std::shared_ptr<Shared> shared, Work work)
      : Napi::AsyncWorker(env, "querymend"),
        deferred_(Napi::Promise::Deferred::New(env)),
        shared_(std::move(shared)),
        work_(std::move(work)) {}

  Napi::Promise promise() const { return deferred_.Promise(); }

 protected:
  void Execute() override {
    try {
      std::lock_guard guard(shared_->lock);
      result_ = work_(shared_->corrector);
    } catch (const qm::plain::Error& e) {
      error_ = e;
    } catch (const std::exception& e) {
      error_ = qm::plain::Error(7, "ASP Querymend", e.what());
    }
  }
  void OnOK() override {
    Napi::Env env = Env();
    if (error_) {
      deferred_.Reject(toError(env, *error_).Value());
    } else {
      deferred_.Resolve(toValue(env, result_));
    }
  }

 private:
  Napi::Promise::Deferred deferred_;
  std::shared_ptr<Shared> shared_;
  Work work_;
  Result result_;
  std::optional<qm::plain::Error> error_;
};

using Folder = std::optional<std::string>;

std::shared_ptr<Shared> load(const Folder& folder) {
  return std::make_shared<Shared>(folder ? qm::plain::Querymend(*folder) : qm::plain::Querymend());
}

// Argument readers: a wrong type is a TypeError thrown into JavaScript.
std::string text(const Napi::CallbackInfo& info, size_t i, const char* name) {
  if (i >= info.Length() || !info[i].IsString()) {
    throw Napi::TypeError::New(info.Env(), std::string(name) + " must be a string");
  }
  return info[i].As<Napi::String>().Utf8Value();
}

std::vector<std::string> words(const Napi::CallbackInfo& info, size_t i) {
  if (i >= info.Length() || !info[i].IsArray()) throw Napi::TypeError::New(info.Env(), "words must be an array");
  Napi::Array array = info[i].As<Napi::Array>();
  std::vector<std::string> out;
  out.reserve(array.Length());
  for (uint32_t k = 0; k < array.Length(); ++k) {
    Napi::Value v = array.Get(k);
    if (!v.IsString()) throw Napi::TypeError::New(info.Env(), "every word must be a string");
    out.push_back(v.As<Napi::String>().Utf8Value());
  }
  return out;
}

Folder folderArg(const Napi::CallbackInfo& info) {
  if (info.Length() == 0 || info[0].IsUndefined() || info[0].IsNull()) return std::nullopt;
  return text(info, 0, "dictionaryFolder");
}

int count(const Napi::CallbackInfo& info, size_t i) {
  if (i >= info.Length() || info[i].IsUndefined()) return 3;
  if (!info[i].IsNumber()) throw Napi::TypeError::New(info.Env(), "max must be a number");
  double d = info[i].As<Napi::Number>().DoubleValue();
  if (std::isnan(d) || d < -2147483648.0 || d > 2147483647.0 || static_cast<double>(static_cast<int>(d)) != d) {
    throw Napi::RangeError::New(info.Env(), "max must be an integer");
  }
  return static_cast<int>(d);
}

class Native : public Napi::ObjectWrap<Native> {
 public:
  static Napi::Function define(Napi::Env env) {
    return DefineClass(
        env, "Native",
        {
            InstanceMethod<&Native::call<&Native::correct, false>>("correct"),
            InstanceMethod<&Native::call<&Native::correct, true>>("correctSync"),
            InstanceMethod<&Native::call<&Native::alternatives, false>>("alternatives"),
            InstanceMethod<&Native::call<&Native::alternatives, true>>("alternativesSync"),
            InstanceMethod<&Native::call<&Native::safe, false>>("safe"),
            InstanceMethod<&Native::call<&Native::safe, true>>("safeSync"),
            InstanceMethod<&Native::call<&Native::check, false>>("check"),
            InstanceMethod<&Native::call<&Native::check, true>>("checkSync"),
            InstanceMethod<&Native::call<&Native::suggest, false>>("suggest"),
            InstanceMethod<&Native::call<&Native::suggest, true>>("suggestSync"),
            InstanceMethod<&Native::languages>("languages"),
            InstanceMethod<&Native::setLanguages>("setLanguages"),
            InstanceMethod<&Native::mode>("mode"),
            InstanceMethod<&Native::setMode>("setMode"),
            InstanceMethod<&Native::addCustomDictionary>("addCustomDictionary"),
            InstanceMethod<&Native::addCustomWords>("addCustomWords"),
            InstanceMethod<&Native::setBannedWords>("setBannedWords"),
        });
  }

  // new Native(folder) loads the dictionaries here; create() passes a
  // corrector it loaded on the pool, as an External.
  explicit Native(const Napi::CallbackInfo& info) : Napi::ObjectWrap<Native>(info) {
    if (info.Length() > 0 && info[0].IsExternal()) {
      shared_ = *info[0].As<Napi::External<std::shared_ptr<Shared>>>().Data();
      return;
    }
    Folder folder = folderArg(info);
    try {
      shared_ = load(folder);
    } catch (const qm::plain::Error& e) {
      throw toError(info.Env(), e);
    }
  }

 private:
  // A query call: its arguments are read on the main thread into work that
  // runs either at once (the NAMESync method) or on the pool (NAME, which
  // returns a Promise).
  using Reader = Work (*)(const Napi::CallbackInfo&);
  template <Reader read, bool sync>
  Napi::Value call(const Napi::CallbackInfo& info) {
    Work work = read(info);
    if constexpr (sync) {
      return now(info.Env(), work);
    } else {
      auto* worker = new Worker(info.Env(), shared_, std::move(work));  // deletes itself once settled
      Napi::Promise promise = worker->promise();
      worker->Queue();
      return promise;
    }
  }

  static Work correct(const Napi::CallbackInfo& info) {
    return [q = text(info, 0, "query")](qm::plain::Querymend& c) -> Result { return c.correct(q); };
  }
  static Work alternatives(const Napi::CallbackInfo& info) {
    return [q = text(info, 0, "query"), max = count(info, 1)](qm::plain::Querymend& c) -> Result {
      return c.alternatives(q, max);
    };
  }
  static Work safe(const Napi::CallbackInfo& info) {
    return [q = text(info, 0, "query")](qm::plain::Querymend& c) -> Result { return c.safe(q); };
  }
  static Work check(const Napi::CallbackInfo& info) {
    return [w = text(info, 0, "word")](qm::plain::Querymend& c) -> Result { return c.check(w); };
  }
  static Work suggest(const Napi::CallbackInfo& info) {
    return [w = text(info, 0, "word")](qm::plain::Querymend& c) -> Result { return c.suggest(w); };
  }

  // Runs work now, on this thread, under the corrector's lock.
  Napi::Value now(Napi::Env env, const Work& work) {
    try {
      std::lock_guard guard(shared_->lock);
      return toValue(env, work(shared_->corrector));
    } catch (const qm::plain::Error& e) {
      throw toError(env, e);
    }
  }

  Napi::Value languages(const Napi::CallbackInfo& info) {
    return now(info.Env(), [](qm::plain::Querymend& c) -> Result { return c.languages(); });
  }
  Napi::Value mode(const Napi::CallbackInfo& info) {
    return now(info.Env(), [](qm::plain::Querymend& c) -> Result { return c.mode(); });
  }
  Napi::Value setLanguages(const Napi::CallbackInfo& info) {
    return setting(info, [s = text(info, 0, "languages")](qm::plain::Querymend& c) { c.setLanguages(s); });
  }
  Napi::Value setMode(const Napi::CallbackInfo& info) {
    return setting(info, [m = text(info, 0, "mode")](qm::plain::Querymend& c) { c.setMode(m); });
  }
  Napi::Value addCustomDictionary(const Napi::CallbackInfo& info) {
    return setting(info, [f = text(info, 0, "file")](qm::plain::Querymend& c) { c.addCustomDictionary(f); });
  }
  Napi::Value addCustomWords(const Napi::CallbackInfo& info) {
    bool overwrite = info.Length() > 2 && info[2].ToBoolean().Value();
    return setting(info, [id = text(info, 0, "id"), w = words(info, 1), overwrite](qm::plain::Querymend& c) {
      c.addCustomWords(id, w, overwrite);
    });
  }
  Napi::Value setBannedWords(const Napi::CallbackInfo& info) {
    return setting(info, [w = words(info, 0)](qm::plain::Querymend& c) { c.setBannedWords(w); });
  }

  template <typename F>
  Napi::Value setting(const Napi::CallbackInfo& info, F&& f) {
    now(info.Env(), [&](qm::plain::Querymend& c) -> Result {
      f(c);
      return false;
    });
    return info.Env().Undefined();
  }

  std::shared_ptr<Shared> shared_;
};

}  // namespace

// create(folder): a Promise of a Native whose dictionaries were loaded on the
// pool, since a first load reads and indexes files.
class Creator : public Napi::AsyncWorker {
 public:
  Creator(Napi::Env env, Folder folder)
      : Napi::AsyncWorker(env, "querymend"), deferred_(Napi::Promise::Deferred::New(env)), folder_(std::move(folder)) {}
  Napi::Promise promise() const { return deferred_.Promise(); }

 protected:
  void Execute() override {
    try {
      shared_ = load(folder_);
    } catch (const qm::plain::Error& e) {
      error_ = e;
    }
  }
  void OnOK() override {
    Napi::Env env = Env();
    if (error_) {
      deferred_.Reject(toError(env, *error_).Value());
      return;
    }
    Napi::FunctionReference* native = env.GetInstanceData<Napi::FunctionReference>();
    deferred_.Resolve(native->New({Napi::External<std::shared_ptr<Shared>>::New(env, &shared_)}));
  }

 private:
  Napi::Promise::Deferred deferred_;
  Folder folder_;
  std::shared_ptr<Shared> shared_;
  std::optional<qm::plain::Error> error_;
};

Napi::Value create(const Napi::CallbackInfo& info) {
  auto* worker = new Creator(info.Env(), folderArg(info));  // deletes itself once settled
  Napi::Promise promise = worker->promise();
  worker->Queue();
  return promise;
}

Napi::Object init(Napi::Env env, Napi::Object exports) {
  Napi::Function native = Native::define(env);
  env.SetInstanceData(new Napi::FunctionReference(Napi::Persistent(native)));
  exports.Set("Native", native);
  exports.Set("create", Napi::Function::New(env, create, "create"));
  exports.Set("version", Napi::String::New(env, QM_VERSION));
  return exports;
}

NODE_API_MODULE(querymend, init)
