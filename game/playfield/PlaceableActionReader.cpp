/*
 * Parses the Actions block of a scripted placeable from the map text, token by token, into action
 * objects. ReadActions walks the named lists and hands each to ReadActionList, which sends each
 * action word to its Read method. Those read key=value pairs while the tokens stay on the action's
 * key line, as MoreKeysOn reports from the shared line counter. Bad entries are logged and come
 * back as null, so the list leaves them out and parsing goes on.
 */
#include "game/playfield/PlaceableActionReader.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/ParseBuffer.h"
#include "engine/fx/anim/AnimSystem.h"
#include "game/playfield/MapFileSyntax.h"
#include "game/playfield/ScriptedPlaceable.h"
#include "game/playfield/Track.h"

namespace tesk {

namespace {

// Case-insensitive, so "main", "MAIN" and "Main" all match.
bool Is(const std::string& a, const char* b) { return CompareNoCase(a, b) == 0; }

// Every message is given the line and then the text; a format without %s simply leaves the text
// unused.
void Error(const char* format, unsigned line, const std::string& text = std::string()) {
  LogSystem::Get().LogColored(Rgba::kRed, format, line, text.c_str());
}

}  // namespace

PlaceableActionReader::PlaceableActionReader(ParseBuffer& buffer, MapLineCounter& lines, Track* track,
                                             const std::map<std::string, Vector2>& namedPoints,
                                             ScriptedPlaceable& placeable)
    : m_buffer(buffer), m_lines(lines), m_track(track), m_namedPoints(namedPoints), m_placeable(placeable) {}

unsigned PlaceableActionReader::Line() { return static_cast<unsigned>(m_lines.Next()); }

// A line of -1 never matches, so no keys are read for it; otherwise reading stops at the first
// token on a later line, which is the next action word or the closing brace.
bool PlaceableActionReader::MoreKeysOn(int line) { return line != -1 && m_lines.Next() == line; }

void PlaceableActionReader::ReadActions() {
  // The opening brace's line is kept and handed to ExpectBlockEnd once the block's end is reached.
  const int open = m_lines.Next();
  m_buffer.ExpectChar('{');
  while (!AtBlockEnd(m_buffer)) {
    const unsigned line = Line();
    const std::string name = m_buffer.ReadString();
    if (Is(name, "Main")) {
      // Called once per Main block, with that block's list alone.
      m_placeable.AddMainActions(ReadActionList());
    } else if (Is(name, "OnShotStartCollide") || ScriptedPlaceable::IsSubscribableEventName(name)) {
      PlaceableActions actions = ReadActionList();
      // The event name is passed on as written, in whatever case it was read.
      m_placeable.AddEventActions(name, std::move(actions));
    } else {
      Error("Error line %u, unexpected parseable action token %s.", line, name);
      // An unknown list name drops its whole braced block, so the next name is read after it.
      m_buffer.SkipBlock();
    }
  }
  ExpectBlockEnd(m_buffer, open);
}

PlaceableActions PlaceableActionReader::ReadActionList() {
  const int open = m_lines.Next();
  m_buffer.ExpectChar('{');
  PlaceableActions actions;
  while (!AtBlockEnd(m_buffer)) {
    const int line = m_lines.Next();
    const std::string word = m_buffer.ReadString();
    const bool known = Is(word, "WalkPath") || Is(word, "Wait") || Is(word, "Rotate") || Is(word, "Translate") ||
                       Is(word, "PlayAnim") || Is(word, "PlayEffect");
    // The keys stand on the line of the first token after the word.
    const int keyLine = known ? m_lines.Next() : line;
    std::unique_ptr<PlaceableAction> action;
    if (Is(word, "WalkPath")) {
      action = ReadWalkPath(keyLine);
    } else if (Is(word, "Wait")) {
      action = ReadWait(keyLine);
    } else if (Is(word, "Rotate")) {
      action = ReadRotate(keyLine);
    } else if (Is(word, "Translate")) {
      action = ReadTranslate(keyLine);
    } else if (Is(word, "PlayAnim")) {
      action = ReadPlayAnim(keyLine);
    } else if (Is(word, "PlayEffect")) {
      action = ReadPlayEffect(keyLine);
    } else {
      Error("Error line %u, unexpected parseable action token %s.", static_cast<unsigned>(line), word);
      m_buffer.ReadLine();
    }
    // A null result from a reader is dropped, so a failed action just leaves the list shorter.
    if (action) actions.push_back(std::move(action));
  }
  ExpectBlockEnd(m_buffer, open);
  return actions;
}

std::unique_ptr<PlaceableAction> PlaceableActionReader::ReadWait(int line) {
  float minTime = 0.0f, maxTime = 0.0f;
  while (MoreKeysOn(line)) {
    const std::string key = ReadKeyBeforeEquals(m_buffer);
    if (Is(key, "time")) {
      // "time" sets both limits for a fixed wait; a later minTime or maxTime on the line overrides
      // one side.
      minTime = maxTime = m_buffer.ReadFloat();
    } else if (Is(key, "minTime")) {
      minTime = m_buffer.ReadFloat();
    } else if (Is(key, "maxTime")) {
      maxTime = m_buffer.ReadFloat();
    } else {
      Error("Error line %u, in placeable 'Wait' action, unkown key found %s.", m_lines.Current(), key);
      // Reads and drops the unknown key's value so the next key can be read.
      m_buffer.ReadString();
    }
  }
  // E.g. minTime=5 maxTime=2 becomes a wait between 2 and 5 seconds.
  if (maxTime < minTime) {
    Error("Error line %u, in placeable action wait, min wait time is more than max wait time.  Swapping them.",
          static_cast<unsigned>(line));
    std::swap(minTime, maxTime);
  } else if (minTime == 0.0f && maxTime == 0.0f) {
    Error("Error line %u, in placeable action wait, no min or max time specified.", static_cast<unsigned>(line));
  }
  return std::make_unique<PlaceableActionWait>(&m_placeable, minTime, maxTime);
}

std::unique_ptr<PlaceableAction> PlaceableActionReader::ReadWalkPath(int line) {
  bool backward = false;
  float randomOffset = 0.0f, minSpeed = 1.0f, maxSpeed = 1.0f;
  TrackSection* path = nullptr;
  bool pathGiven = false;
  while (MoreKeysOn(line)) {
    const std::string key = ReadKeyBeforeEquals(m_buffer);
    if (Is(key, "dir")) {
      // Any value other than "backward" (in any case) walks forward.
      backward = Is(m_buffer.ReadString(), "backward");
    } else if (Is(key, "path")) {
      const std::string name = m_buffer.ReadString();
      pathGiven = true;
      // Without a track every path name fails.
      path = m_track ? m_track->GetSectionByName(name) : nullptr;
      if (!path) {
        Error("Error line %u, in placeable action walkpath, no path found named %s.", m_lines.Current(), name);
        // The rest of the line is skipped and the whole action dropped.
        m_buffer.ReadLine();
        return nullptr;
      }
    } else if (Is(key, "randomOffset")) {
      randomOffset = m_buffer.ReadFloat();
    } else if (Is(key, "minSpeedModifier")) {
      minSpeed = m_buffer.ReadFloat();
    } else if (Is(key, "maxSpeedModifier")) {
      maxSpeed = m_buffer.ReadFloat();
    } else {
      Error("Error line %u, in placeable 'WalkPath' action, unkown key found %s.", m_lines.Current(), key);
      m_buffer.ReadString();
    }
  }
  // Checked here, so the action is only built with a section that was found.
  if (!pathGiven) {
    Error("Error line %u, in placeable action walkpath, no path given.", static_cast<unsigned>(line));
    return nullptr;
  }
  return std::make_unique<PlaceableActionMoveTrack>(&m_placeable, path, backward, randomOffset, minSpeed, maxSpeed);
}

std::unique_ptr<PlaceableAction> PlaceableActionReader::ReadRotate(int line) {
  bool oscillate = false, counterClockwise = false;
  float minDegrees = 0.0f, maxDegrees = 0.0f, degreesPerSecond = 1.0f;
  while (MoreKeysOn(line)) {
    const std::string key = ReadKeyBeforeEquals(m_buffer);
    if (Is(key, "type")) {
      const std::string type = m_buffer.ReadString();
      if (Is(type, "oscillate")) {
        oscillate = true;
      } else if (Is(type, "counterclockwise")) {
        counterClockwise = true;
      } else if (!Is(type, "clockwise")) {
        Error("Error line %u, in placeable rotate action, unkown type of rotation %s.", m_lines.Current(), type);
        // The whole action is dropped.
        return nullptr;
      }
    } else if (Is(key, "degrees")) {
      minDegrees = maxDegrees = m_buffer.ReadFloat();
    } else if (Is(key, "minDegrees")) {
      minDegrees = m_buffer.ReadFloat();
    } else if (Is(key, "maxDegrees")) {
      maxDegrees = m_buffer.ReadFloat();
    } else if (Is(key, "degreesPerSecond")) {
      degreesPerSecond = m_buffer.ReadFloat();
    } else {
      Error("Error line %u, in placeable rotate action, unkown key found %s.", m_lines.Current(), key);
      m_buffer.ReadString();
    }
  }
  if (maxDegrees < minDegrees) {
    Error("Error line %u, in placeable action rotation, min rotation is more than max rotation.  Swapping them.",
          static_cast<unsigned>(line));
    std::swap(minDegrees, maxDegrees);
  }
  // Negated after the swap: minDegrees=10 maxDegrees=30 counterclockwise gives -10 and -30, a turn
  // of 10 to 30 degrees the other way; RandomBetween takes its limits in either order.
  if (counterClockwise) {
    minDegrees = -minDegrees;
    maxDegrees = -maxDegrees;
  }
  return std::make_unique<PlaceableActionRotate>(&m_placeable, minDegrees, maxDegrees, degreesPerSecond, oscillate);
}

Vector2 PlaceableActionReader::ReadNamedPointOrVector() {
  // A value that does not begin with a quote is read as a plain vector.
  if (m_buffer.PeekChar() != '"') return m_buffer.ReadVector2();
  const unsigned line = Line();
  const std::string name = m_buffer.ReadQuotedString(false);
  auto found = m_namedPoints.find(name);
  if (found == m_namedPoints.end()) {
    Error("Error line %u, could not find named point %s.", line, name);
    // An unknown name falls back to the origin, so the action is still built.
    return Vector2(0.0f, 0.0f);
  }
  return found->second;
}

std::unique_ptr<PlaceableAction> PlaceableActionReader::ReadTranslate(int line) {
  Vector2 destination(0.0f, 0.0f);
  float randomOffset = 0.0f, minTravel = 0.0f, maxTravel = 0.0f;
  while (MoreKeysOn(line)) {
    const std::string key = ReadKeyBeforeEquals(m_buffer);
    if (Is(key, "destination")) {
      destination = ReadNamedPointOrVector();
    } else if (Is(key, "randomOffset")) {
      randomOffset = m_buffer.ReadFloat();
    } else if (Is(key, "travelTime")) {
      // "travelTime" sets both limits for a fixed travel time.
      minTravel = maxTravel = m_buffer.ReadFloat();
    } else if (Is(key, "minTravelTime")) {
      minTravel = m_buffer.ReadFloat();
    } else if (Is(key, "maxTravelTime")) {
      maxTravel = m_buffer.ReadFloat();
    } else {
      Error("Error line %u, in placeable 'Translate' action, unkown key found %s.", m_lines.Current(), key);
      m_buffer.ReadString();
    }
  }
  // No checks here: missing times stay 0, which Start turns into an almost instant move, and a
  // missing destination is the origin.
  return std::make_unique<PlaceableActionTranslate>(&m_placeable, destination, randomOffset, minTravel, maxTravel);
}

std::unique_ptr<PlaceableAction> PlaceableActionReader::ReadPlayAnim(int line) {
  AnimSequence* sequence = nullptr;
  // -1 means no limit: Start then plays the sequence for its frame count over its playback rate.
  float maxSeconds = -1.0f;
  while (MoreKeysOn(line)) {
    const std::string key = ReadKeyBeforeEquals(m_buffer);
    if (Is(key, "name")) {
      const std::string name = m_buffer.ReadString();
      AnimSystem* anims = GetAnimSystem();
      sequence = anims ? anims->FindSequence(name) : nullptr;
      if (!sequence) {
        Error("Error line %u, in placeable 'PlayAnim' name, unkown sequence found %s.", m_lines.Current(), name);
        return nullptr;
      }
    } else if (Is(key, "maxSecondsToPlay")) {
      maxSeconds = m_buffer.ReadFloat();
    } else {
      Error("Error line %u, in placeable 'PlayAnim' action, unkown key found %s.", m_lines.Current(), key);
      m_buffer.ReadString();
    }
  }
  // A PlayAnim with no name key is dropped without a message.
  if (!sequence) return nullptr;
  return std::make_unique<PlaceableActionPlayAnim>(&m_placeable, sequence, maxSeconds);
}

std::unique_ptr<PlaceableAction> PlaceableActionReader::ReadPlayEffect(int line) {
  std::string name;
  while (MoreKeysOn(line)) {
    const std::string key = ReadKeyBeforeEquals(m_buffer);
    if (Is(key, "name")) {
      name = m_buffer.ReadString();
    } else {
      Error("Error line %u, in placeable 'PlayEffect' action, unkown key found %s.", m_lines.Current(), key);
      m_buffer.ReadString();
    }
  }
  if (name.empty()) {
    Error("Error line %u, in placeable 'PlayEffect' action, no effect name specified.", static_cast<unsigned>(line));
    return nullptr;
  }
  return std::make_unique<PlaceableActionPlayEffect>(&m_placeable, name);
}

void ReadPlaceableActions(ParseBuffer& buffer, MapLineCounter& lines, Track* track,
                          const std::map<std::string, Vector2>& namedPoints, ScriptedPlaceable& placeable) {
  // A temporary reader that lives for this one block.
  PlaceableActionReader(buffer, lines, track, namedPoints, placeable).ReadActions();
}

}  // namespace tesk
