/*
 * Turns raw return addresses into readable text. An Exception takes its trace while it is being
 * constructed, so the trace tells where it was made rather than where it was caught. Frames that
 * cannot be demangled keep the text backtrace_symbols gave them.
 */
#include "engine/core/exception.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>

namespace engine {

namespace {

// backtrace_symbols gives "binary(mangled+0x1f) [0xaddr]"; show the demangled name.
std::string DemangleFrame(const char* frame) {
  std::string text(frame);
  auto open = text.find('(');
  auto plus = text.find('+', open == std::string::npos ? 0 : open);
  // With no symbol, as in "app(+0x1f)", plus is open + 1 and there is nothing to demangle.
  if (open == std::string::npos || plus == std::string::npos || plus <= open + 1) return text;
  std::string mangled = text.substr(open + 1, plus - open - 1);
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), std::free);
  if (status != 0 || !name) return text;
  return text.substr(0, open + 1) + name.get() + text.substr(plus);
}

}  // namespace

std::string CaptureStackTrace(int skipFrames) {
  constexpr int kMaxFrames = 48;
  void* frames[kMaxFrames];
  int count = backtrace(frames, kMaxFrames);
  std::unique_ptr<char*, void (*)(void*)> symbols(backtrace_symbols(frames, count), std::free);
  std::string out;
  if (!symbols) return out;
  // Frame 0 is this function; the Exception constructor passes 1 to leave itself out too.
  for (int i = 1 + skipFrames; i < count; ++i) {
    out += "  at ";
    out += DemangleFrame(symbols.get()[i]);
    out += '\n';
  }
  return out;
}

Exception::Exception(const std::string& message)
    : std::runtime_error(message), stackTrace_(CaptureStackTrace(1)) {}

std::string DescribeException(std::exception_ptr e) {
  if (!e) return "no exception";
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return ex.what();
  } catch (...) {
    return "unknown exception";
  }
}

}  // namespace engine
