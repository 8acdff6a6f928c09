// The test-character document of CharacterSerializer::YAML.
#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/yaml.h>

#include <charconv>
#include <sstream>
#include <set>

#include "data/share/character_serializer.h"

namespace Cartoons {

using SQLite::SQLiteConnection;
using SQLite::Value;

namespace {

// Puts the same prefix on each refusal of the document. It isn't a YAML exception, so the catch in
// Load lets it through with its own message.
engine::InvalidOperationException Bad(const std::string& why) {
  return engine::InvalidOperationException("test character document: " + why);
}

// Refuses anchors and aliases before the document is built: an alias can
// make a small document expand without end.
class NoAliases : public ::YAML::EventHandler {
 public:
  void OnDocumentStart(const ::YAML::Mark&) override {}
  void OnDocumentEnd() override {}
  void OnNull(const ::YAML::Mark&, ::YAML::anchor_t anchor) override { Check(anchor); }
  // The parser counts lines from 0, hence the + 1 for the message.
  void OnAlias(const ::YAML::Mark& mark, ::YAML::anchor_t) override {
    throw Bad("aliases are not allowed (line " + std::to_string(mark.line + 1) + ")");
  }
  void OnScalar(const ::YAML::Mark&, const std::string&, ::YAML::anchor_t anchor, const std::string&) override {
    Check(anchor);
  }
  void OnSequenceStart(const ::YAML::Mark&, const std::string&, ::YAML::anchor_t anchor,
                       ::YAML::EmitterStyle::value) override {
    Check(anchor);
  }
  void OnSequenceEnd() override {}
  void OnMapStart(const ::YAML::Mark&, const std::string&, ::YAML::anchor_t anchor, ::YAML::EmitterStyle::value) override {
    Check(anchor);
  }
  void OnMapEnd() override {}

 private:
  // The parser passes NullAnchor for a node without an anchor. Null, scalar, sequence and map
  // events all come through here, so an anchor is refused on whichever kind of node it stands.
  static void Check(::YAML::anchor_t anchor) {
    if (anchor != ::YAML::NullAnchor) throw Bad("anchors are not allowed");
  }
};

// Converts by the column's declared type, not by how the text looks: "12" stays text in a text
// column and becomes a number in an integer one.
Value ScalarValue(const std::string& declaredType, const std::string& text, const std::string& key) {
  if (declaredType == "integer") {
    // Flags are stored in integer columns, so these two spellings are taken as 1 and 0. Others,
    // such as "True", fall through to the number parser and are refused.
    if (text == "true") return std::int64_t{1};
    if (text == "false") return std::int64_t{0};
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // Both tests are needed. "12abc" parses as 12 without an error but stops at the "a", so only
    // the end pointer shows the rest; a number too large for 64 bits is caught by the error code.
    if (ec != std::errc() || end != text.data() + text.size()) throw Bad("'" + key + "' is not a whole number");
    return v;
  }
  if (declaredType == "float") {
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) throw Bad("'" + key + "' is not a number");
    return v;
  }
  return text;  // text and dates
}

// A row from a mapping whose keys are column names: each value is bound as
// its column's type and read back the way rows are read from the database.
template <typename T>
T RowFrom(SQLiteConnection& conn, const ::YAML::Node& node, const std::string& what) {
  if (!node.IsMap()) throw Bad(what + " is not a mapping");
  const auto& columns = T::Mapping().Schema().columns;
  // One slot per column, in schema order. Slots that no key fills keep the default Value, so a row
  // may leave columns out.
  std::vector<Value> values(columns.size());
  std::set<std::string> seen;
  for (const auto& entry : node) {
    if (!entry.first.IsScalar()) throw Bad("a key of " + what + " is not text");
    const std::string key = entry.first.Scalar();
    std::size_t i = 0;
    while (i < columns.size() && columns[i].name != key) ++i;
    if (i == columns.size()) throw Bad("unknown key '" + key + "' in " + what);
    // Tested before the null check below, so a key given once as null and once with a value is
    // refused as well.
    if (!seen.insert(key).second) throw Bad("the key '" + key + "' is given twice in " + what);
    // An explicit null has the same effect as leaving the key out.
    if (entry.second.IsNull()) continue;
    if (!entry.second.IsScalar()) throw Bad("'" + key + "' in " + what + " is not a single value");
    values[i] = ScalarValue(columns[i].declaredType, entry.second.Scalar(), key);
  }
  std::string sql = "select ";
  // Builds one placeholder per column: three columns give "select ?, ?, ?". The values are bound,
  // so document text never becomes part of the SQL.
  for (std::size_t i = 0; i < values.size(); ++i) sql += i ? ", ?" : "?";
  SQLite::Statement st(conn, sql);
  st.BindAll(values);
  // A select without a table yields exactly one row, so a single step is enough before ReadRow.
  st.Step();
  return T::Mapping().ReadRow(st.Handle());
}

template <typename T>
std::vector<T> RowsFrom(SQLiteConnection& conn, const ::YAML::Node& node, const std::string& what) {
  std::vector<T> rows;
  // The order matters: a key missing from a const node gives an invalid node, on which IsNull
  // would throw. A missing list and a null one both mean no rows.
  if (!node || node.IsNull()) return rows;
  if (!node.IsSequence()) throw Bad(what + " is not a list");
  // The size is tested before the first row is converted; exactly MAX_EDIT_ROWS rows still pass.
  if (node.size() > static_cast<std::size_t>(CartoonSerializer::MAX_EDIT_ROWS)) throw Bad(what + " has too many rows");
  for (const auto& item : node) rows.push_back(RowFrom<T>(conn, item, what));
  return rows;
}

// Needed because looking up a key just returns nothing for a misspelt one and a single entry for a
// repeated one; without this check such mistakes would be silently ignored.
void RequireOnlyKeys(const ::YAML::Node& node, std::initializer_list<const char*> keys, const std::string& what) {
  if (!node.IsMap()) throw Bad(what + " is not a mapping");
  std::set<std::string> seen;
  for (const auto& entry : node) {
    // A key that is itself a list or mapping is treated as empty text, which is none of the
    // expected names, and so is refused as unknown.
    const std::string key = entry.first.IsScalar() ? entry.first.Scalar() : std::string();
    bool known = false;
    for (const char* k : keys) known = known || key == k;
    if (!known) throw Bad("unknown key '" + key + "' in " + what);
    if (!seen.insert(key).second) throw Bad("the key '" + key + "' is given twice in " + what);
  }
}

}  // namespace

// Works in three stages: check the raw text, convert all of it to rows, then insert. Nothing is
// written until the whole document has been converted, so a malformed one is refused even if its
// character already exists.
int CharacterSerializer::YAML::Load(std::istream& document, SQLiteConnection& connection, IAssetTransform& transform) {
  // One byte more than allowed, so that excess shows without reading the whole stream: 65536 bytes
  // pass, and a 65537th is enough to refuse.
  std::string text(MAX_DOCUMENT_BYTES + 1, '\0');
  document.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A shorter document ends the read early; gcount tells how much of the buffer is real.
  text.resize(static_cast<std::size_t>(document.gcount()));
  if (text.size() > MAX_DOCUMENT_BYTES) throw Bad("it is larger than " + std::to_string(MAX_DOCUMENT_BYTES) + " bytes");

  ::YAML::Node root;
  try {
    std::istringstream events(text);
    ::YAML::Parser parser(events);
    NoAliases check;
    // This first pass only sends events and builds no nodes, so anchors and aliases are refused
    // before the text is loaded as a tree below.
    parser.HandleNextDocument(check);
    // The call returns true when it finds another document. YAML::Load would read just the first
    // and drop the rest unnoticed.
    if (parser.HandleNextDocument(check)) throw Bad("it holds more than one document");
    root = ::YAML::Load(text);
  } catch (const ::YAML::Exception& e) {
    throw Bad("not valid YAML (line " + std::to_string(e.mark.line + 1) + ")");
  }
  RequireOnlyKeys(root, {"Character", "Edits"}, "the document");
  if (!root["Character"]) throw Bad("it has no Character");
  Character character = RowFrom<Character>(connection, root["Character"], "Character");
  const ::YAML::Node edits = root["Edits"];
  std::vector<CharacterTextureReplace> textures;
  std::vector<CharacterCustomColor> colors;
  std::vector<CharacterMixAndMatch> pieces;
  // Edits is optional: missing or null leaves the three lists empty, and the character is inserted
  // alone.
  if (edits && !edits.IsNull()) {
    RequireOnlyKeys(edits, {"TextureReplaces", "CustomColors", "MixAndMatch"}, "Edits");
    textures = RowsFrom<CharacterTextureReplace>(connection, edits["TextureReplaces"], "TextureReplaces");
    colors = RowsFrom<CharacterCustomColor>(connection, edits["CustomColors"], "CustomColors");
    pieces = RowsFrom<CharacterMixAndMatch>(connection, edits["MixAndMatch"], "MixAndMatch");
  }

  // No insert has run at this point, so the id returned is the one read from the document, not
  // that of the row found.
  if (connection.Table<Character>().Where(&Character::HumanReadableName_en, character.HumanReadableName_en).Count() > 0) {
    return character.Id;
  }
  try {
    connection.RunInTransaction([&] {
      // Set after conversion, so these two override whatever the document says.
      character.IsCustom = true;
      character.IsHidden = false;
      character.ThumbnailName = transform.Transform(character.ThumbnailName);
      // Must precede the edit rows, which need the id it gives. Any CharacterId they have in the
      // document is overwritten.
      connection.Insert(character);
      for (auto& row : textures) {
        row.CharacterId = character.Id;
        connection.Insert(row);
      }
      for (auto& row : colors) {
        row.CharacterId = character.Id;
        connection.Insert(row);
      }
      for (auto& row : pieces) {
        row.CharacterId = character.Id;
        connection.Insert(row);
      }
    });
  } catch (...) {
    // The savepoint has undone the rows by now; this undoes what the transform did for the
    // thumbnail.
    transform.CleanUpOnError();
    throw;
  }
  return character.Id;
}

}  // namespace Cartoons
