/*
 * Gives code named values that are either library entries or plain holders. Make picks the kind
 * once, when the tunable is created: in a development build its constructor registers the default,
 * and every Get and Set then goes through the library by name. Text from a console takes a longer
 * path, where the name is looked up in the fixed lists, the text is read as that list's type and
 * the typed Set stores it. The library is a single shared instance without locking.
 */
#include "framework/devtools/tunables.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "engine/core/exception.h"
#include "framework/build_settings/dev_options.h"

namespace Skitmaster {

namespace {

std::string Lower(std::string s) {
  // The cast keeps negative char values away from std::tolower, where they would be undefined
  // behaviour.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool ReadBool(const std::string& text) {
  const std::string lower = Lower(text);
  if (lower == "true") return true;
  if (lower == "false") return false;
  throw engine::ArgumentException("'" + text + "' is not true or false");
}

int ReadInt(const std::string& text) {
  int value = 0;
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  // std::from_chars accepts a minus sign but no plus, so a leading plus is stepped over here: "+5"
  // reads as 5.
  if (begin != end && *begin == '+') ++begin;
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  // Tested before the general check so that a number like 99999999999 gets its own message.
  if (ec == std::errc::result_out_of_range) throw engine::ArgumentException("'" + text + "' is too large a number");
  // Parsing stops at the first character that does not fit: "12x" yields 12 with `ptr` at the x,
  // and the comparison with `end` refuses it. Empty text and a lone plus are refused too.
  if (ec != std::errc() || ptr != end || begin == end) throw engine::ArgumentException("'" + text + "' is not a whole number");
  return value;
}

bool Listed(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

template <>
std::unique_ptr<DVal<bool>> DVal<bool>::Make(const std::string& name, bool val) {
  if (DebugBuild::isDebugBuild()) return std::make_unique<DValBool>(name, val);
  return std::make_unique<SVal<bool>>(name, val);
}

template <>
std::unique_ptr<DVal<int>> DVal<int>::Make(const std::string& name, int val) {
  if (DebugBuild::isDebugBuild()) return std::make_unique<DValInt>(name, val);
  return std::make_unique<SVal<int>>(name, val);
}

// The parameter has been moved from by the time the body runs, so the name is read back through
// Name().
DValBool::DValBool(std::string name, bool val) : DVal<bool>(std::move(name)) { DValLibrary::Instance().Register(Name(), val); }
bool DValBool::Get() const {
  bool val = false;
  // Looked up at each read, so a value set by the console shows at once. If the library has been
  // emptied since construction, this throws.
  DValLibrary::Instance().Get(Name(), val);
  return val;
}
void DValBool::Set(bool val) { DValLibrary::Instance().Set(Name(), val); }

DValInt::DValInt(std::string name, int val) : DVal<int>(std::move(name)) { DValLibrary::Instance().Register(Name(), val); }
int DValInt::Get() const {
  int val = 0;
  DValLibrary::Instance().Get(Name(), val);
  return val;
}
void DValInt::Set(int val) { DValLibrary::Instance().Set(Name(), val); }

// A boolean must be listed here to be set by text or index; Register and the typed Set accept
// unlisted names.
const std::vector<std::string>& DValNames::Bools() {
  static const std::vector<std::string> names = {"DebugConsole.Echo"};
  return names;
}
const std::vector<std::string>& DValNames::Ints() {
  static const std::vector<std::string> names = {"Capture.VideoBitRate"};
  return names;
}

DValLibrary& DValLibrary::Instance() {
  static DValLibrary _instance;
  return _instance;
}

// emplace leaves an existing entry alone, so a value set before the tunable is created also
// outlives its default.
void DValLibrary::Register(const std::string& name, bool val) { _boolOverrides.emplace(name, val); }
void DValLibrary::Register(const std::string& name, int val) { _intOverrides.emplace(name, val); }

void DValLibrary::Get(const std::string& name, bool& val) const {
  auto it = _boolOverrides.find(name);
  // Thrown before `val` is written, so the caller's variable keeps its old value.
  if (it == _boolOverrides.end()) throw engine::MissingException("no boolean tunable named '" + name + "'");
  val = it->second;
}
void DValLibrary::Get(const std::string& name, int& val) const {
  auto it = _intOverrides.find(name);
  if (it == _intOverrides.end()) throw engine::MissingException("no integer tunable named '" + name + "'");
  val = it->second;
}

// Unlike Register, this overwrites, and it creates the entry if the name is new.
void DValLibrary::Set(const std::string& name, bool val) { _boolOverrides[name] = val; }
void DValLibrary::Set(const std::string& name, int val) { _intOverrides[name] = val; }

void DValLibrary::Set(const std::string& name, const std::string& val) {
  if (Listed(DValNames::Bools(), name)) {
    // The text is read before anything is stored, so a refused value leaves the old one in place.
    Set(name, ReadBool(val));
  } else if (Listed(DValNames::Ints(), name)) {
    Set(name, ReadInt(val));
  } else {
    throw engine::ArgumentException("unrecognized variable:" + name);
  }
}

void DValLibrary::Set(int index, const std::string& val) {
  // Indexes follow the sorted list, so adding a name can shift those after it.
  const auto names = Variables();
  // The negative test must come first, as the cast would turn -1 into a huge index.
  if (index < 0 || static_cast<std::size_t>(index) >= names.size()) {
    throw engine::ArgumentException("no variable at index " + std::to_string(index));
  }
  Set(names[static_cast<std::size_t>(index)], val);
}

std::vector<std::string> DValLibrary::Variables() const {
  // A copy, so that sorting leaves the shared static list untouched.
  std::vector<std::string> names = DValNames::Bools();
  names.insert(names.end(), DValNames::Ints().begin(), DValNames::Ints().end());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> DValLibrary::VariableInfo() const {
  std::vector<std::string> info;
  for (const auto& n : DValNames::Bools()) info.push_back(n + " : bool");
  for (const auto& n : DValNames::Ints()) info.push_back(n + " : int");
  // Booleans and integers were added in two runs, so they are merged into one order here.
  std::sort(info.begin(), info.end());
  return info;
}

}  // namespace Skitmaster
