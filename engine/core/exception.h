#pragma once
// Failures are exceptions. Ours capture the stack where they are made, so that
// the log (and crash reports) can show where a failure came from.
#include <exception>
#include <stdexcept>
#include <string>

namespace engine {

// The current call stack as text, one frame a line, innermost first.
std::string CaptureStackTrace(int skipFrames = 0);

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message);
  const std::string& StackTrace() const { return stackTrace_; }

 private:
  std::string stackTrace_;
};

// Raised when an argument is refused: out of range, unknown or malformed.
class ArgumentException : public Exception {
 public:
  using Exception::Exception;
};

// Raised where an object, key or index that must be there is not.
class MissingException : public Exception {
 public:
  using Exception::Exception;
};

// Raised when an operation is not valid in the object's current state.
class InvalidOperationException : public Exception {
 public:
  using Exception::Exception;
};

// Raised by an operation that is declared but has no implementation.
class NotImplementedException : public Exception {
 public:
  NotImplementedException() : Exception("The method or operation is not implemented.") {}
};

// A file or stream that cannot be opened, created, read or written, or
// whose bytes are not the format they should be.
class IOException : public Exception {
 public:
  using Exception::Exception;
};

// A file that is not there.
class FileNotFoundException : public IOException {
 public:
  using IOException::IOException;
};

// A read that needs more bytes than the stream has left.
class EndOfStreamException : public IOException {
 public:
  using IOException::IOException;
};

// The message of any exception, "unknown exception" for non-standard ones.
std::string DescribeException(std::exception_ptr e);

}  // namespace engine
