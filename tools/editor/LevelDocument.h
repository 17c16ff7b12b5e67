#pragma once
// LevelDocument: one level file open in the level editor. It reads the file
// into the level data of the mode its folder names ("levels/classic/..." is
// a classic level), hands out the three fields the editor's
// page edits ("Display Name", "Track File", "Map") as getter and setter
// pairs bound to the level data now held, and writes the level back.
//
//   LevelDocument doc;
//   doc.Load(TeskPath("RawGameDataPath", "levels/classic/vale01.lvl"));
//   LevelField name = doc.Field(LevelFieldId::kDisplayName);
//   name.set("Ember Vale II");          // in memory only
//   SaveOutcome done = doc.Save(prompts);  // the name changed, the rest as written
//   doc.Reset();                        // reads the file again
//
// Saving changes only the values of the fields that were set since the level
// was read or saved (each set counts, even one giving the value read); the
// rest of the file keeps its text, as it is on disk at the save. After a
// save the document reads the file again, so it holds what the file holds.
// Only values that read back as they stand are written: one that would not
// (a "//", a line break, ...) refuses the whole save, saying why.
//
// A field that a file the level includes gives a value is not edited here
// (the level's own value would be a second one, refused where the level is
// read): its field names that file and takes no value.
//
// A Load (and so a save) replaces the level data: fields handed out before
// it must be taken again (the page binds its controls anew after each).
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/files/TeskPath.h"
#include "tools/editor/LevelSaver.h"

namespace tesk {

class LevelData;

enum class LevelFieldId { kDisplayName, kTrackFile, kMap };

// A getter and setter of one text field of the level data. Without a
// setter the field is shown, not edited: the document holds no level data,
// or `setIn` names the included file (relative path) that gives its value.
struct LevelField {
  std::function<std::string()> get;
  std::function<void(const std::string&)> set;
  std::string setIn;
};

class LevelDocument {
 public:
  LevelDocument();
  ~LevelDocument();
  LevelDocument(const LevelDocument&) = delete;
  LevelDocument& operator=(const LevelDocument&) = delete;

  // Remembers the path and reads the file (as the mode named by its folder).
  // A file that cannot be read, or a folder that names no mode, is reported
  // in red, naming the file, and leaves the document without level data
  // (so Save writes nothing over it); answers whether data was read.
  bool Load(const TeskPath& path);
  // Load of the document's own path: unsaved edits are dropped.
  bool Reset() { return Load(m_path); }

  bool HasData() const { return m_data != nullptr; }
  // Without level data: why the file could not be read, in words.
  const std::string& WhyNoData() const { return m_whyNoData; }
  // Whether a field was set since the level was read or saved: the edits a
  // close would lose.
  bool IsModified() const;
  const TeskPath& GetPath() const { return m_path; }
  const LevelData* GetData() const;
  // The mode: the name of the folder holding the level file.
  std::string GetModeName() const;
  // The level's file name without folder and extension ("Vale01").
  std::string GetLevelName() const;

  // The field bound to the level data now held; without data its getter
  // answers "" and it has no setter, nor has a field an included file sets.
  // The map's setter stores the text, leading slashes dropped, under
  // "GameDataPath".
  LevelField Field(LevelFieldId id);
  // The field's name as the editor's page labels it ("Display Name").
  static const char* FieldLabel(LevelFieldId id);

  // Writes the file's text with the fields set since the last Load or Save
  // given their new values (see ReplaceTopLevelValues): comments, includes
  // and every value not set stay as they were written. A value that would
  // not read back as it stands is refused first, with the reason told
  // (kRefused: nothing written, the edits kept). The text is the
  // file's as it is at the save, so what another program changed in it
  // meanwhile is kept (a value set here wins over its change). A file gone
  // since it was read (renamed, moved, deleted) is not written again under
  // its old name: the developer is told and asked where to save (a level
  // file of the raw data, asked again after any other place and after one
  // open in another tab; one that exists is asked about first and, saved
  // into, takes the values set into its own text), and the document then
  // edits that file. Once written, the file is read again.
  SaveOutcome Save(const SavePrompts& prompts);
  // For when the game ends with no one asked (the system ends it): the
  // text Save would write goes to a copy beside the level file instead
  // (KeepLevelEditBeside), nothing asked; the copy, or why there is none,
  // is logged in red. False when nothing was edited or no copy was kept.
  bool KeepEditsBeside() const;

 private:
  // The keys and quoted values of the fields set since the last Load or
  // Save. With `refused`, a value that would not read back as it stands is
  // left out and named there, with why; without, every value is given.
  std::vector<std::pair<std::string, std::string>> EditedValues(std::string* refused) const;
  // The text of `file` as it is now (the text read, when it cannot be read)
  // with `edited` set into it.
  std::string EditedText(const TeskPath& file,
                         const std::vector<std::pair<std::string, std::string>>& edited) const;
  // The three fields' values as the level data holds them now.
  std::vector<std::string> FieldValues() const;

  // Where to save when the file is gone: the level file of the raw data
  // chosen (asked again after any other place), or nothing (logged).
  std::optional<TeskPath> AskWhereToSave(const SavePrompts& prompts) const;
  // Notes, for each field, the first file the level includes (itself or
  // through the files it includes) that gives the field a value.
  void FindFieldsSetInIncludes();

  std::unique_ptr<LevelData> m_data;
  TeskPath m_path;
  std::string m_whyNoData;
  // The file's text as read (or last saved), and which fields were set since.
  std::string m_text;
  std::vector<bool> m_set;
  // For each field, the included file that sets it ("" for none).
  std::vector<std::string> m_setIn;
};

}  // namespace tesk
