#pragma once

// PlainText: the clear form of a protected text for the moment it is used. The bytes live
// in one fixed heap buffer that never grows, so no stray copy is left behind by a
// reallocation, and the buffer is overwritten with zeros (a wipe the optimiser may not
// drop) when the holder dies or Wipe() is called. Move-only: a moved-from holder is empty.
//
//   const PlainText password = configuration.asset_bundle_password.GetDecryptedString();
//   archive.Open(path, password.View());
//   // wiped here

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

namespace orvant::velmora {

class PlainText {
 public:
  PlainText() = default;
  // A holder of `size` zero bytes, to be filled through Bytes().
  explicit PlainText(std::size_t size);
  // Copies `text` into a new buffer. The caller wipes its own copy.
  static PlainText Copy(std::string_view text);

  ~PlainText();
  PlainText(PlainText&& other) noexcept;
  PlainText& operator=(PlainText&& other) noexcept;
  PlainText(const PlainText&) = delete;
  PlainText& operator=(const PlainText&) = delete;

  // Valid until the holder dies, is wiped or moved from. Not NUL-terminated: use
  // C_string() where a C string is needed.
  std::string_view View() const { return {data_.get(), size_}; }
  // The text followed by a NUL (the buffer holds one more byte).
  const char* C_string() const { return data_ ? data_.get() : ""; }
  std::span<char> Bytes() { return {data_.get(), size_}; }
  std::size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }

  // Zeros the buffer and frees it; the holder is empty afterwards.
  void Wipe();

  // Test hook: called with the buffer right after it was zeroed and before it is freed, so
  // a test can see that nothing of the text is left. Null (the default) calls nothing.
  using WipeObserver = void (*)(std::span<const char> wiped_bytes);
  static void SetWipeObserverForTesting(WipeObserver observer);

 private:
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
};

}  // namespace orvant::velmora
