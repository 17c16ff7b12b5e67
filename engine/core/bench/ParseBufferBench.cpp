// Tokenizer throughput over a generated data file of about 10 MB, written
// the way the game's data files are: keyed values of every text form,
// quoted strings, brace blocks and comments.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/ParseBuffer.h"
#include "engine/core/Random.h"

namespace {

constexpr std::size_t kTargetSize = 10 * 1024 * 1024;

std::string GenerateDataText() {
  tesk::SeedRandom(12345);
  std::string text;
  text.reserve(kTargetSize + 4096);
  char line[512];
  int entry = 0;
  while (text.size() < kTargetSize) {
    const int r = tesk::Random();
    std::snprintf(line, sizeof(line),
                  "Entry%d\r\n{\r\n"
                  "  Name \"Screen element %d with \\\"quotes\\\" inside\"\r\n"
                  "  Position (%d.%02d, %d.5)   // where it sits\r\n"
                  "  Color (%d, %d, %d, %d)\r\n"
                  "  Scale [%d.25, %d.75]\r\n"
                  "  Count %d\r\n"
                  "  Visible %s\r\n"
                  "  /* an unused block\r\n     with two lines */\r\n"
                  "  Extra { a b { \"c}\" } d }\r\n"
                  "}\r\n",
                  entry, entry, r % 910, r % 100, r % 512, r & 255, (r >> 3) & 255, (r >> 5) & 255,
                  255, r % 7, r % 7 + 3, r - 16000, (r & 1) ? "true" : "FALSE");
    text += line;
    ++entry;
  }
  return text;
}

// Generated once, written to a file and read back, as a data file would be.
const std::string& DataFileText() {
  static const std::string text = [] {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / "zemti-tokenizer-bench.txt";
    {
      std::ofstream out(path, std::ios::binary);
      out << GenerateDataText();
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream contents;
    contents << in.rdbuf();
    std::filesystem::remove(path);
    return contents.str();
  }();
  return text;
}

// Reads every entry with the value readers; answers a checksum.
double ParseAll(tesk::ParseBuffer& buffer) {
  double sum = 0;
  while (!buffer.IsAtEnd()) {
    buffer.ReadIdentifier();
    buffer.ExpectChar('{');
    while (buffer.PeekChar() != '}') {
      const std::string key = buffer.ReadIdentifier();
      if (key == "Name") {
        sum += static_cast<double>(buffer.ReadQuotedString().size());
      } else if (key == "Position") {
        sum += buffer.ReadVector2().x;
      } else if (key == "Color") {
        sum += buffer.ReadRgba().g;
      } else if (key == "Scale") {
        sum += buffer.ReadFloatInterval().max;
      } else if (key == "Count") {
        sum += buffer.ReadInt();
      } else if (key == "Visible") {
        sum += buffer.ReadBool() ? 1 : 0;
      } else if (key == "Extra") {
        buffer.SkipBlock();
      } else {
        buffer.ThrowSyntaxError("unknown key");
      }
    }
    buffer.ExpectChar('}');
  }
  return sum;
}

void BM_TokenizeDataFile(benchmark::State& state) {
  const std::string& text = DataFileText();
  {
    // The comments are removed once, as the data-file loader does.
    tesk::ParseBuffer check(text, "bench.txt");
    check.StripComments();
  }
  tesk::ParseBuffer stripped(text, "bench.txt");
  stripped.StripComments();
  const std::string clean = stripped.GetText();
  for (auto _ : state) {
    tesk::ParseBuffer buffer(clean, "bench.txt");
    benchmark::DoNotOptimize(ParseAll(buffer));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(clean.size()));
}
BENCHMARK(BM_TokenizeDataFile)->Unit(benchmark::kMillisecond);

void BM_StripCommentsAndTokenizeDataFile(benchmark::State& state) {
  const std::string& text = DataFileText();
  for (auto _ : state) {
    tesk::ParseBuffer buffer(text, "bench.txt");
    buffer.StripComments();
    benchmark::DoNotOptimize(ParseAll(buffer));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_StripCommentsAndTokenizeDataFile)->Unit(benchmark::kMillisecond);

// A script read line by line with each line's number, as the console runs
// "GameVars.txt", "Binds.cfg" and "exec" scripts: commands each after a
// hundred empty lines (10,000 of them: 1 MB). Goal: time growing with the
// length of the text, not with its square.
void BM_ScriptLinesWithTheirNumbers(benchmark::State& state) {
  const int commands = static_cast<int>(state.range(0));
  std::string text;
  for (int i = 0; i < commands; ++i) {
    text.append(100, '\n');
    text += "SleepMSPerFrame " + std::to_string(i % 10) + "\n";
  }
  for (auto _ : state) {
    tesk::ParseBuffer buffer(text, "GameVars.txt");
    long long sum = 0;
    while (buffer.PeekChar() != '\0') {
      sum += buffer.GetLineNumber();
      sum += static_cast<long long>(buffer.ReadLine().size());
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetComplexityN(commands);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ScriptLinesWithTheirNumbers)->Arg(1250)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
