// Fuzz target: console-variable values and the saved-variables file. Each
// line of the input sets one variable (the line's index picks the kind: bool,
// string, int, unsigned, float, double, integer vector, vector, colour); the
// variables are then saved as "GameVars.txt" is saved, set to other values,
// and the saved file is run as a script, as the next start runs it. Every
// variable the file holds must come back with the very text form it had:
// a value that does not read back is a finding.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/ParseBuffer.h"
#include "engine/core/console/CommandSystem.h"
#include "engine/core/console/GameVar.h"
#include "engine/core/console/GameVarManager.h"
#include "fuzz/support/FuzzSupport.h"

using namespace tesk;
using tesk::fuzz::Absorb;

namespace {

struct Variables {
  GameVarBool flag{"SavedFlag", false, true};
  GameVarString text{"SavedText", "", true};
  GameVarStreamableType<int> integer{"SavedInt", 0, true};
  GameVarStreamableType<unsigned int> count{"SavedUnsigned", 0, true};
  GameVarStreamableType<float> single{"SavedFloat", 0, true};
  GameVarStreamableType<double> number{"SavedDouble", 0, true};
  GameVarStreamableType<IntVector2> cell{"SavedIntVector", IntVector2(), true};
  GameVarStreamableType<Vector2> point{"SavedVector", Vector2(), true};
  GameVarStreamableType<Rgba> colour{"SavedColour", Rgba(), true};

  std::vector<GameVar*> All() {
    return {&flag, &text, &integer, &count, &single, &number, &cell, &point, &colour};
  }
  // Values none of the lines can have left behind by chance.
  void Scramble() {
    flag = !flag.value;
    text = "\x01scrambled";
    integer = 12345;
    count = 12345u;
    single = 0.375f;
    number = 0.375;
    cell = IntVector2(12345, 54321);
    point = Vector2(0.375f, 0.625f);
    colour = Rgba(9, 8, 7, 6);
  }
};

std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tesk::fuzz::InputScope scope;
  fuzz::FuzzEnvironment& env = fuzz::FuzzEnvironment::Get();
  static Variables* vars = [] {
    auto* made = new Variables;  // kept for the life of the process
    fuzz::FuzzEnvironment::Get().StartConsole();
    return made;
  }();
  static const std::filesystem::path file =
      std::filesystem::path(env.ScratchFolder()) / "GameVars.txt";

  const std::vector<GameVar*> all = vars->All();
  vars->Scramble();
  const std::string_view input = fuzz::AsText(data, size);
  std::size_t start = 0;
  for (std::size_t index = 0; start <= input.size(); ++index) {
    std::size_t end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    const std::string line(input.substr(start, end - start));
    Absorb([&] { all[index % all.size()]->SetFromString(line); });
    start = end + 1;
  }

  std::vector<std::string> before;
  for (GameVar* var : all) before.push_back(var->GetValueString());
  if (!env.Vars()->WriteGameVars(file)) fuzz::Fail("the saved variables could not be written");
  const std::string saved = ReadWhole(file);

  vars->Scramble();
  ParseBuffer script(saved, "UserDataPath:/GameVars.txt");
  Absorb([&] { env.Commands()->ExecuteLinesOfBuffer(script, "UserDataPath:/GameVars.txt"); });

  for (std::size_t i = 0; i < all.size(); ++i) {
    const std::string name = all[i]->GetName().str();
    // Left out with an error line when the value cannot be one line.
    const bool written = saved.compare(0, name.size() + 1, name + ' ') == 0 ||
                         saved.find('\n' + name + ' ') != std::string::npos;
    if (!written) continue;
    const std::string after = all[i]->GetValueString();
    if (after != before[i]) {
      fuzz::Fail("%s was saved as %s but read back as %s (file:\n%s)", name.c_str(),
                 before[i].c_str(), after.c_str(), saved.c_str());
    }
  }
  return 0;
}
