/*
 * Keeps clear text in one heap buffer that is never resized, and sends the destructor, move
 * assignment and explicit clearing through a single Wipe() that zeros the bytes, terminator
 * included, before freeing them.
 */
#include "services/plain_text.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "engine/platform/crypto.h"

namespace orvant::velmora {

namespace {

std::atomic<PlainText::WipeObserver> wipe_observer{nullptr};

}  // namespace

PlainText::PlainText(std::size_t size)
    // One byte more for the terminating NUL; value-initialised, so every byte starts at 0.
    : data_(std::make_unique<char[]>(size + 1)), size_(size) {}

PlainText PlainText::Copy(std::string_view text) {
  PlainText plain(text.size());
  std::copy(text.begin(), text.end(), plain.data_.get());
  return plain;
}

PlainText::~PlainText() { Wipe(); }

// Moving the pointer hands over the same buffer, so no second clear copy arises. The size has to
// be reset by hand, or the source would report its old length beside a null pointer.
PlainText::PlainText(PlainText&& other) noexcept
    : data_(std::move(other.data_)), size_(std::exchange(other.size_, 0)) {}

PlainText& PlainText::operator=(PlainText&& other) noexcept {
  if (this != &other) {
    Wipe();
    data_ = std::move(other.data_);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void PlainText::Wipe() {
  if (!data_) return;
  ::velmora::engine::platform::SecureWipe(data_.get(), size_ + 1);
  if (WipeObserver observer = wipe_observer.load()) {
    observer(std::span<const char>(data_.get(), size_ + 1));
  }
  data_.reset();
  size_ = 0;
}

void PlainText::SetWipeObserverForTesting(WipeObserver observer) { wipe_observer.store(observer); }

}  // namespace orvant::velmora
