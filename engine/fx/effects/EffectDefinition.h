#pragma once
// EffectDefinition: one effect file, registered under the file's name
// without folder and extension ("effects/bursts/ball_burst_red.effect" plays
// as "ball_burst_red"). It holds the file's components and the defaults of
// its variables: "%" colour variables (Rgba) and "$" text variables
// (LocalizedString), which the variables given to EffectEmitter::PlayEffect
// override per played instance.
//
//   Version 2
//   Variables { % Tint 255 80 40   $ Label "#Points" }
//   EffectDefinition { EffectComponent ParticleEffect "core" { ... } }
//
// A file with an error is reported once and keeps the components read before
// the error. A definition never changes after it was read.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/NamedParams.h"
#include "engine/core/TeskException.h"
#include "engine/fx/effects/EffectComponentDefinition.h"

namespace tesk {

class ParseBuffer;

class EffectDefinition {
 public:
  static constexpr int kOldestVersion = 1;
  static constexpr int kNewestVersion = 2;

  // Reads the whole buffer; errors are reported and end the reading.
  EffectDefinition(std::string name, ParseBuffer& buffer);
  // An empty definition (tests, code-made effects).
  explicit EffectDefinition(std::string name);
  ~EffectDefinition();
  EffectDefinition(const EffectDefinition&) = delete;
  EffectDefinition& operator=(const EffectDefinition&) = delete;

  int GetVersion() const { return m_version; }
  const std::string& GetName() const { return m_name; }
  // The file's relative path as messages name it.
  const std::string& GetFileName() const { return m_fileName; }
  const NamedParams& GetVariables() const { return m_variables; }
  const std::vector<std::unique_ptr<EffectComponentDefinition>>& GetComponents() const { return m_components; }
  // The message of the error that ended the reading; empty when none.
  const std::string& GetError() const { return m_error; }

 private:
  void Parse(ParseBuffer& buffer);
  void ParseVariables(ParseBuffer& buffer);
  void ParseDefinitionBlock(ParseBuffer& buffer);
  void ParseComponent(ParseBuffer& buffer);
  [[noreturn]] void ThrowParseError(ParseBuffer& buffer, const char* format, const std::string& token);

  int m_version = 1;
  std::vector<std::unique_ptr<EffectComponentDefinition>> m_components;
  std::string m_name;
  std::string m_fileName;
  NamedParams m_variables;
  std::string m_error;
};

// An error that its reader has reported already (the data-file reader's
// errors that the user chose not to continue after); it is not reported
// again.
class ReportedEffectError : public TeskException {
 public:
  explicit ReportedEffectError(const TeskException& error) : TeskException(error) {}
};

}  // namespace tesk
