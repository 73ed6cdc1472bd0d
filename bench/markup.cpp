// Markup parser throughput on ordinary game markup, and how its time grows on
// adversarial inputs: the time for 10 MB over the time for 1 MB should stay
// near 10, as the parser is linear in time and memory on every input.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "richtext/labelparser.h"

namespace {

using startline::richtext::parse;

// 1,048,576 bytes, the unit for input sizes. The MB/s column of the scaling table divides by 1e6
// instead.
constexpr std::size_t kMB = 1 << 20;

// Coloured runs, fonts, links, images, emoticons and line breaks, with
// Chinese text, as chat and item descriptions have them.
std::string game_markup(std::size_t size) {
  // A fixed seed, so the same build parses the same text on every run and times can be compared.
  std::mt19937 rng(12700);
  const char* words[] = {"\xe8\x8e\xb7\xe5\xbe\x97", "\xe8\xa3\x85\xe5\xa4\x87", "attack +15", "\xe9\x87\x91\xe5\xb8\x81 x200",
                         "\xe7\xbb\x84\xe9\x98\x9f", "hello", "\xe6\x80\xaa\xe7\x89\xa9"};
  const char* colors[] = {"ff0000", "00ff00", "ffcc00", "80ffffff", "'00aaff'"};
  // Takes the array by reference, because `std::size` needs its real type. Passed by value it
  // would decay to a pointer and not compile.
  auto pick = [&](auto& arr) { return arr[rng() % std::size(arr)]; };
  std::string out;
  out.reserve(size + 256);
  // Only whole pieces are added, so no tag is cut in the middle and the text may run slightly past
  // `size`. The 256 spare bytes reserved above leave room for that last piece.
  while (out.size() < size) {
    switch (rng() % 6) {
      case 0:
        out += "<COLOR VALUE=" + std::string(pick(colors)) + ">" + pick(words) + " " + pick(words) + "</COLOR>";
        break;
      case 1:
        out += "<FONT NAME=UI/fonts1/simhei.ttf SIZE=" + std::to_string(18 + rng() % 10) + " VALUE=" + pick(colors) +
               ">" + pick(words) + "<BR>" + pick(words) + "</FONT>";
        break;
      case 2:
        out += "<COLOR VALUE=" + std::string(pick(colors)) + ">[" + pick(words) + "] <HREF VALUE=item:" +
               std::to_string(10000 + rng() % 9000) + ">" + pick(words) + "</HREF>, " + pick(words) + "</COLOR>";
        break;
      case 3:
        out += "<COLOR>" + std::string(pick(words)) + "<RICHBTN IMG=UI/itemIcon/i" + std::to_string(rng() % 20000) +
               ".png TEXTYPE=1 VALUE=open>" + pick(words) + "</COLOR>";
        break;
      case 4:
        out += "<COLOR VALUE=ffffff>" + std::string(pick(words)) + "<FACEGIF FRAME=" + std::to_string(rng() % 40) +
               " />" + pick(words) + "</COLOR>";
        break;
      default: out += "<BR>"; break;
    }
  }
  return out;
}

// `make` takes a target size in bytes. The text it returns may be somewhat longer or shorter, so
// speeds are worked out from the real length.
struct Adversary {
  const char* name;
  std::function<std::string(std::size_t)> make;
};

// Repeats whole units until `size` is reached: "x<BR>" with a size of 12 gives three units, 15
// bytes.
std::string repeat(const std::string& unit, std::size_t size) {
  std::string out;
  out.reserve(size + unit.size());
  while (out.size() < size) out += unit;
  return out;
}

// One tag with many attributes over as many pieces of text, each piece a
// record of that tag.
std::string attribute_sharing(std::size_t size) {
  // Half of `size` goes to attributes, then one piece of text follows for each attribute. At 1 MB
  // that is 59,488 attributes and as many pieces, so a parser copying the attributes into every
  // record would make about 3.5 billion copies. The pieces are short, so the whole text stays
  // below `size`, at about 822,000 bytes.
  std::string out = "<COLOR";
  std::size_t count = 0;
  while (out.size() < size / 2) out += " a" + std::to_string(count++) + "=1";
  out += ">";
  for (std::size_t i = 0; i < count; ++i) out += "x<BR>";
  return out + "</COLOR>";
}

// The position in this array is the first benchmark argument. An entry added here is picked up by
// both the benchmark and the scaling table, which take their range from the array itself.
const Adversary kAdversaries[] = {
    {"lone_less_than", [](std::size_t n) { return std::string(n, '<'); }},
    {"nested_brackets", [](std::size_t n) { return std::string(n / 2, '<') + std::string(n / 2, '>'); }},
    {"nested_in_text", [](std::size_t n) { return "x" + std::string(n / 2, '<') + std::string(n / 2, '>') + "y"; }},
    {"unclosed_tags", [](std::size_t n) { return repeat("<FONT SIZE=2>a", n); }},
    {"stray_closing_tags", [](std::size_t n) { return repeat("</FONT>a", n); }},
    {"line_breaks", [](std::size_t n) { return repeat("x<BR>", n); }},
    {"one_long_tag", [](std::size_t n) { return "<COLOR " + repeat("a=b ", n) + ">x</COLOR>"; }},
    {"less_than_then_tags", [](std::size_t n) { return std::string(n / 2, '<') + repeat("<BR>", n / 2); }},
    {"unpaired_then_pair", [](std::size_t n) { return repeat("<<>", n); }},
    {"attribute_sharing", attribute_sharing},
};

void BM_GameMarkup(benchmark::State& state) {
  // Built before the loop, so generating the text isn't timed.
  const std::string text = game_markup(static_cast<std::size_t>(state.range(0)));
  std::size_t records = 0;
  for (auto _ : state) {
    auto r = parse(text, nullptr);
    records = r.size();
    benchmark::DoNotOptimize(r);
  }
  // Uses the length of the text made, not the size asked for, as the two can differ.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_GameMarkup)->Arg(4 * kMB)->Unit(benchmark::kMillisecond);

void BM_Adversary(benchmark::State& state) {
  // The registration below passes 0 to 9, one index for each entry, so the lookup stays in range.
  const Adversary& a = kAdversaries[state.range(0)];
  const std::string text = a.make(static_cast<std::size_t>(state.range(1)));
  state.SetLabel(a.name);
  // The callback ignores what it is given, so no time goes into printing or storing it.
  for (auto _ : state) benchmark::DoNotOptimize(parse(text, [](std::string_view) {}));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Adversary)
    ->ArgsProduct({benchmark::CreateDenseRange(0, std::size(kAdversaries) - 1, 1), {1 * kMB}})
    ->Unit(benchmark::kMillisecond);

// The fastest of three parses, since other load on the machine can only add time. The starting
// value is far above any real run.
double best_seconds(const std::string& text) {
  double best = 1e9;
  for (int i = 0; i < 3; ++i) {
    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(parse(text, [](std::string_view) {}));
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

// Shows how time grows with size. Linear parsing gives a ratio near 10, while quadratic parsing
// would give one near 100.
void report_scaling() {
  std::printf("\n%-22s %12s %12s %10s %8s\n", "scaling 1 MB -> 10 MB", "1 MB (ms)", "10 MB (ms)", "MB/s @10", "ratio");
  auto row = [](const char* name, const std::function<std::string(std::size_t)>& make) {
    // Both texts exist before either is timed. The larger has about 10,485,760 bytes, so a parse
    // taking 0.1 s shows as roughly 104.9 MB/s.
    std::string small = make(kMB), large = make(10 * kMB);
    double t1 = best_seconds(small), t10 = best_seconds(large);
    std::printf("%-22s %12.2f %12.2f %10.1f %8.2f\n", name, t1 * 1e3, t10 * 1e3, large.size() / t10 / 1e6, t10 / t1);
  };
  row("game_markup", game_markup);
  for (const Adversary& a : kAdversaries) row(a.name, a.make);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Runs whatever benchmark filter was given, so even a narrow run parses every input at both
  // sizes three times.
  report_scaling();
  return 0;
}
