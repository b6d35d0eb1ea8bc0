// A whole optics run of the bundled grating emitter (examples/
// rcwa-grating-emitter: 5 layers, 3 wavelengths, 3 angles), from reading the
// parameter file to the twelve result files, at two Fourier orders:
//
//   RcwaRun/5    11 diffraction orders (the example as it stands)
//   RcwaRun/15   31 diffraction orders
//
// The run takes place in a scratch folder; the console goes nowhere.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "rcwa/rcwa_driver.hpp"

namespace semitri {
namespace {

namespace fs = std::filesystem;

void rcwa_run(benchmark::State& st) {
  const int fourier = static_cast<int>(st.range(0));
  const fs::path src = fs::path(SEMITRI_SOURCE_DIR) / "examples" / "rcwa-grating-emitter";
  std::ifstream in(src / "grating-emitter.par");
  std::stringstream text;
  text << in.rdbuf();
  std::string par = text.str();
  const std::string order = "$RCWAfourier            Fourier order M (orders -M .. M)\n5\n";
  par.replace(par.find(order), order.size(),
              "$RCWAfourier\n" + std::to_string(fourier) + "\n");

  const fs::path old = fs::current_path();
  const fs::path dir = fs::temp_directory_path() / ("semitri-bench-rcwa-" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::current_path(dir);
  std::ofstream(dir / "grating-emitter.par") << par;
  std::ostringstream console;
  for (auto _ : st) {
    console.str("");
    rcwa2dmain(console, "grating-emitter.par");
  }
  fs::current_path(old);
  fs::remove_all(dir);
  st.counters["orders"] = 2 * fourier + 1;
}

BENCHMARK(rcwa_run)->Name("RcwaRun")->Arg(5)->Arg(15)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace semitri

BENCHMARK_MAIN();
