/*
 * Saves drawings as documents, reads them back and compares what is visible on the board. The
 * fixture draws one element of each kind into a board; the tests capture that board, write or
 * serialize the document, and open it on a second board or damage its text first. Reading reports
 * failure through its result and a warning in the log, and a refused file must stay as it was.
 */
#include "drawing/drawing_document.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "drawing/drawing_element_text.h"
#include "drawing_test_support.h"
#include "engine/core/diagnostics.h"

namespace orvant::velmora::modules::drawing {
namespace {

namespace fs = std::filesystem;

class DrawingDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("velmora_drawing_document_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // One element of each kind, a part of the curve erased, a text typed, and a
  // rectangle drawn and deleted.
  void DrawOneOfEach(DrawingBoard& board) {
    // The board outlives this process, so the drawn elements remain after the helper returns.
    DrawingProcess process(board);
    const auto draw = [&](DrawingElementType type, Vec2 from, std::initializer_list<Vec2> drag) {
      process.ChooseTool(type);
      Gesture(process, from, drag);
    };
    draw(DrawingElementType::Line, Pixel(-0.6f, 0.4f), {Pixel(-0.4f, 0.3f)});
    draw(DrawingElementType::Arrow, Pixel(-0.6f, 0.2f), {Pixel(-0.4f, 0.25f)});
    draw(DrawingElementType::Angle, Pixel(-0.2f, 0.2f), {Pixel(-0.1f, 0.4f)});
    draw(DrawingElementType::Angle_measured, Pixel(0.1f, 0.2f), {Pixel(0.05f, 0.35f)});
    draw(DrawingElementType::Ellipse, Pixel(0.4f, 0.3f), {Pixel(0.5f, 0.2f), Pixel(0.55f, 0.3f)});
    draw(DrawingElementType::Curve, Pixel(-0.6f, -0.1f),
         {Pixel(-0.55f, -0.1f), Pixel(-0.5f, -0.12f), Pixel(-0.45f, -0.1f), Pixel(-0.4f, -0.15f)});
    // The stroke runs straight down at x = -0.5 from y = 0 to -0.2 and so crosses the curve at its
    // point (-0.5, -0.12).
    draw(DrawingElementType::Eraser, Pixel(-0.5f, 0.0f), {Pixel(-0.5f, -0.2f)});
    draw(DrawingElementType::Text, Pixel(0.0f, -0.1f), {Pixel(0.2f, -0.25f)});
    auto& text = dynamic_cast<DrawingElementText&>(*board.Drawing_elements().back());
    // Quotes and a line break would upset a text format that did not escape them.
    text.OnValueChanged("Knee \"90\"\nfree leg");
    text.OnEndEdit("Knee \"90\"\nfree leg");
    draw(DrawingElementType::Rectangle, Pixel(0.3f, -0.1f), {Pixel(0.5f, -0.3f)});
    // Relies on the rectangle still being selected after it was drawn. It stays on the board as a
    // deleted element, which a capture has to skip.
    process.DeleteSelection();
    board.DeselectAllDrawingElements();
  }

  fs::path folder_;
};

// Reads in binary mode, so that the comparison covers each byte without line end conversion.
std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(DrawingDocumentTest, ReopensTheSameDrawingEditableWithAFreshHistory) {
  BoardFixture drawn;
  DrawOneOfEach(drawn.board);
  const VisibleState seen = Visible(drawn.board);
  const DrawingDocument document = CaptureDrawing(drawn.board, "Axel 2 Turns / Dummy", 0.4375f);
  // Line, arrow, two kinds of angle, ellipse, curve and text make 7.
  EXPECT_EQ(document.elements.size(), 7u);  // the deleted rectangle and the eraser left out

  const fs::path path = folder_ / DrawingDocumentFileName(document.element_key, 0.4375f);
  // The time goes into the name in rounded milliseconds: 0.4375 s is 437.5, written as 438. Spaces
  // and the slash each become an underscore, hence three in a row before "Dummy".
  EXPECT_EQ(path.filename(), "Axel_2_Turns___Dummy@438.vdrawing");
  ASSERT_TRUE(WriteDrawingDocument(path, document));

  const DrawingDocumentReadResult read = ReadDrawingDocument(path);
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(read.document.element_key, "Axel 2 Turns / Dummy");
  // The document keeps the exact time, although its file name holds only the rounded one.
  EXPECT_FLOAT_EQ(read.document.time_seconds, 0.4375f);

  BoardFixture reopened;
  OpenDrawingDocument(read.document, reopened.board);
  EXPECT_TRUE(SameVisibleState(Visible(reopened.board), seen));
  EXPECT_TRUE(reopened.board.Command_queue()->Commands().empty());

  // Editing goes on, and undo stops at the reopened drawing.
  DrawingProcess process(reopened.board);
  const VisibleState opened = Visible(reopened.board);
  process.ChooseTool(DrawingElementType::Line);
  Gesture(process, Pixel(0.3f, -0.4f), {Pixel(0.5f, -0.4f)});
  // The text was drawn last of the seven, so it has index 6; the new line follows it.
  auto& text = dynamic_cast<DrawingElementText&>(*reopened.board.Drawing_elements()[6]);
  EXPECT_EQ(text.Text_state().Text_value, "Knee \"90\"\nfree leg");
  // The history was empty on opening, so undo can take back only the line drawn since, not the
  // loaded elements.
  process.Undo();
  process.Undo();
  EXPECT_TRUE(SameVisibleState(Visible(reopened.board), opened));
}

TEST_F(DrawingDocumentTest, RefusesDamagedAndNewerDocumentsAndLeavesThemInPlace) {
  BoardFixture drawn;
  DrawOneOfEach(drawn.board);
  const std::string good = SerializeDrawingDocument(CaptureDrawing(drawn.board, "Lutz", 1.0f));
  ASSERT_TRUE(ParseDrawingDocument(good).ok);

  std::string flipped = good;
  // Changes the lowest bit of one character shortly after the word "position". The length and the
  // header stay the same, so the checksum is what gives the damage away.
  flipped[flipped.find("position") + 10] ^= 1;
  std::string newer = good;
  // Replaces the first line up to its line break. The checksum no longer fits either, yet the
  // newer version must be reported, so the version has to be judged before the checksum.
  newer.replace(0, newer.find('\n'), "velmora-drawing 2");
  const struct {
    const char* name;
    std::string text;
    const char* message;
  } cases[] = {
      {"truncated", good.substr(0, good.size() / 2), "damaged"},
      {"flipped", flipped, "damaged: checksum does not match"},
      {"empty", "", "damaged: not a drawing document"},
      {"other", "PNG\n", "damaged: not a drawing document"},
      {"newer", newer, "newer version (2)"},
  };
  for (const auto& c : cases) {
    const fs::path path = folder_ / (std::string(c.name) + ".vdrawing");
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is read.
    std::ofstream(path, std::ios::binary) << c.text;
    ::velmora::engine::CaptureSink log;
    const DrawingDocumentReadResult read = ReadDrawingDocument(path);
    EXPECT_FALSE(read.ok) << c.name;
    EXPECT_NE(read.error.find(c.message), std::string::npos) << c.name << ": " << read.error;
    EXPECT_TRUE(log.Contains(::velmora::engine::Severity::Warning, c.message)) << c.name;
    // Refusing a document must not rewrite, move or delete it, since a newer program may still be
    // able to open it.
    EXPECT_EQ(Bytes(path), c.text) << c.name << " was changed";
  }
  EXPECT_FALSE(ReadDrawingDocument(folder_ / "missing.vdrawing").ok);
}

TEST_F(DrawingDocumentTest, AFailedWriteKeepsTheOldDocument) {
  BoardFixture drawn;
  DrawOneOfEach(drawn.board);
  const fs::path path = folder_ / "kept.vdrawing";
  ASSERT_TRUE(WriteDrawingDocument(path, CaptureDrawing(drawn.board, "Flip", 0.5f)));
  const std::string before = Bytes(path);
  ::velmora::engine::CaptureSink log;
  // The parent folder does not exist, which makes the write fail; the document saved earlier lies
  // elsewhere and must keep its bytes.
  EXPECT_FALSE(WriteDrawingDocument(folder_ / "no such folder" / "x.vdrawing",
                                    CaptureDrawing(drawn.board, "Flip", 0.6f)));
  EXPECT_TRUE(log.Contains(::velmora::engine::Severity::Error, "drawing document not written"));
  EXPECT_EQ(Bytes(path), before);
}

}  // namespace
}  // namespace orvant::velmora::modules::drawing
