// The extension "querymend._querymend": the plain C++ interface with Python's
// str and list. The package's __init__.py builds the public class on it. The interpreter lock is released while the engine works, so threads
// with their own Querymend run in parallel; each object holds a mutex, so
// threads that share one take turns instead of racing inside it.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "component/querymend_plain.h"

namespace py = pybind11;

namespace {

class PyQuerymend {
 public:
  explicit PyQuerymend(const std::optional<std::string>& folder) : corrector_(make(folder)) {}

  // Calls f on the corrector with the interpreter unlocked and the object's
  // own lock held. Arguments are converted before, results after.
  template <typename F>
  auto run(F&& f) {
    py::gil_scoped_release unlocked;
    std::lock_guard guard(lock_);
    return f(corrector_);
  }

 private:
  static qm::plain::Querymend make(const std::optional<std::string>& folder) {
    py::gil_scoped_release unlocked;
    return folder ? qm::plain::Querymend(*folder) : qm::plain::Querymend();
  }

  std::mutex lock_;
  qm::plain::Querymend corrector_;
};

// Text arguments arrive as std::string, which takes str and bytes alike; the
// others as the corrector declares them.
template <typename T>
using Arg = std::conditional_t<std::is_same_v<T, std::string_view>, const std::string&, T>;

// A method of the corrector as a method of the Python class, called through run().
template <typename R, typename... A>
auto method(R (qm::plain::Querymend::*f)(A...)) {
  return [f](PyQuerymend& self, Arg<A>... args) {
    return self.run([&](qm::plain::Querymend& c) { return (c.*f)(args...); });
  };
}
template <typename R>
auto method(R (qm::plain::Querymend::*f)() const) {
  return [f](PyQuerymend& self) { return self.run([&](qm::plain::Querymend& c) { return (c.*f)(); }); };
}

const char* kindName(qm::plain::ErrorKind kind) {
  switch (kind) {
    case qm::plain::ErrorKind::kCaller: return "caller";
    case qm::plain::ErrorKind::kMissing: return "missing";
    case qm::plain::ErrorKind::kSystem: break;
  }
  return "system";
}

}  // namespace

PYBIND11_MODULE(_querymend, m) {
  m.doc() = "The compiled part of the querymend package; import querymend instead.";
  m.attr("__version__") = QM_VERSION;

  static py::exception<qm::plain::Error> error(m, "Error", PyExc_RuntimeError);
  error.attr("__module__") = "querymend";  // where users import it from
  error.doc() =
      "A failure of the corrector: number (100 a language without a dictionary, 101 a custom\n"
      "dictionary file that does not exist, 102 a banned-word list expected, 103 a damaged\n"
      "dictionary; other numbers come from the file system, e.g. 76 path not found),\n"
      "source, description and kind: whose fault it is, 'caller' (the call itself, a query over\n"
      "a limit, an unknown language), 'missing' (a file or folder that is not there) or 'system'.";
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const qm::plain::Error& e) {
      py::object instance = py::reinterpret_borrow<py::object>(error.ptr())(py::str(e.what()));
      instance.attr("number") = e.number();
      instance.attr("source") = py::str(e.source());
      instance.attr("description") = py::str(e.description());
      instance.attr("kind") = py::str(kindName(e.kind()));
      PyErr_SetObject(error.ptr(), instance.ptr());
    }
  });

  py::class_<PyQuerymend>(m, "Querymend",
                          "A query corrector. Use one object per thread for parallel work; an object shared\n"
                          "between threads serves them one at a time.")
      .def(py::init<const std::optional<std::string>&>(), py::arg("dictionary_folder") = py::none(),
           "Querymend(dictionary_folder=None)\n\n"
           "Loads the dictionaries of dictionary_folder (None: $QUERYMEND_DICTIONARIES, else the\n"
           "installed ones), its banned.txt, and selects every installed language.")
      .def("correct", method(&qm::plain::Querymend::correct), py::arg("query"),
           "The corrected query, or '' when nothing needs correcting.")
      .def("alternatives", method(&qm::plain::Querymend::alternatives), py::arg("query"), py::arg("max") = 3,
           "Up to max alternative queries (1 to 1025), best first; [] when nothing needs correcting.")
      .def("safe", method(&qm::plain::Querymend::safe), py::arg("query"),
           "The words of the query that pass the check, joined by single blanks.")
      .def("check", method(&qm::plain::Querymend::check), py::arg("word"), "Whether one word passes the check.")
      .def("suggest", method(&qm::plain::Querymend::suggest), py::arg("word"),
           "The ranked suggestions for one word, best first.")
      .def("languages", method(&qm::plain::Querymend::languages), "The installed language names.")
      .def("set_languages", method(&qm::plain::Querymend::setLanguages), py::arg("languages"),
           "Selects 'ALL', 'NONE' or names separated by ','. Raises Error 100 at the first name\n"
           "without a dictionary, keeping those before it selected.")
      .def("set_mode", method(&qm::plain::Querymend::setMode), py::arg("mode"),
           "Selects the correction mode: 'classic' (the default) or 'best'. Raises Error 5 for\n"
           "any other.")
      .def("mode", method(&qm::plain::Querymend::mode), "The correction mode: 'classic' or 'best'.")
      .def("add_custom_dictionary", method(&qm::plain::Querymend::addCustomDictionary), py::arg("file"),
           "Adds a word-list file of the dictionary folder, or at an absolute path. A missing or\n"
           "unreadable file is ignored.")
      .def("add_custom_words", method(&qm::plain::Querymend::addCustomWords), py::arg("id"), py::arg("words"),
           py::arg("overwrite") = false,
           "Adds a list of words under an identifier; an identifier already built keeps its words\n"
           "unless overwrite is True.")
      .def("set_banned_words", method(&qm::plain::Querymend::setBannedWords), py::arg("words"),
           "Banned words in addition to banned.txt, replacing those of an earlier call.");
}
