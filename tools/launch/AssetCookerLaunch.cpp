/*
 * Builds and runs the asset cooker for a raw data folder. PlanAssetCookerLaunch takes the raw
 * folder's parent as the game root and derives from it the cooker's expected path and its
 * arguments. RunAssetCookerPlan joins the arguments into one quoted parameter string, starts the
 * program while collecting its standard error, and logs those lines and then a one-line outcome.
 * CookRawDataIfPresent connects the two to the file system, planning a launch only when enabled
 * and the raw folder exists with a native path.
 */
#include "tools/launch/AssetCookerLaunch.h"

#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/core/ProgramErrors.h"
#include "engine/core/UnicodeString.h"
#include "engine/core/engineCommon.h"
#include "engine/core/math/Rgba.h"
#include "engine/files/PlatformFileSystem.h"
#include "engine/files/TeskPath.h"

namespace tesk {

namespace {

constexpr const char* kCookerName = "AssetCooker";

// Stops at one character so "/" stays "/"; "/opt/z/RawData//" becomes "/opt/z/RawData".
std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// One argument for the launcher's splitting: quoted, inner quotes escaped.
std::string Quoted(const std::string& argument) {
  std::string out = "\"";
  for (char c : argument) {
    // Only double quotes get a backslash; backslashes already present pass through unchanged, so
    // a"b becomes "a\"b".
    if (c == '"') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

// What the cooker said on its standard error (a line per file it failed
// on, naming it and what is wrong), line by line into the log: the console
// and the log file show why it failed, not only that it did. In red unless
// the cooker succeeded; past kMostErrorLines, a line counts the rest.
constexpr int kMostErrorLines = 50;

void LogCookerErrors(const std::string& errors, bool succeeded) {
  LogSystem& log = LogSystem::Get();
  int lines = 0, left = 0;
  std::size_t start = 0;
  while (start < errors.size()) {
    std::size_t end = errors.find('\n', start);
    if (end == std::string::npos) end = errors.size();
    std::string line = errors.substr(start, end - start);
    start = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.empty()) continue;
    // After 50 logged lines the rest are only counted: 53 non-blank lines log 50 and then "said 3
    // more lines".
    if (lines == kMostErrorLines) {
      ++left;
      continue;
    }
    ++lines;
    if (succeeded) {
      log.Log("%s\n", line.c_str());
    } else {
      log.LogColored(Rgba::kRed, "%s\n", line.c_str());
    }
  }
  if (left > 0) log.LogColored(Rgba::kRed, "The asset cooker said %d more lines.\n", left);
}

}  // namespace

AssetCookerPlan PlanAssetCookerLaunch(const std::string& rawDataPath) {
  const std::string p = WithoutTrailingSlashes(rawDataPath);
  // For "/opt/zemti/RawData/": p is "/opt/zemti/RawData", root "/opt/zemti", leaf "zemti". For
  // "RawData" or "/RawData", root and leaf are empty, giving "/Tools/AssetCooker/bin/AssetCooker"
  // and -game "/".
  const std::size_t slash = p.rfind('/');
  const std::string root = slash == std::string::npos ? std::string() : p.substr(0, slash);
  const std::size_t leafSlash = root.rfind('/');
  const std::string leaf = leafSlash == std::string::npos ? root : root.substr(leafSlash + 1);

  std::string program = root + "/Tools/AssetCooker/bin";
  if (!leaf.empty()) program += "/" + leaf;
  program += "/";
  program += kCookerName;

  AssetCookerPlan plan;
  // access with X_OK picks the derived path only when it is executable; otherwise the bare name is
  // left for the PATH search.
  plan.program = access(program.c_str(), X_OK) == 0 ? program : kCookerName;
  plan.arguments = {"-game", root.empty() ? std::string("/") : root, "-platform", "linux", "-pak", "false"};
  return plan;
}

AssetCookerOutcome RunAssetCookerPlan(const AssetCookerPlan& plan) {
  std::string parameters;
  for (const std::string& a : plan.arguments) {
    if (!parameters.empty()) parameters += ' ';
    parameters += Quoted(a);
  }
  AssetCookerOutcome outcome;
  std::string errors;
  outcome.started =
      RunProgramReadingErrors(Utf8ToUnicode(plan.program), Utf8ToUnicode(parameters), &outcome.exitStatus, &errors);
  LogSystem& log = LogSystem::Get();
  // The cooker's own lines come first, plain only when it started and exited 0, then the outcome
  // line.
  LogCookerErrors(errors, outcome.started && outcome.exitStatus == 0);
  if (!outcome.started) {
    log.LogColored(Rgba::kRed, "The asset cooker %s could not be started.\n", plan.program.c_str());
  } else if (outcome.exitStatus > 128) {
    log.LogColored(Rgba::kRed, "The asset cooker %s was ended by signal %d.\n", plan.program.c_str(),
                   outcome.exitStatus - 128);
  } else if (outcome.exitStatus != 0) {
    log.LogColored(Rgba::kRed, "The asset cooker %s failed with exit code %d.\n", plan.program.c_str(),
                   outcome.exitStatus);
  } else {
    log.Log("The asset cooker %s finished.\n", plan.program.c_str());
  }
  return outcome;
}

// Answers false without launching when disabled, without a file system, without the raw folder or
// without its native path; otherwise whether the cooker started, whatever its exit status.
bool CookRawDataIfPresent(PlatformFileSystem* files, bool enabled) {
  if (!enabled || !files) return false;
  const TeskPath raw("RawGameDataPath", "");
  if (!files->DoesDirectoryExist(raw)) return false;
  const std::string native = files->GetRealPath(raw);
  if (native.empty()) return false;
  return RunAssetCookerPlan(PlanAssetCookerLaunch(native)).started;
}

}  // namespace tesk
