#include "engine/content/JsonText.h"

#include <utility>
#include <vector>

namespace engine {

namespace {

using Json = nlohmann::json;

// Builds the value as nlohmann's own DOM parser does, while keeping the path to the value being
// read, so that any refusal can say where it happened, and counting the depth.
class Builder {
 public:
  Builder(Json& root, JsonTextError& error, int maxDepth) : root_(root), error_(error), maxDepth_(maxDepth) {}

  bool null() { return Place(nullptr); }
  bool boolean(bool v) { return Place(v); }
  bool number_integer(Json::number_integer_t v) { return Place(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return Place(v); }
  bool number_float(Json::number_float_t v, const Json::string_t&) { return Place(v); }
  bool string(Json::string_t& v) { return Place(std::move(v)); }
  bool binary(Json::binary_t& v) { return Place(Json::binary(std::move(v))); }
  bool start_object(std::size_t) { return Open(Json::object()); }
  bool start_array(std::size_t) { return Open(Json::array()); }
  bool key(Json::string_t& k) {
    open_.back().key = std::move(k);
    open_.back().keyed = true;
    return true;
  }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }

  bool parse_error(std::size_t, const std::string& token, const Json::exception& e) {
    if (e.id == 406) {
      // The parser's own text quotes the whole number, which may run to hundreds of digits.
      constexpr std::size_t kShown = 24;
      std::string shown = token.size() > kShown ? token.substr(0, kShown) + "..." : token;
      Fail("number out of range (" + shown + ")");
    } else {
      // Drop the library's "[json.exception.parse_error.101] " tag; keep where and what.
      std::string detail = e.what();
      if (auto close = detail.find("] "); close != std::string::npos) detail.erase(0, close + 2);
      Fail(detail);
    }
    return false;
  }

 private:
  struct Frame {
    Json* node;
    std::string key;
    bool keyed = false;
  };

  // Puts a value where the text stands: the root, the next array item or the current key.
  Json* Put(Json&& v) {
    if (open_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Frame& f = open_.back();
    if (f.node->is_array()) {
      f.node->push_back(std::move(v));
      return &f.node->back();
    }
    f.keyed = false;
    Json& slot = (*f.node)[f.key];
    slot = std::move(v);
    return &slot;
  }
  template <class T>
  bool Place(T&& v) {
    Put(Json(std::forward<T>(v)));
    return true;
  }
  bool Open(Json&& container) {
    if (static_cast<int>(open_.size()) >= maxDepth_) {
      Fail("nested deeper than " + std::to_string(maxDepth_) + " levels");
      return false;
    }
    // Only the open containers are pointed at; an array item that moves when its array grows
    // has always been closed by then.
    open_.push_back(Frame{Put(std::move(container)), std::string(), false});
    return true;
  }
  bool Close() {
    open_.pop_back();
    return true;
  }

  void Fail(std::string message) {
    error_.message = std::move(message);
    error_.pointer = Pointer();
  }
  // The JSON pointer of the value being read.
  std::string Pointer() const {
    std::string out;
    for (std::size_t i = 0; i < open_.size(); ++i) {
      const Frame& f = open_[i];
      const bool innermost = i + 1 == open_.size();
      if (f.node->is_array()) {
        std::size_t index = f.node->size();
        if (!innermost && index > 0) --index;  // the open child is the last item
        out += '/' + std::to_string(index);
      } else {
        if (innermost && !f.keyed) break;
        out += '/';
        for (char c : f.key) {
          if (c == '~') {
            out += "~0";
          } else if (c == '/') {
            out += "~1";
          } else {
            out += c;
          }
        }
      }
    }
    return out;
  }

  Json& root_;
  JsonTextError& error_;
  int maxDepth_;
  std::vector<Frame> open_;
};

}  // namespace

bool ParseJsonText(std::string_view text, nlohmann::json& out, JsonTextError& error, bool allowComments,
                   int maxDepth) {
  Json value;
  JsonTextError failure;
  Builder builder(value, failure, maxDepth);
  const char* begin = text.data();
  const bool ok = Json::sax_parse(begin, begin + text.size(), &builder, Json::input_format_t::json,
                                  /*strict=*/true, allowComments);
  if (!ok) {
    if (failure.message.empty()) failure.message = "not valid JSON";
    error = std::move(failure);
    return false;
  }
  out = std::move(value);
  return true;
}

}  // namespace engine
