// A secret the user typed (a password, a key's passphrase, the answer to a host's prompt): one
// buffer that is wiped when the text goes, never copied. It is handed on as a C string to the
// library that needs it and to nothing else; it is never logged, captured or shown.
#pragma once

#include <string.h>  // explicit_bzero

#include <cstddef>
#include <string>
#include <utility>

namespace korvane {

class SecretText {
 public:
  SecretText() = default;
  // Takes the text over; what the moved-from string kept in its own buffer is wiped.
  explicit SecretText(std::string&& text) : text_(std::move(text)) {
    // NOLINTNEXTLINE(bugprone-use-after-move): the buffer left behind is what is wiped
    explicit_bzero(text.data(), text.capacity());
  }
  SecretText(const char* bytes, size_t n) : text_(bytes, n) {}
  SecretText(SecretText&& other) noexcept : text_(std::move(other.text_)) { other.Wipe(); }
  SecretText& operator=(SecretText&& other) noexcept {
    if (this != &other) {
      Wipe();
      text_ = std::move(other.text_);
      other.Wipe();
    }
    return *this;
  }
  SecretText(const SecretText&) = delete;
  SecretText& operator=(const SecretText&) = delete;
  ~SecretText() { Wipe(); }

  const char* CString() const { return text_.c_str(); }
  size_t Size() const { return text_.size(); }

  // Overwrites the text, its whole capacity included, and empties it.
  void Wipe() {
    if (text_.capacity() > 0) explicit_bzero(text_.data(), text_.capacity());
    text_.clear();
  }

 private:
  std::string text_;
};

}  // namespace korvane
