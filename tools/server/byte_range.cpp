/*
 * Turns a Range header into a start and length within a file. Text it cannot use, including a list
 * of several ranges, selects the whole file; a well-formed range that covers no byte is
 * unsatisfiable.
 */
#include "tools/server/byte_range.h"

#include <charconv>
#include <optional>

#include "tools/server/http_text.h"

namespace velmora::server {
namespace {

std::optional<std::uint64_t> ParseNumber(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be digits: a sign, trailing characters or a value beyond 64 bits gives no
  // number.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

ByteRange ParseByteRange(std::string_view header, std::uint64_t file_length) {
  const ByteRange whole{RangeKind::Whole, 0, file_length};
  const ByteRange unsatisfiable{RangeKind::Unsatisfiable, 0, 0};
  header = TrimOptionalWhitespace(header);
  constexpr std::string_view unit = "bytes=";
  if (header.substr(0, unit.size()) != unit) return whole;
  const std::string_view spec = TrimOptionalWhitespace(header.substr(unit.size()));
  if (spec.find(',') != std::string_view::npos) return whole;
  const std::size_t dash = spec.find('-');
  if (dash == std::string_view::npos) return whole;
  const std::string_view first_text = TrimOptionalWhitespace(spec.substr(0, dash));
  const std::string_view last_text = TrimOptionalWhitespace(spec.substr(dash + 1));

  if (first_text.empty()) {
    const auto suffix = ParseNumber(last_text);
    if (!suffix) return whole;
    if (*suffix == 0 || file_length == 0) return unsatisfiable;
    // For 1000 bytes, "-200" starts at 800, while "-5000" is cut to the whole length so the
    // subtraction cannot wrap.
    const std::uint64_t length = *suffix < file_length ? *suffix : file_length;
    return {RangeKind::Partial, file_length - length, length};
  }

  const auto first = ParseNumber(first_text);
  if (!first) return whole;
  // Guards against 0 - 1 wrapping for an empty file.
  std::uint64_t last = file_length == 0 ? 0 : file_length - 1;
  if (!last_text.empty()) {
    const auto asked_last = ParseNumber(last_text);
    if (!asked_last || *asked_last < *first) return whole;
    if (*asked_last < last) last = *asked_last;
  }
  // Past this test `last` is at least `first`. For 1000 bytes, "900-2000" gives start 900 and
  // length 100.
  if (*first >= file_length) return unsatisfiable;
  return {RangeKind::Partial, *first, last - *first + 1};
}

}  // namespace velmora::server
