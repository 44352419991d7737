// The speed and memory of the sites-rows reader against plain baselines over the same
// bytes; run by bench/tables.sh.
//   table_read make FILE SAMPLES SPECIES PERCENT   writes a sites-rows CSV as R's write.csv
//                                                   does, PERCENT of its cells non-zero
//   table_read parse FILE                           a plain number-parsing loop over the bytes
//   table_read read FILE                            the sites-rows reader of richnull-batch
// parse and read print "seconds N", a checksum, and read also the cells it kept and its
// peak resident memory.
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "tables/community_table.h"
#include "tables/wide_table.h"

namespace {

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

int make(const std::string& name, int samples, int species, double percent) {
  std::FILE* out = std::fopen(name.c_str(), "wb");
  if (out == nullptr) return 1;
  std::vector<char> buffer(1 << 20);
  std::setvbuf(out, buffer.data(), _IOFBF, buffer.size());
  std::fputs("\"\"", out);
  for (int s = 1; s <= species; ++s) std::fprintf(out, ",\"Species.%05d\"", s);
  std::fputc('\n', out);
  std::mt19937_64 engine(20261216);
  std::bernoulli_distribution present(percent / 100.0);
  std::geometric_distribution<int> count(0.3);
  std::string line;
  for (int i = 1; i <= samples; ++i) {
    line.assign(1, '"');
    line += std::to_string(i);
    line += '"';
    for (int s = 0; s < species; ++s) {
      line += ',';
      if (present(engine)) {
        line += std::to_string(1 + count(engine));
      } else {
        line += '0';
      }
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), out);
  }
  return std::fclose(out) == 0 ? 0 : 1;
}

// Every run of digits as a number, added up: what any reader of the numbers must do.
int parse(const std::string& name) {
  const double start = now();
  std::ifstream in(name, std::ios::binary);
  std::vector<char> block(1 << 20);
  std::uint64_t sum = 0;
  std::uint64_t value = 0;
  std::uint64_t numbers = 0;
  bool in_number = false;
  for (;;) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    const std::streamsize got = in.gcount();
    if (got <= 0) break;
    for (std::streamsize i = 0; i < got; ++i) {
      const auto digit = static_cast<unsigned>(static_cast<unsigned char>(block[static_cast<std::size_t>(i)]) - '0');
      if (digit < 10) {
        value = value * 10 + digit;
        in_number = true;
      } else if (in_number) {
        sum += value;
        ++numbers;
        value = 0;
        in_number = false;
      }
    }
  }
  std::cout << "seconds " << now() - start << "\nnumbers " << numbers << "\nchecksum " << sum << '\n';
  return 0;
}

int read(const std::string& name) {
  const double start = now();
  std::ifstream in(name, std::ios::binary);
  const richnull::CommunityTable table = richnull::read_sites_rows(*in.rdbuf(), name, ',');
  const double seconds = now() - start;
  std::uint64_t sum = 0;
  for (const richnull::TableCell& cell : table.cells) sum += static_cast<std::uint64_t>(cell.count);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::cout << "seconds " << seconds << "\nsamples " << table.sample_names.size() << "\nspecies "
            << table.species_names.size() << "\ncells " << table.cells.size() << "\nchecksum " << sum << "\npeak_bytes "
            << usage.ru_maxrss * 1024L << '\n';
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 5 && args[0] == "make")
    return make(args[1], std::stoi(args[2]), std::stoi(args[3]), std::stod(args[4]));
  if (args.size() == 2 && args[0] == "parse") return parse(args[1]);
  if (args.size() == 2 && args[0] == "read") return read(args[1]);
  std::cerr << "usage: table_read make FILE SAMPLES SPECIES PERCENT | parse FILE | read FILE\n";
  return 2;
}
