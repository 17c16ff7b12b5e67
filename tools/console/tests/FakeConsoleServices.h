/*
 * Every override answers from a public field, so a test sets the fields before driving the console
 * and reads `executed` and `argumentQueries` afterwards to see what the console asked for. Lookups
 * by key (`inputs`, `arguments`) fall back to 0 or an empty list when the key is absent. Drawing
 * goes through `DrawText`, which formats each call as one recorded line that a test can compare as
 * text.
 */
#pragma once
// A console's outside world for tests: a command registry of names (with
// argument completions per command) that records executed lines, settings
// as fields, input values by code, a fixed clock, and text measured at 8
// pixels a character and drawn as "Text (x,y) (r,g,b,a) 'text'" lines into a
// RecordingRenderer.
#include <map>
#include <string>
#include <vector>

#include "engine/core/math/IntVector2.h"
#include "engine/render/RecordingRenderer.h"
#include "tools/console/DevConsole.h"

namespace tesk::testing {

class FakeConsoleServices : public DevConsoleServices {
public:
    std::vector<std::string> names;  // commands, then variables
    std::map<std::string, std::vector<std::string>> arguments;
    std::vector<std::string> executed;
    std::vector<std::pair<std::string, std::string>> argumentQueries;
    bool developer = true;
    std::uint32_t depth = 20;
    int wheelIncrement = 4;
    int keyboardStep = 8;
    bool unixCompletion = false;
    std::map<int, int> inputs;
    double seconds = 0.0;
    std::string version = "Zemti 1.0";
    Vector2 windowSize{800.0f, 600.0f};

    void ExecuteCommandString(const std::string& line) override { executed.push_back(line); }
    std::vector<std::string> GetMatchingCommandNames(const std::string& prefix) override {
        std::vector<std::string> out;
        for (const std::string& name : names) {
            // Case-insensitive prefix test that keeps the order of `names`: "he" matches both
            // "Help" and "HELP", and an empty prefix matches every name.
            if (name.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), name.begin(), [](char a, char b) {
                    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                })) {
                out.push_back(name);
            }
        }
        return out;
    }
    std::vector<std::string> GetArgumentCompletions(const std::string& command, const std::string& typed) override {
        // Each query is recorded before the lookup, even for an unknown command. The whole list is
        // returned whatever `typed` holds, so any filtering by `typed` is left to the console.
        argumentQueries.emplace_back(command, typed);
        auto it = arguments.find(command);
        return it == arguments.end() ? std::vector<std::string>() : it->second;
    }
    bool IsDeveloperMode() override { return developer; }
    std::uint32_t HistoryDepth() override { return depth; }
    int WheelScrollIncrement() override { return wheelIncrement; }
    int KeyboardScrollStep() override { return keyboardStep; }
    bool UseUnixTabCompletion() override { return unixCompletion; }
    int GetInputValue(int code) override {
        auto it = inputs.find(code);
        return it == inputs.end() ? 0 : it->second;
    }
    double GetSeconds() override { return seconds; }
    std::string GetVersionText() override { return version; }
    Vector2 GetWindowSize(PlatformRenderer&) override { return windowSize; }
    Vector2 GetTextSize(const std::string& text) override {
        // The width counts bytes: "abc" is 24 by 16.
        return Vector2(8.0f * static_cast<float>(text.size()), 16.0f);
    }
    void DrawText(PlatformRenderer& renderer, const Vector2& position, const std::string& text,
                  const Rgba& colour) override {
        // The console under test must be given a RecordingRenderer, since the renderer passed in
        // is taken as one.
        auto& recording = static_cast<RecordingRenderer&>(renderer);
        recording.Record("Text (" + Number(position.x) + "," + Number(position.y) + ") (" + std::to_string(colour.r) +
                         "," + std::to_string(colour.g) + "," + std::to_string(colour.b) + "," +
                         std::to_string(colour.a) + ") '" + text + "'");
    }

    // `std::to_string` writes six decimals, and the trailing zeros are then cut: 12.5f gives
    // "12.500000", which becomes "12.5"; 40.0f gives "40.000000", then "40.", then "40".
    static std::string Number(float v) {
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    }
};

}  // namespace tesk::testing
