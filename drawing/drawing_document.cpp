/*
 * Turns a drawing into a line-based text document with a checksum, and back. Capturing copies the
 * states of a board's shown elements, the writer prints one block per element from its "element"
 * line to its "end" line, and reading checks version, checksum and lines in that order before it
 * marks the result ok. Opening restarts the board's drawing mode and rebuilds the elements in
 * document order. Field names and value counts in WriteElement and BuildElement have to agree, so
 * a change to one needs the same change in the other.
 */
#include "drawing/drawing_document.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <utility>

#include "drawing/drawing_board.h"
#include "drawing/drawing_element_curve.h"
#include "drawing/drawing_element_text.h"
#include "engine/core/diagnostics.h"

namespace orvant::velmora::modules::drawing {

namespace {

constexpr std::string_view kMagic = "velmora-drawing";
constexpr std::string_view kChecksumField = "checksum ";

// The 64-bit FNV-1a hash: xor the byte in, then multiply, with overflow wrapping modulo 2^64. It
// detects accidental damage and is no cryptographic protection. Changing it would make existing
// documents fail their checksum.
uint64_t Fnv1a(std::string_view bytes) {
  uint64_t hash = 14695981039346656037ull;
  for (const char c : bytes) {
    // The cast keeps bytes above 127 from being sign-extended where char is signed, which would
    // flip the upper bits of the hash and make it depend on the platform.
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

std::string Hex(uint64_t value) {
  // Sixteen digits and the terminating zero. Values are padded to full width, 255 giving
  // "00000000000000ff", and the reader compares the digits as text, so width and lower case
  // matter.
  char buffer[17];
  std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(value));
  return buffer;
}

// --- writing ---------------------------------------------------------------

class Writer {
 public:
  void Line(std::string_view field) {
    out_ += field;
    out_ += '\n';
  }
  void Field(std::string_view name, std::initializer_list<float> values) {
    out_ += name;
    for (const float value : values) {
      char buffer[32];
      // Without a precision, to_chars writes the shortest text that reads back as the same float,
      // and it ignores the locale, so the decimal separator stays a point. A colour line looks
      // like "color 0.5 0.5 0.5 1".
      const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
      out_ += ' ';
      out_.append(buffer, result.ptr);
    }
    out_ += '\n';
  }
  void Vector(std::string_view name, Vec3 v) { Field(name, {v.x, v.y, v.z}); }
  void Color(std::string_view name, Vec4 c) { Field(name, {c.r, c.g, c.b, c.a}); }
  // Escapes keep the value on one line, which the line-wise reader depends on: a line break in the
  // text is stored as a backslash and an n. Unquote has to undo exactly the escapes made here.
  void Quoted(std::string_view name, std::string_view text) {
    out_ += name;
    out_ += " \"";
    for (const char c : text) {
      switch (c) {
        case '\\':
          out_ += "\\\\";
          break;
        case '"':
          out_ += "\\\"";
          break;
        case '\n':
          out_ += "\\n";
          break;
        case '\r':
          out_ += "\\r";
          break;
        case '\t':
          out_ += "\\t";
          break;
        default:
          out_ += c;
      }
    }
    out_ += "\"\n";
  }
  std::string Finish() {
    // The hash is taken before the checksum line is added and covers everything up to and
    // including the line break in front of it; the parser hashes the same range. The text is then
    // moved out, so a Writer is finished after this call.
    const std::string checksum = Hex(Fnv1a(out_));
    out_ += kChecksumField;
    out_ += checksum;
    out_ += '\n';
    return std::move(out_);
  }

 private:
  std::string out_;
};

void WriteCommon(Writer& w, const ChangingState& s) {
  w.Field("activity", {s.activity ? 1.0f : 0.0f});
  w.Vector("position", s.position);
  w.Field("virtual_scale", {s.virtual_scale});
}

// The state must be present and of the class that belongs to the type, because the static casts
// below do not check it. Types sharing a case share a base state, and a dynamic cast finds the
// additional fields of an arrow or a text.
void WriteElement(Writer& w, const DrawingDocumentElement& element) {
  w.Line("element " + std::string(DrawingElementTypeName(element.type)));
  WriteCommon(w, *element.state);
  switch (element.type) {
    case DrawingElementType::Line:
    case DrawingElementType::Arrow: {
      const auto& s = static_cast<const LineState&>(*element.state);
      w.Color("color", s.Line_color);
      w.Vector("start_point", s.Local_start_position);
      w.Vector("end_point", s.Local_end_position);
      if (const auto* arrow = dynamic_cast<const ArrowState*>(&s)) {
        w.Field("arrowhead_angle", {arrow->Arrowhead_angle});
      }
      break;
    }
    case DrawingElementType::Angle:
    case DrawingElementType::Angle_measured: {
      const auto& s = static_cast<const AngleState&>(*element.state);
      w.Color("color", s.Line_color);
      w.Vector("center", s.Local_center_position);
      w.Vector("end_first", s.Local_end_first_position);
      w.Vector("end_second", s.Local_end_second_position);
      break;
    }
    case DrawingElementType::Rectangle:
    case DrawingElementType::Text: {
      const auto& s = static_cast<const RectangleState&>(*element.state);
      w.Color("color", s.Line_color);
      w.Field("size", {s.Width, s.Height});
      if (const auto* text = dynamic_cast<const TextState*>(&s)) {
        w.Field("font_scale", {text->Font_virtual_scale});
        w.Color("text_color", text->Text_color);
        w.Quoted("text", text->Text_value);
      }
      break;
    }
    case DrawingElementType::Ellipse: {
      const auto& s = static_cast<const EllipseState&>(*element.state);
      w.Color("color", s.Line_color);
      w.Vector("main_semi_axis", s.Local_main_semi_axle_vector);
      w.Vector("additional_semi_axis", s.Local_additional_semi_axle_vector);
      w.Vector("euler_angles", s.Local_euler_angles);
      break;
    }
    case DrawingElementType::Curve: {
      const auto& s = static_cast<const MultiRenderedCurveState&>(*element.state);
      w.Color("color", s.Line_color);
      for (std::size_t i = 0; i < element.curve_sections.size(); ++i) {
        const CurveSection& section = element.curve_sections[i];
        // A section without an activity entry is written as hidden, which also keeps the index
        // within the activity list.
        const bool shown = i < s.Section_activity.size() && s.Section_activity[i];
        w.Field("section", {section.Start_point.x, section.Start_point.y, section.Start_point.z,
                            section.End_point.x, section.End_point.y, section.End_point.z,
                            shown ? 1.0f : 0.0f});
      }
      break;
    }
    default:
      break;
  }
  w.Line("end");
}

// --- reading ---------------------------------------------------------------

struct Line {
  std::string_view name;
  std::string_view rest;  // after the name and one space
};

// "color 1 0 0 1" splits into "color" and "1 0 0 1"; a line without a space, such as "end", is all
// name with an empty rest.
Line SplitLine(std::string_view line) {
  const std::size_t space = line.find(' ');
  if (space == std::string_view::npos) return {line, {}};
  return {line.substr(0, space), line.substr(space + 1)};
}

// Reads numbers separated by single spaces: "1 2.5" gives two values. A doubled space makes an
// empty token, which is refused just like "1x" or a number out of float's range. Empty text gives
// an empty list, so callers have to check the count.
std::optional<std::vector<float>> Numbers(std::string_view text) {
  std::vector<float> values;
  while (!text.empty()) {
    const std::size_t space = text.find(' ');
    const std::string_view token = text.substr(0, space);
    float value = 0.0f;
    const auto result = std::from_chars(token.data(), token.data() + token.size(), value);
    if (result.ec != std::errc() || result.ptr != token.data() + token.size()) return std::nullopt;
    values.push_back(value);
    if (space == std::string_view::npos) break;
    text.remove_prefix(space + 1);
  }
  return values;
}

std::optional<std::string> Unquote(std::string_view text) {
  // The length check refuses a lone quote character, which would otherwise pass as both the
  // opening and the closing one.
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return std::nullopt;
  text = text.substr(1, text.size() - 2);
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') return std::nullopt;
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    // A backslash at the very end means that the closing quote was itself escaped, so the value
    // was never closed.
    if (++i == text.size()) return std::nullopt;
    switch (text[i]) {
      case '\\':
        out += '\\';
        break;
      case '"':
        out += '"';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      default:
        return std::nullopt;
    }
  }
  return out;
}

// The fields of one element, by name; `section` lines in order.
struct ElementFields {
  // The views point into the text being parsed, which has to outlive them; only the names are
  // copied.
  std::map<std::string, std::string_view, std::less<>> fields;
  std::vector<std::string_view> sections;
};

// Lets BuildElement read field after field without a check at each step: a failed read records an
// error and returns a harmless value, and one look at ok() at the end decides. It refers to the
// fields without copying them, so they must outlive the reader.
class FieldReader {
 public:
  explicit FieldReader(const ElementFields& fields) : fields_(fields) {}
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  std::vector<float> Get(std::string_view name, std::size_t count) {
    const auto it = fields_.fields.find(name);
    if (it == fields_.fields.end()) return Fail("missing field " + std::string(name), count);
    std::optional<std::vector<float>> values = Numbers(it->second);
    if (!values || values->size() != count) return Fail("bad field " + std::string(name), count);
    return *values;
  }
  float Scalar(std::string_view name) { return Get(name, 1)[0]; }
  Vec3 Vector(std::string_view name) {
    const std::vector<float> v = Get(name, 3);
    return {v[0], v[1], v[2]};
  }
  Vec4 Color(std::string_view name) {
    const std::vector<float> v = Get(name, 4);
    return {v[0], v[1], v[2], v[3]};
  }
  std::string Text(std::string_view name) {
    const auto it = fields_.fields.find(name);
    std::optional<std::string> text;
    if (it != fields_.fields.end()) text = Unquote(it->second);
    if (!text) {
      error_ = "bad field " + std::string(name);
      return {};
    }
    return *text;
  }

 private:
  std::vector<float> Fail(std::string error, std::size_t count) {
    if (error_.empty()) error_ = std::move(error);
    // Returns as many zeros as were asked for, so that callers can index the result without a
    // check even after a failure.
    return std::vector<float>(count, 0.0f);
  }
  const ElementFields& fields_;
  std::string error_;
};

// Returns the error text, or nullopt on success. The state is handed to the output only once all
// fields have been read without error; the caller must drop the output after a failure, since
// curve sections may already have been added to it.
std::optional<std::string> BuildElement(DrawingElementType type, const ElementFields& fields,
                                        DrawingDocumentElement& out) {
  FieldReader r(fields);
  std::unique_ptr<ChangingState> state;
  switch (type) {
    case DrawingElementType::Line:
    case DrawingElementType::Arrow: {
      auto s = type == DrawingElementType::Arrow ? std::make_unique<ArrowState>()
                                                 : std::make_unique<LineState>();
      s->Line_color = r.Color("color");
      s->Local_start_position = r.Vector("start_point");
      s->Local_end_position = r.Vector("end_point");
      if (auto* arrow = dynamic_cast<ArrowState*>(s.get())) {
        arrow->Arrowhead_angle = r.Scalar("arrowhead_angle");
      }
      state = std::move(s);
      break;
    }
    case DrawingElementType::Angle:
    case DrawingElementType::Angle_measured: {
      auto s = std::make_unique<AngleState>();
      s->Line_color = r.Color("color");
      s->Local_center_position = r.Vector("center");
      s->Local_end_first_position = r.Vector("end_first");
      s->Local_end_second_position = r.Vector("end_second");
      state = std::move(s);
      break;
    }
    case DrawingElementType::Rectangle:
    case DrawingElementType::Text: {
      auto s = type == DrawingElementType::Text ? std::make_unique<TextState>()
                                                : std::make_unique<RectangleState>();
      s->Line_color = r.Color("color");
      const std::vector<float> size = r.Get("size", 2);
      s->Width = size[0];
      s->Height = size[1];
      if (auto* text = dynamic_cast<TextState*>(s.get())) {
        text->Font_virtual_scale = r.Scalar("font_scale");
        text->Text_color = r.Color("text_color");
        text->Text_value = r.Text("text");
      }
      state = std::move(s);
      break;
    }
    case DrawingElementType::Ellipse: {
      auto s = std::make_unique<EllipseState>();
      s->Line_color = r.Color("color");
      s->Local_main_semi_axle_vector = r.Vector("main_semi_axis");
      s->Local_additional_semi_axle_vector = r.Vector("additional_semi_axis");
      s->Local_euler_angles = r.Vector("euler_angles");
      state = std::move(s);
      break;
    }
    case DrawingElementType::Curve: {
      auto s = std::make_unique<MultiRenderedCurveState>();
      s->Line_color = r.Color("color");
      for (const std::string_view line : fields.sections) {
        std::optional<std::vector<float>> v = Numbers(line);
        // Seven numbers are start, end and shown flag: "0 0 0 1 0 0 1" is a shown section from (0,
        // 0, 0) to (1, 0, 0). Sections and activity grow together, so their indices keep matching.
        if (!v || v->size() != 7) return "bad field section";
        out.curve_sections.push_back({{(*v)[0], (*v)[1], (*v)[2]}, {(*v)[3], (*v)[4], (*v)[5]}});
        s->Section_activity.push_back((*v)[6] != 0.0f);
      }
      state = std::move(s);
      break;
    }
    default:
      return "element of an unknown kind";
  }
  // The fields common to all types are read last, but their order in the document does not matter
  // because they are looked up by name.
  state->activity = r.Scalar("activity") != 0.0f;
  state->position = r.Vector("position");
  state->virtual_scale = r.Scalar("virtual_scale");
  if (!r.ok()) return r.error();
  out.type = type;
  out.state = std::move(state);
  return std::nullopt;
}

// Starts from a fresh result, so a refused document never hands out the elements read before the
// error.
DrawingDocumentReadResult Refuse(std::string error) {
  DrawingDocumentReadResult result;
  result.error = std::move(error);
  return result;
}

}  // namespace

DrawingDocument CaptureDrawing(const DrawingBoard& board, std::string element_key,
                               float time_seconds) {
  DrawingDocument document;
  document.element_key = std::move(element_key);
  document.time_seconds = time_seconds;
  for (const std::unique_ptr<DrawingElement>& element : board.Drawing_elements()) {
    const DrawingElementType type = element->Element_type();
    // Erasers, inactive objects and elements whose state is inactive are left out, so elements
    // kept hidden for undo do not reach the document.
    if (type == DrawingElementType::Eraser || !element->Object_active() ||
        !element->State().activity) {
      continue;
    }
    DrawingDocumentElement saved;
    saved.type = type;
    // The document owns this copy, so later changes on the board do not alter it.
    saved.state = element->MakeCopyOfState();
    if (const auto* curve = dynamic_cast<const DrawingElementCurveMultiRendered*>(element.get())) {
      const std::span<const CurveSection> sections = curve->Curve_sections();
      // Limits the saved sections to those that also have an activity entry, so that both lists
      // describe the same sections.
      const std::size_t live =
          std::min(sections.size(), curve->Curve_state().Section_activity.size());
      saved.curve_sections.assign(sections.begin(),
                                  sections.begin() + static_cast<std::ptrdiff_t>(live));
    }
    document.elements.push_back(std::move(saved));
  }
  return document;
}

std::string SerializeDrawingDocument(const DrawingDocument& document) {
  Writer w;
  // The header line has to stay first and in this form for all versions, because a reader
  // identifies the document and its version by it before it looks at anything else.
  w.Line(std::string(kMagic) + " " + std::to_string(kDrawingDocumentVersion));
  w.Quoted("key", document.element_key);
  w.Field("time", {document.time_seconds});
  w.Field("elements", {static_cast<float>(document.elements.size())});
  for (const DrawingDocumentElement& element : document.elements) WriteElement(w, element);
  return w.Finish();
}

DrawingDocumentReadResult ParseDrawingDocument(std::string_view text) {
  // The version comes first: a newer document is refused as newer, whatever else it holds.
  const std::size_t first_end = text.find('\n');
  const Line header = SplitLine(text.substr(0, first_end));
  int version = 0;
  if (header.name != kMagic ||
      std::from_chars(header.rest.data(), header.rest.data() + header.rest.size(), version).ec !=
          std::errc() ||
      version < 1) {
    return Refuse("drawing document damaged: not a drawing document");
  }
  if (version > kDrawingDocumentVersion) {
    return Refuse("drawing document of a newer version (" + std::to_string(version) +
                  "); this version reads up to " + std::to_string(kDrawingDocumentVersion));
  }
  const std::size_t checksum_at = text.rfind(kChecksumField);
  // The checksum has to start a line. Text typed by a user cannot imitate that, because its line
  // breaks are escaped, and searching from the end finds the last occurrence.
  if (checksum_at == std::string_view::npos || (checksum_at > 0 && text[checksum_at - 1] != '\n')) {
    return Refuse("drawing document damaged: no checksum");
  }
  std::string_view stored = text.substr(checksum_at + kChecksumField.size());
  // Drops just the one line break that the writer adds; anything more after the digits makes the
  // comparison fail.
  if (!stored.empty() && stored.back() == '\n') stored.remove_suffix(1);
  if (stored != Hex(Fnv1a(text.substr(0, checksum_at)))) {
    return Refuse("drawing document damaged: checksum does not match");
  }

  DrawingDocumentReadResult result;
  result.document.version = version;
  // The checks above guarantee a line break directly before the checksum, so the first line ends
  // before it and this length cannot go below zero. With nothing between header and checksum the
  // body is empty.
  std::string_view body = text.substr(first_end + 1, checksum_at - first_end - 1);
  std::optional<std::size_t> declared_count;
  std::optional<ElementFields> open_fields;
  DrawingElementType open_type = DrawingElementType::None;
  while (!body.empty()) {
    const std::size_t end = body.find('\n');
    const std::string_view raw = body.substr(0, end);
    // A last line without a line break takes the whole remainder, which ends the loop.
    body.remove_prefix(end == std::string_view::npos ? body.size() : end + 1);
    const Line line = SplitLine(raw);
    // While an element is open, lines belong to it, even those named like a document field, until
    // "end" closes it.
    if (open_fields) {
      if (line.name == "end") {
        DrawingDocumentElement element;
        if (std::optional<std::string> error = BuildElement(open_type, *open_fields, element)) {
          return Refuse("drawing document damaged: " + *error);
        }
        result.document.elements.push_back(std::move(element));
        open_fields.reset();
      } else if (line.name == "section") {
        open_fields->sections.push_back(line.rest);
      } else {
        // A repeated name keeps its last value. Names that BuildElement does not ask for are
        // stored and ignored.
        open_fields->fields[std::string(line.name)] = line.rest;
      }
    } else if (line.name == "key") {
      std::optional<std::string> key = Unquote(line.rest);
      if (!key) return Refuse("drawing document damaged: bad field key");
      result.document.element_key = std::move(*key);
    } else if (line.name == "time") {
      std::optional<std::vector<float>> time = Numbers(line.rest);
      if (!time || time->size() != 1) return Refuse("drawing document damaged: bad field time");
      result.document.time_seconds = (*time)[0];
    } else if (line.name == "elements") {
      std::optional<std::vector<float>> count = Numbers(line.rest);
      if (!count || count->size() != 1 || (*count)[0] < 0.0f) {
        return Refuse("drawing document damaged: bad field elements");
      }
      declared_count = static_cast<std::size_t>((*count)[0]);
    } else if (line.name == "element") {
      open_type = DrawingElementTypeFromName(line.rest);
      // These types are never valid in a document, even though an arc or an eraser has a name that
      // can be recognised.
      if (open_type == DrawingElementType::None || open_type == DrawingElementType::Arc ||
          open_type == DrawingElementType::Eraser) {
        return Refuse("drawing document damaged: element of an unknown kind");
      }
      open_fields.emplace();
    } else if (!raw.empty()) {
      return Refuse("drawing document damaged: unexpected line");
    }
  }
  if (open_fields) return Refuse("drawing document damaged: element not closed");
  // The count line is required even for an empty drawing, which has to declare 0.
  if (!declared_count || *declared_count != result.document.elements.size()) {
    return Refuse("drawing document damaged: element count does not match");
  }
  result.ok = true;
  return result;
}

std::string DrawingDocumentFileName(std::string_view element_key, float time_seconds) {
  std::string name;
  for (const char c : element_key) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_';
    name += plain ? c : '_';
  }
  // Rounds to the nearest millisecond instead of cutting off, so a float slightly below the
  // intended time still gives the expected number.
  const long long milliseconds = std::llround(static_cast<double>(time_seconds) * 1000.0);
  return name + "@" + std::to_string(milliseconds) + ".vdrawing";
}

::velmora::engine::platform::FileWriteResult WriteDrawingDocument(const std::filesystem::path& path,
                                                                  const DrawingDocument& document) {
  const std::string text = SerializeDrawingDocument(document);
  // The bytes are a view of the text, which has to stay alive until the write returns.
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  ::velmora::engine::platform::FileWriteResult result =
      ::velmora::engine::platform::WriteFileAtomically(path, {bytes, text.size()}, 0644);
  if (!result) {
    ::velmora::engine::Log(::velmora::engine::Severity::Error,
                           "drawing document not written: " + result.error);
  }
  return result;
}

DrawingDocumentReadResult ReadDrawingDocument(const std::filesystem::path& path) {
  const std::optional<std::vector<uint8_t>> bytes =
      ::velmora::engine::platform::ReadWholeFile(path);
  // An unreadable file gives the same kind of refused result as a damaged one, so callers have one
  // failure path, and both are logged as warnings.
  DrawingDocumentReadResult result =
      bytes ? ParseDrawingDocument(
                  std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()))
            : Refuse("drawing document not readable: " + path.string());
  if (!result.ok) ::velmora::engine::Log(::velmora::engine::Severity::Warning, result.error);
  return result;
}

void OpenDrawingDocument(const DrawingDocument& document, DrawingBoard& board) {
  // Ends the running mode, so the board's present elements and undo history are gone even when the
  // document is empty.
  board.StartDrawingMode();
  for (const DrawingDocumentElement& saved : document.elements) {
    DrawingElement* element =
        board.CreateDrawingElement(saved.type, true, ChangingProcess::Default);
    if (!element) continue;
    if (auto* curve = dynamic_cast<DrawingElementCurveMultiRendered*>(element)) {
      // The static cast relies on the saved state of a curve being a multi-rendered one, as both
      // capturing and parsing provide it.
      curve->RestoreSections(
          saved.curve_sections,
          static_cast<const MultiRenderedCurveState&>(*saved.state).Section_activity);
    }
    element->ActivateElement(saved.state->position);
  }
  // The start hooks run once all elements are listed and before the saved states are applied in
  // the second pass.
  board.StartPendingElements();
  std::size_t index = 0;
  for (const std::unique_ptr<DrawingElement>& element : board.Drawing_elements()) {
    // Pairs elements and saved entries by position. This needs the board to list exactly one
    // element per entry in the same order, so a start hook must not list additional ones.
    const DrawingDocumentElement& saved = document.elements[index++];
    element->InitializeElement(*saved.state, ChangingProcess::Default);
    element->UpdateElement();
  }
}

}  // namespace orvant::velmora::modules::drawing
