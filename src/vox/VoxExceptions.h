#pragma once
#include <stdexcept>
#include <string>

namespace VoxReader {

// Every error the reader raises derives from VoxError; what() is the message alone.
class VoxError : public std::runtime_error {
 public:
  explicit VoxError(const std::string& message) : std::runtime_error(message) {}
};

// The bytes do not form a file the reader can make models of.
class InvalidDataException : public VoxError {
 public:
  using VoxError::VoxError;
};

// A value (an id, an index, a size or count running past the end of the bytes) out of range.
class ArgumentOutOfRangeException : public VoxError {
 public:
  ArgumentOutOfRangeException(const std::string& message, std::string paramName)
      : VoxError(message), paramName_(std::move(paramName)) {}
  const std::string& ParamName() const { return paramName_; }

 private:
  std::string paramName_;
};

// A chunk asked to parse from no bytes at all.
class ArgumentNullException : public VoxError {
 public:
  ArgumentNullException(const std::string& message, std::string paramName)
      : VoxError(message), paramName_(std::move(paramName)) {}
  const std::string& ParamName() const { return paramName_; }

 private:
  std::string paramName_;
};

// A chunk asked to parse from an empty run of bytes.
class ArgumentException : public VoxError {
 public:
  ArgumentException(const std::string& message, std::string paramName)
      : VoxError(message), paramName_(std::move(paramName)) {}
  const std::string& ParamName() const { return paramName_; }

 private:
  std::string paramName_;
};

// The file could not be read from disk or from the packaged assets.
class IOException : public VoxError {
 public:
  using VoxError::VoxError;
};

}  // namespace VoxReader
