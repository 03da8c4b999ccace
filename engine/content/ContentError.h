/*
 * Builds an exception whose what() joins three strings into one line, while each stays readable on
 * its own.
 */
#pragma once
// Bad content: names the file and the JSON path (e.g. "/objects/0/components/1/LevelListSo").

#include <stdexcept>
#include <string>

namespace engine {

class ContentError : public std::runtime_error {
 public:
  // The base is initialised before the members, so the joined text is made before the strings are
  // moved from. An empty path prints as "/", as in "a.json: /: file not found", but jsonPath()
  // still returns it empty.
  ContentError(std::string file, std::string jsonPath, std::string message)
      : std::runtime_error(file + ": " + (jsonPath.empty() ? "/" : jsonPath) + ": " + message),
        file_(std::move(file)),
        path_(std::move(jsonPath)),
        message_(std::move(message)) {}
  const std::string& file() const { return file_; }
  const std::string& jsonPath() const { return path_; }
  const std::string& message() const { return message_; }

 private:
  std::string file_, path_, message_;
};

}  // namespace engine
