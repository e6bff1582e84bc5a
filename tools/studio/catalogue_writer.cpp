/*
 * Writes the bundle catalogue as JSON text by appending to one string, with entries in the order
 * given. Strings go through an escaping helper, while numbers and enumerations are written as
 * plain integers.
 */
#include "tools/studio/catalogue_writer.h"

#include <cstdio>

namespace velmora::studio {

namespace {

// JSON string literal; names are UTF-8 and pass through, control bytes are escaped.
void AppendQuoted(std::string& out, const std::string& text) {
  out += '"';
  for (const char c : text) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and be taken for control
    // bytes without this cast.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      // Room for a backslash, the letter u, four hex digits and the terminator, seven bytes in
      // all.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  out += '"';
}

}  // namespace

std::string FormatCatalogueJson(const std::vector<CatalogueEntry>& entries) {
  std::string out = "{\n  \"Asset_bundle_files_list\": [";
  bool first = true;
  for (const CatalogueEntry& entry : entries) {
    out += first ? "\n" : ",\n";
    first = false;
    out += "    {\n      \"Filename\": ";
    AppendQuoted(out, entry.filename);
    out += ",\n      \"Time\": ";
    AppendQuoted(out, entry.time);
    out += ",\n      \"Length\": " + std::to_string(entry.length);
    out += ",\n      \"Avatar_type\": " + std::to_string(static_cast<int>(entry.element.avatar));
    out += ",\n      \"Action\": " + std::to_string(static_cast<int>(entry.element.action));
    out += ",\n      \"Feature\": " + std::to_string(static_cast<int>(entry.element.feature));
    out += ",\n      \"Option\": " + std::to_string(static_cast<int>(entry.element.option));
    out += ",\n      \"Spin\": " + std::to_string(static_cast<int>(entry.element.spin));
    out += ",\n      \"Sha256\": ";
    AppendQuoted(out, entry.sha256);
    out += "\n    }";
  }
  // If no entry was written, the bracket closes on the same line and gives an empty array.
  out += first ? "]\n}\n" : "\n  ]\n}\n";
  return out;
}

}  // namespace velmora::studio
