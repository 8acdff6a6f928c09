#pragma once
// Tunable values: named booleans and integers that code reads like
// constants. In a development build each lives in the process-wide library
// under its name, where the debug console lists and sets it; in any other
// build a tunable is a plain holder of its default and the library plays no
// part. Main thread only.
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Skitmaster {

template <class T>
class DVal {
 public:
  virtual ~DVal() = default;
  virtual T Get() const = 0;
  virtual void Set(T val) = 0;
  operator T() const { return Get(); }
  const std::string& Name() const { return _name; }

  // A library tunable in a development build, a fixed holder of `val`
  // otherwise. Booleans and integers only.
  static std::unique_ptr<DVal<T>> Make(const std::string& name, T val);

 protected:
  explicit DVal(std::string name) : _name(std::move(name)) {}

 private:
  std::string _name;
};

template <>
std::unique_ptr<DVal<bool>> DVal<bool>::Make(const std::string& name, bool val);
template <>
std::unique_ptr<DVal<int>> DVal<int>::Make(const std::string& name, int val);

// The holder of other builds: keeps its own value and touches no library.
template <class T>
class SVal : public DVal<T> {
 public:
  SVal(std::string name, T val) : DVal<T>(std::move(name)), _val(val) {}
  T Get() const override { return _val; }
  void Set(T val) override { _val = val; }

 private:
  T _val;
};

// The development build's tunables: a name in the library.
class DValBool : public DVal<bool> {
 public:
  DValBool(std::string name, bool val);
  bool Get() const override;
  void Set(bool val) override;
};

class DValInt : public DVal<int> {
 public:
  DValInt(std::string name, int val);
  int Get() const override;
  void Set(int val) override;
};

// The names the console may set, whether or not a tunable reads them.
class DValNames {
 public:
  static const std::vector<std::string>& Bools();
  static const std::vector<std::string>& Ints();
};

class DValLibrary {
 public:
  static DValLibrary& Instance();

  // The first registration of a name wins.
  void Register(const std::string& name, bool val);
  void Register(const std::string& name, int val);
  // Throws MissingException for a name never stored.
  void Get(const std::string& name, bool& val) const;
  void Get(const std::string& name, int& val) const;
  void Set(const std::string& name, bool val);
  void Set(const std::string& name, int val);
  // By a listed name (DValNames), from text: a boolean reads "true" or
  // "false" in any case, an integer a decimal 32-bit number. Throws
  // ArgumentException for an unlisted name ("unrecognized variable:NAME")
  // and for a value that does not read.
  void Set(const std::string& name, const std::string& val);
  // Set(Variables()[index], val); ArgumentException outside the list.
  void Set(int index, const std::string& val);

  // Every listed name, in ordinal order.
  std::vector<std::string> Variables() const;
  // Every listed name with " : bool" or " : int" after it, in ordinal order.
  std::vector<std::string> VariableInfo() const;

 private:
  friend class DValLibraryTesting;
  std::map<std::string, bool> _boolOverrides;
  std::map<std::string, int> _intOverrides;
};

// For tests: forgets every stored value, as a new process would.
class DValLibraryTesting {
 public:
  static void Reset() {
    DValLibrary::Instance()._boolOverrides.clear();
    DValLibrary::Instance()._intOverrides.clear();
  }
};

}  // namespace Skitmaster
