#pragma once

// The saved drawing: what is on the plane when the user saves, kept beside the
// gallery picture so that the same skater element at the same time can be
// opened again and edited further. A small versioned text document (its format:
// docs/drawing-format.md) of the visible elements and their states, keyed by
// the skater element and the time in its animation. Reading refuses a damaged
// document and one of a newer version with a message, and leaves the file as
// it is.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "drawing/drawing_element_curve.h"
#include "drawing/drawing_tuning.h"
#include "drawing/element_states.h"
#include "engine/platform/atomic_file.h"

namespace orvant::velmora::modules::drawing {

class DrawingBoard;

inline constexpr int kDrawingDocumentVersion = 1;

struct DrawingDocumentElement {
  DrawingElementType type = DrawingElementType::None;
  std::unique_ptr<ChangingState> state;
  std::vector<CurveSection> curve_sections;  // curves only
};

struct DrawingDocument {
  int version = kDrawingDocumentVersion;
  std::string element_key;                       // the skater element the picture shows
  float time_seconds = 0.0f;                     // where its animation stood
  std::vector<DrawingDocumentElement> elements;  // in drawing order
};

struct DrawingDocumentReadResult {
  bool ok = false;
  std::string error;  // a fixed text and the reason, when not ok
  DrawingDocument document;
};

// The elements on the board that are present (deleted ones and the eraser are
// left out: the reopened drawing's history starts from what was seen).
DrawingDocument CaptureDrawing(const DrawingBoard& board, std::string element_key,
                               float time_seconds);
std::string SerializeDrawingDocument(const DrawingDocument& document);
DrawingDocumentReadResult ParseDrawingDocument(std::string_view text);

// "<key with every character outside letters, digits, '-' and '_' as '_'>@<milliseconds>.vdrawing".
std::string DrawingDocumentFileName(std::string_view element_key, float time_seconds);
::velmora::engine::platform::FileWriteResult WriteDrawingDocument(const std::filesystem::path& path,
                                                                  const DrawingDocument& document);
DrawingDocumentReadResult ReadDrawingDocument(const std::filesystem::path& path);

// Starts a new drawing mode on the board holding the document's elements, at
// rest and deselected, with an empty undo history.
void OpenDrawingDocument(const DrawingDocument& document, DrawingBoard& board);

}  // namespace orvant::velmora::modules::drawing
