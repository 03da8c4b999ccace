#pragma once
// The failures that game code raises. The engine catches them at every handler boundary
// (creation, start, update, tap, click, tween callback, delayed call, routine step), logs them
// at error level with the handler's name, and the game runs on.

#include <stdexcept>
#include <string>

namespace engine {

class ScriptError : public std::runtime_error {
 public:
  explicit ScriptError(const std::string& what) : std::runtime_error(what) {}
  virtual const char* Kind() const { return "ScriptError"; }
};

// A dead or empty handle was used.
class NullReferenceError : public ScriptError {
 public:
  explicit NullReferenceError(const std::string& what = "Object reference not set to a live object")
      : ScriptError(what) {}
  const char* Kind() const override { return "NullReferenceError"; }
};

// A value outside its allowed range; names the parameter.
class ArgumentOutOfRangeError : public ScriptError {
 public:
  explicit ArgumentOutOfRangeError(std::string param, const std::string& detail = "")
      : ScriptError("Specified argument was out of the range of valid values. (Parameter '" + param + "')" +
                    (detail.empty() ? "" : " " + detail)),
        param_(std::move(param)) {}
  const std::string& ParamName() const { return param_; }
  const char* Kind() const override { return "ArgumentOutOfRangeError"; }

 private:
  std::string param_;
};

class IndexOutOfRangeError : public ScriptError {
 public:
  explicit IndexOutOfRangeError(const std::string& what = "Index was outside the bounds of the list.")
      : ScriptError(what) {}
  const char* Kind() const override { return "IndexOutOfRangeError"; }
};

class NotImplementedError : public ScriptError {
 public:
  explicit NotImplementedError(const std::string& what = "The method is not implemented.")
      : ScriptError(what) {}
  const char* Kind() const override { return "NotImplementedError"; }
};

class InvalidOperationError : public ScriptError {
 public:
  explicit InvalidOperationError(const std::string& what) : ScriptError(what) {}
  const char* Kind() const override { return "InvalidOperationError"; }
};

}  // namespace engine
