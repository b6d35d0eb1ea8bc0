// Formatted output of the result files: one record per node (22 values,
// layout of the node file) and one per triangle (10 values, layout of the
// element file), written to an ostringstream the way the writers do it: the
// value vector is built for each record.
//
//   Format/NodeFile      80 000 node records
//   Format/ElementFile   160 000 element records
//   Format/NodeFileGathered  the node records formatted from gathered values,
//                        as the field writer does (ns_per_field: per field)
//
// The values are smooth fields with a spread of magnitudes (coordinates of a
// micrometre mesh, potentials, densities from 1e2 to 1e20, rates).
#include <benchmark/benchmark.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "common/fortran_format.hpp"

namespace semitri {
namespace {

double field(int i, int k) {
  const double t = 1e-3 * i + 0.37 * k;
  const double mag = std::pow(10.0, (k * 7 + i % 23) % 40 - 20);
  return mag * std::sin(t) * (k % 3 == 0 ? -1.0 : 1.0);
}

void node_file(benchmark::State& st) {
  const int nnode = static_cast<int>(st.range(0));
  std::size_t bytes = 0;
  for (auto _ : st) {
    std::ostringstream f;
    for (int i = 1; i <= nnode; ++i)
      write_record(f, "(2(ES16.8,1X),19(ES14.5E3,1X),1(I10,1X))",
                   {field(i, 0), field(i, 1), field(i, 2), field(i, 3), field(i, 4), field(i, 5),
                    field(i, 6), field(i, 7), field(i, 8), field(i, 9), field(i, 10),
                    field(i, 11), field(i, 12), field(i, 13), field(i, 14), field(i, 15),
                    field(i, 16), field(i, 17), field(i, 18), field(i, 19), field(i, 20),
                    i % 7 + 1});
    bytes = f.str().size();
    benchmark::DoNotOptimize(bytes);
  }
  st.counters["records"] = nnode;
  st.counters["bytes"] = static_cast<double>(bytes);
}

void element_file(benchmark::State& st) {
  const int nelem = static_cast<int>(st.range(0));
  std::size_t bytes = 0;
  for (auto _ : st) {
    std::ostringstream f;
    for (int e = 1; e <= nelem; ++e)
      write_record(f, "(2(ES16.8,1X),12(ES13.4E3,1X))",
                   {field(e, 0), field(e, 1), field(e, 2), field(e, 3), field(e, 4),
                    field(e, 5), field(e, 6), field(e, 7), field(e, 8), field(e, 9)});
    bytes = f.str().size();
    benchmark::DoNotOptimize(bytes);
  }
  st.counters["records"] = nelem;
  st.counters["bytes"] = static_cast<double>(bytes);
}

// The node file as the field writer formats it: the values of every record
// gathered first (not timed), then formatted from the array into one text.
void node_file_gathered(benchmark::State& st) {
  const int nnode = static_cast<int>(st.range(0));
  std::vector<double> v(static_cast<size_t>(nnode) * 21);
  for (int i = 1; i <= nnode; ++i)
    for (int k = 0; k <= 20; ++k) v[static_cast<size_t>(i - 1) * 21 + k] = field(i, k);
  std::size_t bytes = 0;
  for (auto _ : st) {
    std::string text;
    FmtValue row[22];
    for (int i = 1; i <= nnode; ++i) {
      for (int k = 0; k <= 20; ++k) row[k] = v[static_cast<size_t>(i - 1) * 21 + k];
      row[21] = i % 7 + 1;
      append_record(text, "(2(ES16.8,1X),19(ES14.5E3,1X),1(I10,1X))", row, 22);
    }
    bytes = text.size();
    benchmark::DoNotOptimize(bytes);
  }
  st.counters["records"] = nnode;
  st.counters["ns_per_field"] = benchmark::Counter(
      22.0 * nnode * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The cost of the values alone (the same calls to field), to tell it from the
// formatting.
void values_only(benchmark::State& st) {
  const int nnode = static_cast<int>(st.range(0));
  for (auto _ : st) {
    double s = 0.0;
    for (int i = 1; i <= nnode; ++i)
      for (int k = 0; k <= 20; ++k) s += field(i, k);
    benchmark::DoNotOptimize(s);
  }
}

BENCHMARK(node_file)->Name("Format/NodeFile")->Arg(80000)->Unit(benchmark::kMillisecond);
BENCHMARK(element_file)->Name("Format/ElementFile")->Arg(160000)->Unit(benchmark::kMillisecond);
BENCHMARK(node_file_gathered)->Name("Format/NodeFileGathered")->Arg(80000)->Unit(benchmark::kMillisecond);
BENCHMARK(values_only)->Name("Format/ValuesOnly")->Arg(80000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace semitri

BENCHMARK_MAIN();
