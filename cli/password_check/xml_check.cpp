// XML, SVG among it: well-formed over the decoded start, as far as it was
// read. Names of the right characters, quoted attributes, known kinds of
// markup, end tags that close the element open, entities that end.
#include <string>
#include <string_view>
#include <vector>

#include "cli/password_check/checks.h"

namespace zelvo::password_check {
namespace {

class Reader {
 public:
  explicit Reader(std::string_view text) : t_(text) {}

  // The offset of the first byte that breaks the document, if one does.
  std::optional<std::uint64_t> run() {
    if (t_.starts_with("\xef\xbb\xbf")) at_ = 3;
    while (at_ < t_.size()) {
      if (t_[at_] != '<') {
        if (const auto wrong = text()) return wrong;
        continue;
      }
      std::optional<std::uint64_t> wrong;
      if (ahead("<!--")) {
        wrong = until("-->", 4);
      } else if (ahead("<![CDATA[")) {
        wrong = open_.empty() ? std::optional<std::uint64_t>(at_) : until("]]>", 9);
      } else if (ahead("<?")) {
        at_ += 2;
        if (name().empty()) return at_;
        wrong = until("?>", 0);
      } else if (ahead("<!DOCTYPE")) {
        wrong = doctype();
      } else if (ahead("</")) {
        wrong = end_tag();
      } else {
        wrong = start_tag();
      }
      if (wrong) return wrong;
      if (closed_ && open_.empty()) after_root_ = true;
    }
    return std::nullopt;
  }

  std::string_view root() const { return root_; }

 private:
  bool ahead(std::string_view s) const { return t_.substr(at_, s.size()) == s; }
  bool at_end() const { return at_ >= t_.size(); }

  static bool name_start(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
  }
  static bool name_char(unsigned char c) {
    return name_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
  }
  static bool space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

  // A name from here; empty when none starts here.
  std::string_view name() {
    const std::size_t from = at_;
    if (at_end() || !name_start(static_cast<unsigned char>(t_[at_]))) return {};
    while (!at_end() && name_char(static_cast<unsigned char>(t_[at_]))) ++at_;
    return t_.substr(from, at_ - from);
  }
  void spaces() {
    while (!at_end() && space(t_[at_])) ++at_;
  }

  // Past `end`, which must come: at the read's end it may still.
  std::optional<std::uint64_t> until(std::string_view end, std::size_t skip) {
    at_ += skip;
    const std::size_t found = t_.find(end, at_);
    at_ = found == std::string_view::npos ? t_.size() : found + end.size();
    return std::nullopt;
  }

  // Character data, with entities, up to the next markup.
  std::optional<std::uint64_t> text() {
    for (; !at_end() && t_[at_] != '<'; ++at_) {
      const unsigned char c = static_cast<unsigned char>(t_[at_]);
      if (c < 0x20 && !space(static_cast<char>(c))) return at_;
      if ((open_.empty()) && !space(static_cast<char>(c))) return at_;  // outside the root
      if (c == '&') {
        if (const auto wrong = entity()) return wrong;
        --at_;
      }
    }
    return std::nullopt;
  }

  std::optional<std::uint64_t> entity() {
    ++at_;
    if (at_end()) return std::nullopt;
    if (t_[at_] == '#') {
      ++at_;
      const bool hex = !at_end() && t_[at_] == 'x';
      if (hex) ++at_;
      const std::size_t digits = at_;
      while (!at_end() && (hex ? std::isxdigit(static_cast<unsigned char>(t_[at_]))
                               : std::isdigit(static_cast<unsigned char>(t_[at_])))) {
        ++at_;
      }
      if (at_end()) return std::nullopt;
      if (at_ == digits || t_[at_] != ';') return at_;
    } else {
      if (name().empty() && !at_end()) return at_;
      if (at_end()) return std::nullopt;
      if (t_[at_] != ';') return at_;
    }
    ++at_;
    return std::nullopt;
  }

  std::optional<std::uint64_t> start_tag() {
    if (after_root_) return at_;
    ++at_;
    const std::string_view tag = name();
    if (tag.empty()) return at_end() ? std::nullopt : std::optional<std::uint64_t>(at_);
    if (root_.empty()) root_ = tag;
    while (true) {
      const std::size_t before = at_;
      spaces();
      if (at_end()) return std::nullopt;
      if (ahead("/>")) {
        at_ += 2;
        closed_ = true;
        return std::nullopt;
      }
      if (t_[at_] == '>') {
        ++at_;
        open_.push_back(tag);
        return std::nullopt;
      }
      if (at_ == before) return at_;  // no space before an attribute
      if (name().empty()) return at_end() ? std::nullopt : std::optional<std::uint64_t>(at_);
      spaces();
      if (at_end()) return std::nullopt;
      if (t_[at_] != '=') return at_;
      ++at_;
      spaces();
      if (at_end()) return std::nullopt;
      const char quote = t_[at_];
      if (quote != '"' && quote != '\'') return at_;
      for (++at_; !at_end() && t_[at_] != quote; ++at_) {
        const unsigned char c = static_cast<unsigned char>(t_[at_]);
        if (c == '<' || (c < 0x20 && !space(static_cast<char>(c)))) return at_;
        if (c == '&') {
          if (const auto wrong = entity()) return wrong;
          --at_;
        }
      }
      if (at_end()) return std::nullopt;
      ++at_;
    }
  }

  std::optional<std::uint64_t> end_tag() {
    at_ += 2;
    const std::size_t from = at_;
    const std::string_view tag = name();
    if (at_end()) return std::nullopt;
    if (open_.empty()) return from;
    const std::string_view expected = open_.back();
    for (std::size_t i = 0; i < std::max(tag.size(), expected.size()); ++i) {
      if (i >= tag.size() || i >= expected.size() || tag[i] != expected[i]) return from + i;
    }
    spaces();
    if (at_end()) return std::nullopt;
    if (t_[at_] != '>') return at_;
    ++at_;
    open_.pop_back();
    closed_ = true;
    return std::nullopt;
  }

  // <!DOCTYPE name ... [internal subset] >
  std::optional<std::uint64_t> doctype() {
    if (!root_.empty()) return at_;
    at_ += 9;
    int depth = 0;
    char quote = 0;
    for (; !at_end(); ++at_) {
      const char c = t_[at_];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '[') {
        ++depth;
      } else if (c == ']') {
        --depth;
      } else if (c == '>' && depth == 0) {
        ++at_;
        return std::nullopt;
      } else if (static_cast<unsigned char>(c) < 0x20 && !space(c)) {
        return at_;
      }
    }
    return std::nullopt;
  }

  std::string_view t_;
  std::size_t at_ = 0;
  std::vector<std::string_view> open_;
  std::string_view root_;  // in the sample
  bool closed_ = false;
  bool after_root_ = false;
};

}  // namespace

Finding check_xml(const DecodedSample& sample) {
  const std::string_view text(reinterpret_cast<const char*>(sample.head.data()),
                              sample.head.size());
  std::size_t start = text.starts_with("\xef\xbb\xbf") ? 3 : 0;
  while (start < text.size() && (text[start] == ' ' || text[start] == '\n')) ++start;
  const std::string_view from = text.substr(start);
  if (!from.starts_with("<?xml") && !from.starts_with("<svg") &&
      !from.starts_with("<!DOCTYPE svg")) {
    return Finding::absent();
  }
  Reader reader(text);
  if (const auto wrong = reader.run()) return Finding::broken(*wrong);
  return Finding::sound(reader.root() == "svg" ? "SVG Scalable Vector Graphics image"
                                               : "XML document");
}

}  // namespace zelvo::password_check
