#pragma once
// A list of text lines (the original's string lists): the SQL of queries and update objects.
// Any change calls OnChange, which a query uses to close itself and re-read its parameters.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace data {

class Strings {
 public:
  Strings() = default;
  Strings(const Strings&) = delete;
  Strings& operator=(const Strings&) = delete;

  int Count() const { return static_cast<int>(lines_.size()); }
  const std::string& operator[](int i) const { return lines_.at(static_cast<size_t>(i)); }
  const std::vector<std::string>& Lines() const { return lines_; }

  void Add(std::string line) {
    lines_.push_back(std::move(line));
    Changed();
  }
  void Insert(int i, std::string line) {
    lines_.insert(lines_.begin() + i, std::move(line));
    Changed();
  }
  void Set(int i, std::string line) {
    lines_.at(static_cast<size_t>(i)) = std::move(line);
    Changed();
  }
  void Delete(int i) {
    lines_.erase(lines_.begin() + i);
    Changed();
  }
  void Clear() {
    if (lines_.empty()) return;
    lines_.clear();
    Changed();
  }
  void Assign(const Strings& other) {
    lines_ = other.lines_;
    Changed();
  }
  // Every line followed by a line break, as the original's Text.
  std::string Text() const {
    size_t size = 0;
    for (const auto& l : lines_) size += l.size() + 1;
    std::string t;
    t.reserve(size);
    for (const auto& l : lines_) t.append(l).push_back('\n');
    return t;
  }
  // Splits at line breaks ("\r\n" or "\n").
  void SetText(std::string_view text) {
    lines_.clear();
    size_t start = 0;
    while (start < text.size()) {
      size_t e = text.find('\n', start);
      std::string_view line = text.substr(start, e == std::string_view::npos ? std::string_view::npos : e - start);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      lines_.emplace_back(line);
      if (e == std::string_view::npos) break;
      start = e + 1;
    }
    Changed();
  }

  // A number that changes with every change of the lines, never given to two lists or two states
  // of one list: a holder of a text it knows the list holds compares this instead of the lines.
  // 0 for a list never changed, which is empty.
  std::uint64_t Version() const { return version_; }

  std::function<void()> OnChange;

 private:
  void Changed() {
    version_ = nextVersion_.fetch_add(1, std::memory_order_relaxed) + 1;
    if (OnChange) OnChange();
  }
  static inline std::atomic<std::uint64_t> nextVersion_{0};
  std::vector<std::string> lines_;
  std::uint64_t version_ = 0;
};

}  // namespace data
