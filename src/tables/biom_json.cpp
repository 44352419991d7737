// BIOM 1.0 files: JSON documents.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "data/run_error.h"
#include "tables/biom_readers.h"

namespace richnull {

namespace {

using nlohmann::json;

// Every failure of this reader is a RunError of the table kind, its message led by the source so
// that the user sees which input was refused.
[[noreturn]] void stop(const std::string& source, const std::string& what) {
  throw RunError(RunError::Problem::table, source + ": " + what);
}

// The named member of a JSON object, or a RunError naming the member when it is absent;
// read_biom_json checks that the document is an object before asking for any.
const json& member(const json& object, const char* name, const std::string& source) {
  const auto found = object.find(name);
  if (found == object.end()) stop(source, std::string("not a BIOM table: it has no \"") + name + "\"");
  return *found;
}

// The ids of the rows or the columns.
std::vector<std::string> ids(const json& items, const char* what, const std::string& source) {
  // Ids keep the order of the list, so the position of a name is the row or column index that
  // read_data's cells use; an empty list gives no ids.
  if (!items.is_array()) stop(source, std::string("not a BIOM table: its \"") + what + "\" is not a list");
  std::vector<std::string> names;
  names.reserve(items.size());
  for (const json& item : items) {
    // find is asked only of objects: for any other item, id is left at end(), and the test below
    // refuses the item.
    const auto id = item.is_object() ? item.find("id") : item.end();
    if (!item.is_object() || id == item.end() || !id->is_string()) {
      stop(source, std::string("not a BIOM table: an item of its \"") + what + "\" has no text id");
    }
    names.push_back(id->get<std::string>());
  }
  return names;
}

// Any JSON number, integer or fractional, comes back as a double; whether it is a whole count of 0
// or more is left to add_biom_count.
double number(const json& value, const std::string& source) {
  if (!value.is_number()) stop(source, "not a BIOM table: its data holds " + value.dump() + ", not a number");
  return value.get<double>();
}

std::int64_t index(const json& value, std::int64_t size, const char* what, const std::string& source) {
  // The index must be a JSON integer within [0, size): with 3 rows, 2 passes, while 3, -1 and 1.0
  // are all refused.
  if (!value.is_number_integer() || value.get<std::int64_t>() < 0 || value.get<std::int64_t>() >= size) {
    stop(source, std::string("not a table of its ids: its data names ") + what + " " + value.dump() + " of " +
                     std::to_string(size));
  }
  return value.get<std::int64_t>();
}

void read_data(const json& document, TableBuilder& builder, std::int64_t rows, std::int64_t columns,
               const std::string& source) {
  const json& type = member(document, "matrix_type", source);
  const json& data = member(document, "data", source);
  if (!data.is_array()) stop(source, "not a BIOM table: its \"data\" is not a list");
  // A sparse cell is [row, column, count]; cells with a count of 0 add nothing, and the cells go
  // to the builder in the order they come.
  if (type == "sparse") {
    for (const json& cell : data) {
      if (!cell.is_array() || cell.size() != 3) {
        stop(source, "not a BIOM table: a sparse cell is " + cell.dump() + ", not [row, column, count]");
      }
      const std::int64_t row = index(cell[0], rows, "row", source);
      const std::int64_t column = index(cell[1], columns, "column", source);
      // Rows are observations and columns samples, and add_biom_count takes the sample first, so
      // the column index leads.
      add_biom_count(builder, source, static_cast<std::int32_t>(column), static_cast<std::int32_t>(row),
                     number(cell[2], source));
    }
    return;
  }
  // A dense matrix is one list per observation, each holding a count for every sample.
  if (type != "dense") stop(source, "not a BIOM table: its matrix_type is " + type.dump() + ", not sparse or dense");
  if (static_cast<std::int64_t>(data.size()) != rows) {
    stop(source, "not a table of its ids: its dense data has " + std::to_string(data.size()) + " rows for " +
                     std::to_string(rows) + " observations");
  }
  // With 2 rows and 3 columns the data is [[a,b,c],[d,e,f]], and f goes to sample 2, observation 1
  // (counting from 0).
  for (std::int64_t r = 0; r < rows; ++r) {
    const json& row = data[static_cast<std::size_t>(r)];
    if (!row.is_array() || static_cast<std::int64_t>(row.size()) != columns) {
      stop(source, "not a table of its ids: row " + std::to_string(r + 1) + " of its dense data does not hold " +
                       std::to_string(columns) + " counts");
    }
    for (std::int64_t c = 0; c < columns; ++c) {
      add_biom_count(builder, source, static_cast<std::int32_t>(c), static_cast<std::int32_t>(r),
                     number(row[static_cast<std::size_t>(c)], source));
    }
  }
}

// The value of each sample (column) in its metadata's field name.
std::vector<std::string> metadata_values(const json& columns, const std::string& name, const std::string& source) {
  std::vector<std::string> values;
  // Every column must hold the field in an object named metadata; the first that lacks it stops
  // the run, listing the fields that this column does have.
  for (const json& column : columns) {
    const auto metadata = column.find("metadata");
    if (metadata == column.end() || !metadata->is_object() || !metadata->contains(name)) {
      std::string known;
      if (metadata != column.end() && metadata->is_object()) {
        for (const auto& item : metadata->items()) known += (known.empty() ? "\"" : ", \"") + item.key() + "\"";
      }
      stop(source, "the samples' metadata has no column \"" + name + "\"" +
                       (known.empty() ? std::string(" (it has no columns)") : "; its columns are " + known));
    }
    const json& value = (*metadata)[name];
    // Text is kept as it is and null becomes empty; any other value becomes its JSON text, so 7
    // gives "7" and true gives "true".
    values.push_back(value.is_string() ? value.get<std::string>() : value.is_null() ? std::string() : value.dump());
  }
  return values;
}

}  // namespace

BiomTable read_biom_json(const std::string& text, const std::string& source, const std::string& metadata_column) {
  json document;
  try {
    document = json::parse(text);
  } catch (const json::exception& error) {  // malformed, or a number beyond a double
    // The parser's message is passed on, because the bytes reached this reader without matching
    // the HDF5 signature either.
    stop(source, std::string("neither a BIOM 2.1 (HDF5) nor a BIOM 1.0 (JSON) table: ") + error.what());
  }
  if (!document.is_object()) stop(source, "not a BIOM table: its JSON is not an object");
  const std::vector<std::string> observations = ids(member(document, "rows", source), "rows", source);
  const json& columns = member(document, "columns", source);
  const std::vector<std::string> samples = ids(columns, "columns", source);
  const auto shape = document.find("shape");
  // The shape is optional, but when present it must be exactly [rows, columns] of the ids.
  if (shape != document.end() && (*shape != json::array({observations.size(), samples.size()}))) {
    stop(source, "not a table of its ids: its shape is " + shape->dump() + ", its ids " +
                     std::to_string(observations.size()) + " rows and " + std::to_string(samples.size()) + " columns");
  }
  TableBuilder builder(source);
  // Samples and species are added in the order of their lists, and read_data's indexes count
  // positions in those lists.
  for (const std::string& name : samples) builder.add_sample(name, {}, true);
  for (const std::string& name : observations) builder.add_species(name, {}, true);
  read_data(document, builder, static_cast<std::int64_t>(observations.size()),
            static_cast<std::int64_t>(samples.size()), source);
  BiomTable result;
  result.table = builder.finish(0);
  // A metadata column is read only when one is asked for, one value per column of the document.
  if (!metadata_column.empty()) result.sample_values = metadata_values(columns, metadata_column, source);
  return result;
}

}  // namespace richnull
