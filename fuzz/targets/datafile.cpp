// Fuzz target: data files with includes and the typed data-file parser.
// The first section is "main.txt" of the game data folder; later sections
// ("=== name") are further files it may include. The file is read as the
// game reads its data: with comments removed and includes expanded, then by
// a parser with a key of every value kind, a list, and a nested block key
// ("Block { ... }") whose handler parses the block the same way.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/data/GameDataParser.h"
#include "engine/data/ParseFile.h"
#include "fuzz/support/FuzzSupport.h"

using namespace tesk;
using tesk::fuzz::Absorb;

namespace {

struct Values {
  bool flag = false;
  int integer = 0;
  unsigned int count = 0;
  float single = 0;
  double number = 0;
  std::string text;
  Vector2 point;
  Rgba colour;
  FloatInterval range;
  std::vector<std::string> list;
};

// Deep enough for any real data; a handler of the game nests no deeper.
constexpr int kMaxBlockDepth = 64;

void Bind(GameDataParser& parser, Values& values, int depth) {
  parser.AddOptionalKey("Flag", values.flag);
  parser.AddOptionalKey("Int", values.integer);
  parser.AddOptionalKey("Unsigned", values.count);
  parser.AddOptionalKey("Float", values.single);
  parser.AddRequiredKey("Double", values.number);
  parser.AddOptionalKey("Text", values.text);
  parser.AddOptionalKey("Vector", values.point);
  parser.AddOptionalKey("Colour", values.colour);
  parser.AddOptionalKey("Range", values.range);
  parser.AddOptionalKey("List", values.list);
  parser.AddBlockHandler("Block", [depth](ParseBuffer& buffer) {
    if (depth >= kMaxBlockDepth) {
      buffer.SkipBlock();
      return;
    }
    Values inner;
    GameDataParser block(buffer);
    Bind(block, inner, depth + 1);
    block.ParseBlock();
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tesk::fuzz::InputScope scope;
  fuzz::FuzzEnvironment& env = fuzz::FuzzEnvironment::Get();
  env.MountFiles("GameDataPath", fuzz::SplitSections(fuzz::AsText(data, size), "main.txt"));
  const TeskPath main("GameDataPath", "main.txt");

  // The text as read, then with includes expanded and parsed as the game
  // parses its data (a parser over the file's own buffer reads it the same
  // way as one made from the path).
  Absorb([&] { ParseFile raw(main, ParseBuffer::kThrowSyntaxErrors, 0); });
  Absorb([&] {
    ParseFile expanded(main, ParseBuffer::kReportSyntaxErrors, 1);
    if (!expanded.IsValid()) return;
    if (expanded.GetText().size() > ParseFile::kMaxExpandedSize) {
      fuzz::Fail("the expanded text is %zu bytes", expanded.GetText().size());
    }
    Values values;
    GameDataParser parser(expanded);
    Bind(parser, values, 0);
    parser.Parse();
  });
  return 0;
}
