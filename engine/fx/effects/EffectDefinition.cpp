/*
 * Reads an effect file into an EffectDefinition in three parts: an optional Version header checked
 * against the supported range, an optional Variables block of colour and text defaults, and a
 * required EffectDefinition block. Each EffectComponent entry in that block becomes a
 * ParticleEffectDefinition, in file order. Any error is thrown out of the parse and caught once in
 * the constructor. The constructor keeps the components already read and records the message in
 * m_error.
 */
#include "engine/fx/effects/EffectDefinition.h"

#include <cstdarg>

#include "engine/core/Log.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/ParseBuffer.h"
#include "engine/core/engineCommon.h"
#include "engine/core/math/Rgba.h"
#include "engine/data/LocalizedString.h"
#include "engine/fx/effects/ParticleEffectDefinition.h"

namespace tesk {
namespace {

bool IsWord(const std::string& token, const char* word) { return CompareNoCase(token, word) == 0; }

std::string Format(const char* format, ...) TESK_PRINTF_FORMAT(1, 2);
std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  char text[2048];
  // Text longer than the buffer is cut to 2047 characters.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

}  // namespace

EffectDefinition::EffectDefinition(std::string name) : m_name(std::move(name)) {}

EffectDefinition::EffectDefinition(std::string name, ParseBuffer& buffer)
    : m_name(std::move(name)), m_fileName(buffer.GetName()) {
  try {
    Parse(buffer);
  } catch (const ReportedEffectError& error) {
    m_error = error.GetMessage();
  } catch (const SyntaxErrorException& error) {
    // A bare reader error: name the file and line.
    const TeskException located(
        Format("Parse error in %s, line %d: %s", m_fileName.c_str(), buffer.GetLineNumber(), error.GetMessage().c_str()),
        "Effect \"" + m_fileName + "\" could not be read");
    m_error = located.GetMessage();
    try {
      located.Report();
    } catch (const TeskException&) {
      // Declined: the definition still keeps what was read.
    }
  } catch (const TeskException& error) {
    m_error = error.GetMessage();
    try {
      // Reported the same way as above; the message is kept whether or not reporting throws.
      error.Report();
    } catch (const TeskException&) {
    }
  }
}

EffectDefinition::~EffectDefinition() = default;

void EffectDefinition::ThrowParseError(ParseBuffer& buffer, const char* format, const std::string& token) {
  throw TeskException(Format("Parse error in %s, line %d: ", m_fileName.c_str(), buffer.GetLineNumber()) +
                          Format(format, token.c_str()),
                      "Exception");
}

void EffectDefinition::Parse(ParseBuffer& buffer) {
  const char* file = m_fileName.c_str();
  std::string token = buffer.ReadToken();
  // Without a Version header, m_version keeps its default of 1. "Version 3" passes this read and
  // is refused below as newer than kNewestVersion.
  if (IsWord(token, "Version")) {
    m_version = buffer.ReadInt();
    token = buffer.ReadToken();
  }
  if (m_version < kOldestVersion) {
    throw TeskException(
        Format("Failed to load effect file \"%s\"; this file is of an older version (Version %d) which is no longer "
               "supported.\nEffect files prior to Version %d will not load.\nThis build supports effect files up to "
               "Version %d.\n\nThis effect file will not be loaded; playing this effect will do nothing.",
               file, m_version, kOldestVersion, kNewestVersion),
        Format("Effect \"%s\" is out of date", file));
  }
  if (m_version > kNewestVersion) {
    throw TeskException(
        Format("Failed to load effect file \"%s\"; this file is of a newer version (Version %d) than the one "
               "supported by this build!\nThis build supports effect files up to Version %d.\n\nThis effect file "
               "will not be loaded; playing this effect will do nothing.",
               file, m_version, kNewestVersion),
        Format("Effect \"%s\" is of a version not yet supported by this build", file));
  }
  if (IsWord(token, "Variables")) {
    buffer.ExpectChar('{');
    ParseVariables(buffer);
    buffer.ExpectChar('}');
    token = buffer.ReadToken();
  }
  // After the optional header and Variables block, the token read last must name this block;
  // anything else ends the reading here.
  if (!IsWord(token, "EffectDefinition")) {
    throw TeskException(
        Format("Failed to load effect file \"%s\"; effect files must have an \"EffectDefinition\" block\n(even an "
               "empty one) in order to be valid.\n\nThis effect file will not be loaded; playing this effect will do "
               "nothing.",
               file),
        Format("Effect \"%s\" had no EffectDefinition", file));
  }
  buffer.ExpectChar('{');
  ParseDefinitionBlock(buffer);
  buffer.ExpectChar('}');
}

void EffectDefinition::ParseVariables(ParseBuffer& buffer) {
  for (;;) {
    const char next = buffer.PeekChar();
    // Returning at end of text lets the caller's ExpectChar('}') raise the error.
    if (next == '}' || next == '\0') return;  // the caller expects the brace
    if (next == '%' || next == '$') {
      buffer.ExpectChar(next);
      const std::string name = buffer.ReadIdentifier();
      // A sigil with no name after it is reported by the sigil itself, as in: bad variable
      // declaration "%".
      if (name.empty()) ThrowParseError(buffer, "bad variable declaration \"%s\"", std::string(1, next));
      if (next == '%') {
        m_variables.Set(name, ReadEffectColour(buffer));
      } else {
        m_variables.Set(name, LocalizedString(buffer.ReadQuotedString()));
      }
      continue;
    }
    const std::string token = buffer.ReadToken();
    // Any other character starts a bad declaration. The token is read only so that the message can
    // name it.
    ThrowParseError(buffer, "bad variable declaration \"%s\"", token);
  }
}

void EffectDefinition::ParseDefinitionBlock(ParseBuffer& buffer) {
  for (char next = buffer.PeekChar(); next != '}'; next = buffer.PeekChar()) {
    // End of text inside the block is a reader syntax error, which the constructor catches and
    // reports with file and line.
    if (next == '\0') buffer.ThrowSyntaxError("Unexpected end of the text.");
    const std::string token = buffer.ReadToken();
    if (!IsWord(token, "EffectComponent")) {
      ThrowParseError(buffer, "unknown effect definition block type \"%s\"", token);
    }
    ParseComponent(buffer);
  }
}

void EffectDefinition::ParseComponent(ParseBuffer& buffer) {
  const std::string type = buffer.ReadToken();
  if (!IsWord(type, "ParticleEffect")) ThrowParseError(buffer, "unknown EffectComponent type \"%s\"", type);
  // The component reads its own block from the buffer. If it throws, it is not added, but the
  // components read before it stay.
  m_components.push_back(std::make_unique<ParticleEffectDefinition>(this, buffer));
}

}  // namespace tesk
