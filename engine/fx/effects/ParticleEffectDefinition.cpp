/*
 * Reads one particle component of an effect file and holds what spawning needs. The constructor
 * registers key and block handlers with a GameDataParser, choosing some by the owner's file
 * version, parses the block and rethrows validation and syntax errors as ReportedEffectError. It
 * then checks the type weights and makes sure each image type has a sequence in the animation
 * registry. The parse handlers fill the spawn, dynamics, signal and age-curve lists and the
 * weighted particle types, from which PickParticleType later draws one by weight. Free helpers
 * read colours and map blend-mode words to renderer blend factors.
 */
#include "engine/fx/effects/ParticleEffectDefinition.h"

#include <array>
#include <cctype>
#include <climits>
#include <cmath>
#include <sstream>

#include "engine/core/NoCaseString.h"
#include "engine/core/ParseBuffer.h"
#include "engine/core/Random.h"
#include "engine/data/GameDataParser.h"
#include "engine/data/LocalizedString.h"
#include "engine/fx/anim/AnimSystem.h"
#include "engine/fx/effects/EffectDefinition.h"
#include "engine/fx/effects/ParticleEffectInstance.h"
#include "engine/render/font/FontSystem.h"

namespace tesk {
namespace {

struct BlendModeRow {
  const char* keywords[2];
  ParticleBlendMode mode;
  BlendFactor source, destination;
};

// Each mode has two accepted words, matched without regard to case. The same rows give
// GetParticleBlendFactors its factors.
constexpr BlendModeRow kBlendModes[] = {
    {{"add", "additive"}, ParticleBlendMode::Add, BLEND_SRC_ALPHA, BLEND_ONE},
    {{"alpha", "normal"}, ParticleBlendMode::Alpha, BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA},
    {{"burn", "burn"}, ParticleBlendMode::Burn, BLEND_DEST_COLOR, BLEND_INV_SRC_ALPHA},
    {{"overlay", "overlay"}, ParticleBlendMode::Overlay, BLEND_DEST_COLOR, BLEND_ONE},
    {{"modulate", "multiply"}, ParticleBlendMode::Modulate, BLEND_DEST_COLOR, BLEND_ZERO},
    {{"modulate2x", "multiply2x"}, ParticleBlendMode::Modulate2x, BLEND_DEST_COLOR, BLEND_SRC_COLOR},
};

// A leading run of forward and back slashes is cut, so "//fx/spark.png" becomes "fx/spark.png" and
// is then read relative to the data folder.
std::string StripLeadingSlashes(const std::string& text) {
  std::size_t first = 0;
  while (first < text.size() && (text[first] == '/' || text[first] == '\\')) ++first;
  return text.substr(first);
}

// Angles are written in degrees and kept in radians; both ends of the interval are converted.
FloatInterval ReadAngleInterval(ParseBuffer& buffer) {
  FloatInterval degrees;
  ReadDataValue(buffer, degrees);
  return FloatInterval(degrees.min * kEffectDegreesToRadians, degrees.max * kEffectDegreesToRadians);
}

// The optional "delay <interval> ," in front of a dynamics or signal entry,
// then the entry's word, which must be `word`.
FloatInterval ReadDelayAndWord(ParseBuffer& buffer, const char* word, const char* expected) {
  // The delay keeps its default when the entry has none. Words are compared without regard to
  // case, and `expected` only fills the error text.
  FloatInterval delay;
  std::string identifier = buffer.ReadIdentifier();
  if (CompareNoCase(identifier, "delay") == 0) {
    delay = buffer.ReadFloatInterval();
    buffer.ExpectChar(',');
    identifier = buffer.ReadIdentifier();
  }
  if (CompareNoCase(identifier, word) != 0) {
    buffer.ThrowSyntaxError(std::string("Couldn't find expected token-word \"") + expected + "\".");
  }
  return delay;
}

void ReadSignalParameter(ParseBuffer& buffer, NamedParams& params) {
  const std::string type = buffer.ReadIdentifier();
  auto is = [&](const char* word) { return CompareNoCase(type, word) == 0; };
  // The type word is checked before the parameter name is read, so an unknown type fails at the
  // type itself.
  if (!(is("int") || is("uint") || is("float") || is("double") || is("string") || is("rgb") || is("rgba") ||
        is("vector2") || is("vector3") || is("vector4"))) {
    buffer.ThrowSyntaxError(
        "Couldn't find expected token-word \"\"int\" or \"float\" or other event parameter data type\".");
  }
  const std::string name = buffer.ReadQuotedString();
  if (is("int")) {
    params.Set(name, buffer.ReadInt());
  } else if (is("uint")) {
    params.Set(name, static_cast<unsigned int>(buffer.ReadInt()));
  } else if (is("float")) {
    params.Set(name, buffer.ReadFloat());
  } else if (is("double")) {
    params.Set(name, buffer.ReadNumber());
  } else if (is("string")) {
    params.Set(name, buffer.ReadQuotedString());
  } else if (is("rgb") || is("rgba")) {
    params.Set(name, ReadEffectColour(buffer));
  } else if (is("vector2")) {
    params.Set(name, buffer.ReadVector2());
  } else if (is("vector3")) {
    params.Set(name, buffer.ReadVector3());
  } else {
    params.Set(name, buffer.ReadVector4());
  }
}

// Runs `read` over the entries of one "{ ... }" list without keys.
template <class Fn>
void ReadList(ParseBuffer& buffer, Fn&& read) {
  buffer.ExpectChar('{');
  // A peeked '\0' is taken as the input running out. `read` must consume each entry, or the loop
  // never reaches the closing brace.
  for (char next = buffer.PeekChar(); next != '}'; next = buffer.PeekChar()) {
    if (next == '\0') buffer.ThrowSyntaxError("Couldn't find expected token-word \"}\".");
    read();
  }
  buffer.ExpectChar('}');
}

}  // namespace

Rgba ReadEffectColour(ParseBuffer& buffer) {
  // The brackets are optional but must pair: an opening one requires a closing one.
  const bool parenthesised = buffer.PeekChar() == '(';
  if (parenthesised) buffer.ExpectChar('(');
  int channels[4] = {0, 0, 0, 255};
  for (int i = 0; i < 4; ++i) {
    // The fourth number is optional: a comma after blue belongs to the
    // colour only when a number follows it.
    const int before = buffer.GetPosition();
    if (i > 0 && buffer.PeekChar() == ',') buffer.ExpectChar(',');
    if (i == 3) {
      const char next = buffer.PeekChar();
      if (!(std::isdigit(static_cast<unsigned char>(next)) || next == '-' || next == '+')) {
        // Rewinding to before the comma leaves it for the caller, as when signal parameters follow
        // a colour. In "10, 20, 30, float", the comma before "float" stays unread and alpha stays
        // 255.
        buffer.SetPosition(before);
        break;
      }
    }
    channels[i] = buffer.ReadInt();
  }
  if (parenthesised) buffer.ExpectChar(')');
  // Each channel keeps only its low eight bits, so 300 becomes 44 and -1 becomes 255.
  return Rgba(static_cast<std::uint8_t>(channels[0] & 0xFF), static_cast<std::uint8_t>(channels[1] & 0xFF),
              static_cast<std::uint8_t>(channels[2] & 0xFF), static_cast<std::uint8_t>(channels[3] & 0xFF));
}

void GetParticleBlendFactors(ParticleBlendMode mode, BlendFactor& source, BlendFactor& destination) {
  for (const BlendModeRow& row : kBlendModes) {
    if (row.mode == mode) {
      source = row.source;
      destination = row.destination;
      return;
    }
  }
  // A mode not in the table gets the additive factors.
  source = BLEND_SRC_ALPHA;
  destination = BLEND_ONE;
}

bool ParseParticleBlendMode(const std::string& keyword, ParticleBlendMode& mode) {
  for (const BlendModeRow& row : kBlendModes) {
    for (const char* word : row.keywords) {
      if (CompareNoCase(keyword, word) == 0) {
        mode = row.mode;
        return true;
      }
    }
  }
  return false;
}

ParticleEffectDefinition::ParticleEffectDefinition(EffectDefinition* owner, ParseBuffer& buffer)
    : EffectComponentDefinition(owner, std::string()) {
  // Version 1 files start with spawning from the initial emission point turned on; later versions
  // start with it off unless SpawnFromInitialEmissionPoint sets it.
  const int version = owner->GetVersion();
  spawnFromInitialEmissionPoint = version == 1;
  m_name = buffer.ReadQuotedString();

  GameDataParser parser(buffer);
  parser.AddOptionalKey<FloatInterval>("RepeatTime", repeatTime, [](const FloatInterval& value) {
    // A RepeatTime minimum of exactly 0 is allowed; any other minimum below kMinRepeatTime fails
    // validation.
    if (value.min != 0.0f && value.min < kMinRepeatTime) {
      std::ostringstream text;
      text << "Illegal RepeatTime '[ " << value.min << ", " << value.max
           << " ]', RepeatTime must be at least 0.01 seconds.";
      throw GameDataParser::ValidationError(text.str());
    }
  });
  parser.AddOptionalKey("ParticleLifespan", particleLifespan);
  parser.AddBlockHandler("BlendMode", [this](ParseBuffer& b) { ParseBlendMode(b); });
  parser.AddBlockHandler("EmitterEvents", [this](ParseBuffer& b) { ParseSections(b); });
  parser.AddBlockHandler("ParticleEvents", [this](ParseBuffer& b) { ParseAgeCurves(b); });
  parser.AddBlockHandler("Texture", [this, version](ParseBuffer& b) {
    std::string path = StripLeadingSlashes(b.ReadQuotedString());
    int weight = 1;
    // Texture takes a weight only from version 2 on; version 1 textures weigh 1.
    if (version >= 2) ReadDataValue(b, weight);
    AddType(kParticleTypeImageSequence, std::move(path), weight);
  });
  if (version == 1) {
    parser.AddBlockHandler("AnimSequence", [this](ParseBuffer& b) {
      AddType(kParticleTypeImageSequence, b.ReadQuotedString(), 1);
    });
    parser.AddBlockHandler("FollowEmitter", [this](ParseBuffer& b) {
      bool follow = false;
      ReadDataValue(b, follow);
      // FollowEmitter is the inverse of spawning from the initial point: true turns that setting
      // off.
      spawnFromInitialEmissionPoint = !follow;
    });
  } else {
    parser.AddBlockHandler("Anim", [this](ParseBuffer& b) {
      std::string name = b.ReadQuotedString();
      int weight = 1;
      ReadDataValue(b, weight);
      AddType(kParticleTypeImageSequence, std::move(name), weight);
    });
    parser.AddBlockHandler("SubEffect", [this](ParseBuffer& b) {
      std::string name = b.ReadQuotedString();
      int weight = 1;
      ReadDataValue(b, weight);
      AddType(kParticleTypeSubEffect, std::move(name), weight);
    });
    parser.AddBlockHandler("TextString", [this](ParseBuffer& b) { ParseTextString(b); });
    parser.AddOptionalKey("SpawnFromInitialEmissionPoint", spawnFromInitialEmissionPoint);
  }
  // Both error kinds leave the constructor as ReportedEffectError.
  try {
    parser.ParseBlock();
  } catch (const GameDataParser::ValidationError& error) {
    throw ReportedEffectError(error);
  } catch (const SyntaxErrorException& error) {
    throw ReportedEffectError(error);
  }
  // Runs after every handler, so the weight check sees all types and spawn events of the block,
  // whatever their order in the file.
  Validate();

  // Image types name a sequence of the animation registry or a picture
  // under the data folder, which then becomes a one-picture sequence.
  if (AnimSystem* anims = GetAnimSystem()) {
    for (const ParticleTypeDescriptor& type : particleTypes) {
      if (type.kind != kParticleTypeImageSequence) continue;
      // A name the registry can load is used as a sequence. Only when lookup still fails is the
      // name registered as a picture path, with the default texture parameters when a texture
      // source exists.
      anims->LoadSequence(type.name);
      if (!anims->FindSequence(type.name)) {
        const TextureParams params = GetAnimTextureSource() ? GetAnimTextureSource()->GetDefaultParams()
                                                            : TextureParams();
        anims->RegisterSequence(TeskPath("GameDataPath", StripLeadingSlashes(type.name)), false, params, true);
      }
    }
  }
}

std::unique_ptr<EffectComponentInstance> ParticleEffectDefinition::CreateInstance(EffectEmitter* emitter,
                                                                                  const NamedParams* variables) {
  // Each instance receives a pointer to this definition and the caller's variables.
  return std::make_unique<ParticleEffectInstance>(emitter, this, variables);
}

// Types keep file order. PickParticleType walks that order, and particles' text indexes refer to
// it.
void ParticleEffectDefinition::AddType(int kind, std::string name, int weight) {
  ParticleTypeDescriptor type;
  type.kind = kind;
  type.name = std::move(name);
  type.weight = weight;
  particleTypes.push_back(std::move(type));
}

void ParticleEffectDefinition::Validate() const {
  // A component that spawns must be able to pick a type: every weight at
  // least 0 and some weight above 0.
  std::int64_t total = 0;
  // The sum is kept in 64 bits so that many large int weights do not overflow it. A component with
  // no spawn events may have no types at all.
  for (const ParticleTypeDescriptor& type : particleTypes) {
    if (type.weight < 0) {
      throw GameDataParser::ValidationError("Effect file \"" + m_owner->GetFileName() + "\", particle effect '" + m_name + "' gives a particle type the negative weight " +
                                            std::to_string(type.weight) + "; weights must be 0 or more.");
    }
    total += type.weight;
  }
  if (!spawnEvents.empty() && total <= 0) {
    throw GameDataParser::ValidationError("Effect file \"" + m_owner->GetFileName() + "\", particle effect '" + m_name +
                                          "' spawns particles but has no particle type with a weight above 0.");
  }
}

void ParticleEffectDefinition::RemoveParticleType(std::size_t index) {
  // An out-of-range index is ignored. Later types each move down one place, so a text index past
  // the removed one then names the next type.
  if (index < particleTypes.size()) particleTypes.erase(particleTypes.begin() + static_cast<std::ptrdiff_t>(index));
}

const ParticleTypeDescriptor* ParticleEffectDefinition::PickParticleType() const {
  std::int64_t total = 0;
  // Negative weights count as 0, and a total of 0 picks nothing. With weights 2, 0, 3 the total is
  // 5: a draw of 3 passes type 0 leaving 1, passes type 1, and stops at type 2 because 1 is below
  // 3.
  for (const ParticleTypeDescriptor& type : particleTypes) total += type.weight > 0 ? type.weight : 0;
  if (total <= 0) return nullptr;
  std::int64_t a = Random() % total;
  std::size_t j = 0;
  while (a > 0 && j < particleTypes.size()) {
    const int weight = particleTypes[j].weight > 0 ? particleTypes[j].weight : 0;
    if (a < weight) break;
    a -= weight;
    ++j;
  }
  return j < particleTypes.size() ? &particleTypes[j] : nullptr;
}

void ParticleEffectDefinition::ParseBlendMode(ParseBuffer& buffer) {
  // The line is taken before the token is read, so the message gives the line where reading of the
  // word began.
  const int line = buffer.GetLineNumber();
  const std::string token = buffer.ReadToken();
  if (ParseParticleBlendMode(token, blendMode)) return;
  const std::string& file = m_owner->GetFileName();
  char text[2048];
  std::snprintf(text, sizeof text,
                "Failed to load effect file \"%s\"; Syntax error on line %d; unknown blend mode \"%s\".\n\nAllowed "
                "blend modes include: \"add\", \"alpha\", \"burn\", \"overlay\", \"modulate\", and \"modulate2x\".\n\n"
                "This effect file will not be loaded; playing this effect will do nothing.",
                m_owner->GetName().c_str(), line, token.c_str());
  // Thrown directly, with a full message listing the allowed words and a short one naming the
  // file.
  throw TeskException(text, "Effect \"" + file + "\" named an invalid blend mode");
}

void ParticleEffectDefinition::ParseSections(ParseBuffer& buffer) {
  GameDataParser parser(buffer);
  // Each SpawnParticles, Dynamics or SignalEvents block the parser hands over appends to its own
  // list, in file order.
  parser.AddBlockHandler("SpawnParticles", [this](ParseBuffer& b) { ParseSpawnParticles(b); });
  parser.AddBlockHandler("Dynamics", [this](ParseBuffer& b) { ParseDynamics(b); });
  parser.AddBlockHandler("SignalEvents", [this](ParseBuffer& b) { ParseSignalEvents(b); });
  parser.ParseBlock();
}

void ParticleEffectDefinition::ParseSpawnParticles(ParseBuffer& buffer) {
  // Keys left out keep the event's defaults; the three angle blocks are read in degrees and stored
  // in radians.
  SpawnParticlesEvent event;
  GameDataParser parser(buffer);
  parser.AddOptionalKey("delay", event.delay);
  parser.AddOptionalKey("duration", event.duration);
  parser.AddOptionalKey("count", event.count);
  parser.AddOptionalKey("speed", event.speed);
  parser.AddOptionalKey("spawnOffsetAbsX", event.offsetX);
  parser.AddOptionalKey("spawnOffsetAbsY", event.offsetY);
  parser.AddBlockHandler("direction", [&event](ParseBuffer& b) { event.direction = ReadAngleInterval(b); });
  parser.AddBlockHandler("orientation", [&event](ParseBuffer& b) { event.orientation = ReadAngleInterval(b); });
  parser.AddBlockHandler("rotationalSpeed",
                         [&event](ParseBuffer& b) { event.rotationalSpeed = ReadAngleInterval(b); });
  parser.ParseBlock();
  // The event is appended only after its whole block has parsed, so a block that throws adds
  // nothing.
  spawnEvents.push_back(event);
}

void ParticleEffectDefinition::ParseDynamics(ParseBuffer& buffer) {
  ReadList(buffer, [&] {
    DynamicsEvent event;
    // Each entry is an optional delay, then the word absoluteAcceleration, then a vector; any
    // other word is a syntax error.
    event.delay = ReadDelayAndWord(buffer, "absoluteAcceleration",
                                   "\"absoluteAcceleration\" or other dynamic effect name");
    event.acceleration = buffer.ReadVector2();
    dynamicsEvents.push_back(event);
  });
}

void ParticleEffectDefinition::ParseSignalEvents(ParseBuffer& buffer) {
  ReadList(buffer, [&] {
    SignalEvent event;
    event.delay = ReadDelayAndWord(buffer, "event", "\"event\"");
    event.eventName = buffer.ReadQuotedString();
    // Parameters follow the event name, each one introduced by a comma, until the next character
    // is not a comma.
    while (buffer.PeekChar() == ',') {
      buffer.ExpectChar(',');
      ReadSignalParameter(buffer, event.params);
    }
    signalEvents.push_back(std::move(event));
  });
}

void ParticleEffectDefinition::ParseAgeCurves(ParseBuffer& buffer) {
  GameDataParser parser(buffer);
  // Every curve key starts with "age <number>,". Keys are appended in file order and are not
  // sorted here.
  auto readAge = [](ParseBuffer& b) {
    b.ExpectWord("age");
    const float age = b.ReadFloat();
    b.ExpectChar(',');
    return age;
  };
  parser.AddBlockHandler("RGB", [&, this](ParseBuffer& b) {
    ReadList(b, [&] {
      RgbKey key;
      key.age = readAge(b);
      b.ExpectWord("rgb");
      // A '%' names a variable from the file's Variables section. Its declared colour is copied in
      // now, and the name is kept with the key.
      if (b.PeekChar() == '%') {
        b.ExpectChar('%');
        key.variable = b.ReadIdentifier();
        if (m_owner->GetVariables().Get(key.variable, &key.colour) != NamedParams::kFound) {
          throw GameDataParser::ValidationError(
              "RGB key was assigned to an unknown variable name '%" + key.variable +
              "' - variables must be declared in a \"Variables\" section at the top of the file.");
        }
      } else {
        key.colour = ReadEffectColour(b);
      }
      rgbKeys.push_back(key);
    });
  });
  parser.AddBlockHandler("Alpha", [&, this](ParseBuffer& b) {
    ReadList(b, [&] {
      AlphaKey key;
      key.age = readAge(b);
      b.ExpectWord("alpha");
      const int alpha = b.ReadInt();
      // Alpha is clamped rather than masked: 300 gives 255 and -5 gives 0.
      key.alpha = static_cast<unsigned char>(alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha));
      alphaKeys.push_back(key);
    });
  });
  parser.AddBlockHandler("Scale", [&, this](ParseBuffer& b) {
    ReadList(b, [&] {
      ScaleKey key;
      key.age = readAge(b);
      b.ExpectWord("scale");
      // A bare number scales both axes alike: "scale 2" gives (2, 2).
      if (b.PeekChar() == '(') {
        key.scale = b.ReadVector2();
      } else {
        const float s = b.ReadFloat();
        key.scale = Vector2(s, s);
      }
      scaleKeys.push_back(key);
    });
  });
  parser.AddBlockHandler("MoveWithEmitter", [&, this](ParseBuffer& b) {
    ReadList(b, [&] {
      MoveWithEmitterKey key;
      key.age = readAge(b);
      b.ExpectWord("moveWithEmitter");
      key.fraction = b.ReadFloat();
      moveWithEmitterKeys.push_back(key);
    });
  });
  parser.ParseBlock();
}

void ParticleEffectDefinition::ParseTextString(ParseBuffer& buffer) {
  auto text = std::make_unique<TextStringDefinition>();
  // A '$' names a declared text variable whose value is copied in at load time; otherwise the
  // quoted text goes through ExpandLocalizedText.
  if (buffer.PeekChar() == '$') {
    buffer.ExpectChar('$');
    text->variableName = buffer.ReadIdentifier();
    LocalizedString declared;
    if (m_owner->GetVariables().Get(text->variableName, &declared) != NamedParams::kFound) {
      throw GameDataParser::ValidationError(
          "TextString particle referenced an unknown variable name '$" + text->variableName +
          "' - variables must be declared in a \"Variables\" section at the top of the file.");
    }
    text->text = declared;
  } else {
    text->text = ExpandLocalizedText(buffer.ReadQuotedString());
  }
  buffer.ExpectWord("font=");
  text->fontName = buffer.ReadQuotedString();
  // Without a font system only the font's name is kept.
  if (FontSystem* fonts = GetFontSystem()) text->font = fonts->GetFont(FontKey(text->fontName.c_str(), 0));
  buffer.ExpectWord("size=");
  text->size = buffer.ReadVector2();
  // The weight follows "size=". The type goes straight into particleTypes, as AddType does, but
  // carries the text definition.
  int weight = 1;
  ReadDataValue(buffer, weight);
  ParticleTypeDescriptor type;
  type.kind = kParticleTypeTextString;
  type.weight = weight;
  type.text = std::move(text);
  particleTypes.push_back(std::move(type));
}

}  // namespace tesk
