// richnull._core: the bindings' entry point for Python. Arrays come in and go out as numpy
// arrays; the placements and the exact pass run without the GIL, which the callback takes
// back between chunks to hear Ctrl-C and to report progress.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "binding/binding.h"
#include "data/run_error.h"

namespace py = pybind11;
using namespace richnull;

namespace {

using IndexArray = py::array_t<std::int32_t, py::array::c_style | py::array::forcecast>;
using CountArray = py::array_t<double, py::array::c_style | py::array::forcecast>;

// Thrown through the core when the callback found a Python exception pending (Ctrl-C, or
// one the progress function raised); the exception itself stays set in Python.
struct PythonRaised {};

template <class T>
std::span<const T> span_of(const py::array_t<T, py::array::c_style | py::array::forcecast>& array) {
  if (array.ndim() != 1) throw std::invalid_argument("the cells must be given as 1-D arrays");
  return {array.data(), static_cast<std::size_t>(array.size())};
}

// False for a code that is no character: a lone surrogate, or beyond Unicode.
bool append_utf8(std::string& text, std::uint32_t code) {
  if (code < 0x80) {
    text += static_cast<char>(code);
  } else if (code < 0x800) {
    text += static_cast<char>(0xC0 | (code >> 6));
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    if (code >= 0xD800 && code < 0xE000) return false;
    text += static_cast<char>(0xE0 | (code >> 12));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x110000) {
    text += static_cast<char>(0xF0 | (code >> 18));
    text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    return false;
  }
  return true;
}

[[noreturn]] void not_text(const char* what, std::size_t index) {
  throw std::invalid_argument("the name of " + std::string(what) + " " + std::to_string(index + 1) +
                              " is not text that UTF-8 holds (a lone surrogate?)");
}

// Names as UTF-8, from a 1-D numpy array of text (UCS-4 in native order, as numpy's "U"
// holds it, padded with NULs) or from a sequence of str: an array of tens of thousands of
// names becomes strings without a Python object for each.
std::vector<std::string> names_of(const py::object& names, const char* what) {
  std::vector<std::string> result;
  if (!py::isinstance<py::array>(names)) {
    for (const py::handle item : py::iterable(names)) {
      Py_ssize_t size = 0;
      const char* text = PyUnicode_Check(item.ptr()) != 0 ? PyUnicode_AsUTF8AndSize(item.ptr(), &size) : nullptr;
      if (text == nullptr) {
        PyErr_Clear();
        not_text(what, result.size());
      }
      result.emplace_back(text, static_cast<std::size_t>(size));
    }
    return result;
  }
  const auto array = names.cast<py::array>();
  if (array.dtype().kind() != 'U' || array.ndim() != 1) {
    throw std::invalid_argument("names must be a 1-D array of text or a sequence of str");
  }
  const auto width = static_cast<std::size_t>(array.itemsize()) / sizeof(std::uint32_t);
  result.reserve(static_cast<std::size_t>(array.shape(0)));
  const auto* base = static_cast<const char*>(array.data());
  for (py::ssize_t i = 0; i < array.shape(0); ++i) {
    const char* item = base + i * array.strides(0);
    const auto code_at = [item](std::size_t c) {
      std::uint32_t code = 0;
      std::memcpy(&code, item + c * sizeof code, sizeof code);
      return code;
    };
    std::size_t length = width;
    while (length > 0 && code_at(length - 1) == 0) --length;
    std::string& name = result.emplace_back();
    for (std::size_t c = 0; c < length; ++c) {
      if (!append_utf8(name, code_at(c))) not_text(what, result.size() - 1);
    }
  }
  return result;
}

// The core's table; it keeps nothing of the arrays it was made from.
class Table {
 public:
  Table(const py::object& sample_names, const py::object& taxon_names, IndexArray sample, IndexArray taxon,
        CountArray count, std::vector<std::string> group_names, std::vector<std::int32_t> group_of)
      : community_(binding::TableCells{names_of(sample_names, "sample"), names_of(taxon_names, "taxon"),
                                       span_of(sample), span_of(taxon), span_of(count)},
                   binding::SampleGrouping{std::move(group_names), std::move(group_of)}) {}

  const binding::Community& community() const { return community_; }

  std::vector<std::string> labels() const {
    std::vector<std::string> labels;
    for (const RichnessColumn& column : community_.column_info()) labels.push_back(column.label);
    return labels;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> names;
    for (const RichnessColumn& column : community_.column_info()) names.push_back(column.name);
    return names;
  }
  std::vector<std::int64_t> sizes() const { return column_sizes(community_.column_info()); }

 private:
  binding::Community community_;
};

// Called with the GIL released: takes it back and runs Python's signal handlers. False
// when one raised (KeyboardInterrupt for Ctrl-C), the exception left set.
bool python_keeps_going() {
  const py::gil_scoped_acquire gil;
  return PyErr_CheckSignals() == 0;
}

py::array_t<std::int32_t> place(const Table& table, const std::string& method, py::int_ seed, std::int64_t iterations,
                                int threads, std::int64_t memory_budget) {
  sampling::Seed seeds;
  const bool classic = method == "classic";
  if (classic) {
    seeds.classic = seed.cast<std::int32_t>();
  } else {
    seeds.fast = seed.cast<std::uint64_t>();
  }
  py::array_t<std::int32_t> rows({iterations, table.community().columns()});
  binding::RunControl control;
  control.threads = threads;
  control.memory_budget = memory_budget;
  control.keep_going = [](std::int64_t) { return python_keeps_going(); };
  bool complete = false;
  {
    const py::gil_scoped_release released;
    complete = binding::place(table.community(), classic ? sampling::Method::classic : sampling::Method::fast, seeds,
                              iterations, rows.mutable_data(), binding::BufferOrder::row_major, control);
  }
  if (!complete) throw py::error_already_set();
  return rows;
}

// The exact pass's progress: Ctrl-C ends it.
summary::ExactProgress interruptible_pass() {
  return [](std::int64_t, std::int64_t, const char*) {
    if (!python_keeps_going()) throw PythonRaised{};
  };
}

template <class Work>
auto without_gil(Work&& work) {
  try {
    const py::gil_scoped_release released;
    return work();
  } catch (const PythonRaised&) {
    throw py::error_already_set();
  }
}

// The summary's names and columns, and with plot its SVG picture (else None).
py::tuple summarize(const Table& table, std::optional<py::array_t<std::int32_t, py::array::c_style>> rows, bool exact,
                    int threads, bool plot) {
  const std::int64_t iterations = rows ? rows->shape(0) : 0;
  if (rows && (rows->ndim() != 2 || rows->shape(1) != table.community().columns())) {
    throw std::invalid_argument("the placements must have one column per sample and group");
  }
  const std::int32_t* buffer = rows ? rows->data() : nullptr;
  binding::SummaryRequest request;
  request.exact = exact;
  request.threads = threads;
  request.progress = interruptible_pass();
  const binding::SummaryAndPlot result = without_gil([&] {
    const auto order = binding::BufferOrder::row_major;
    if (plot) return binding::summarize_and_plot(table.community(), buffer, iterations, order, request);
    return binding::SummaryAndPlot{binding::summarize(table.community(), buffer, iterations, order, request), {}};
  });
  py::list values;
  for (const std::vector<double>& column : result.summary.values) values.append(py::array_t<double>(py::cast(column)));
  return py::make_tuple(result.summary.names, values, plot ? py::object(py::str(result.svg)) : py::object(py::none()));
}

py::tuple expected_richness(const Table& table, const std::vector<std::int64_t>& sizes, int threads) {
  const std::vector<summary::RichnessMoments> moments =
      without_gil([&] { return binding::expected_richness(table.community(), sizes, threads); });
  py::array_t<double> expected(static_cast<py::ssize_t>(moments.size()));
  py::array_t<double> sd(static_cast<py::ssize_t>(moments.size()));
  for (std::size_t i = 0; i < moments.size(); ++i) {
    expected.mutable_at(static_cast<py::ssize_t>(i)) = moments[i].expected;
    sd.mutable_at(static_cast<py::ssize_t>(i)) = moments[i].sd;
  }
  return py::make_tuple(expected, sd);
}

py::list exact_distribution(const Table& table, const std::vector<std::int64_t>& sizes) {
  const std::vector<binding::SizeDistribution> dists =
      without_gil([&] { return binding::exact_distribution(table.community(), sizes, interruptible_pass()); });
  py::list result;
  for (const binding::SizeDistribution& dist : dists) {
    result.append(py::make_tuple(dist.size, dist.first, py::array_t<double>(py::cast(dist.probabilities))));
  }
  return result;
}

}  // namespace

PYBIND11_MODULE(_core, module) {
  module.doc() = "richnull's core: the placements, the summary and the exact values";
  // Errors in what the user handed over are ValueErrors; the core's other refusals too,
  // unless they are about the machine.
  py::register_exception_translator([](std::exception_ptr failure) {
    try {
      if (failure) std::rethrow_exception(failure);
    } catch (const RunError& e) {
      const bool machine = e.problem() == RunError::Problem::thread_start ||
                           e.problem() == RunError::Problem::out_of_memory ||
                           e.problem() == RunError::Problem::memory_budget;
      PyErr_SetString(machine ? PyExc_RuntimeError : PyExc_ValueError, e.what());
    }
  });
  py::class_<Table>(module, "Table")
      .def(py::init<const py::object&, const py::object&, IndexArray, IndexArray, CountArray, std::vector<std::string>,
                    std::vector<std::int32_t>>(),
           py::arg("sample_names"), py::arg("taxon_names"), py::arg("sample"), py::arg("taxon"), py::arg("count"),
           py::arg("group_names"), py::arg("group_of"))
      .def_property_readonly("labels", &Table::labels)
      .def_property_readonly("names", &Table::names)
      .def_property_readonly("sizes", &Table::sizes)
      .def_property_readonly("observed", [](const Table& t) { return t.community().observed(); })
      .def_property_readonly("abundances", [](const Table& t) { return t.community().abundances(); })
      .def_property_readonly("individuals", [](const Table& t) { return t.community().data().totind; });
  module.def("place", &place, py::arg("table"), py::arg("method"), py::arg("seed"), py::arg("iterations"),
             py::arg("threads"), py::arg("memory_budget"));
  module.def("summarize", &summarize, py::arg("table"), py::arg("rows"), py::arg("exact"), py::arg("threads"),
             py::arg("plot") = false);
  module.def("expected_richness", &expected_richness, py::arg("table"), py::arg("sizes"), py::arg("threads"));
  module.def("exact_distribution", &exact_distribution, py::arg("table"), py::arg("sizes"));
}
