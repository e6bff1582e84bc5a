/*
 * Wraps a skater's binary glTF in a study: it takes the file apart, edits its JSON, appends
 * pictures to its binary chunk and puts the two together again. The skater's root becomes the
 * child of a new root that carries the camera, panels and element as extras. Existing nodes and
 * binary data keep their indices and offsets because additions go at the end. Sizes are written
 * last, once both chunks are complete and padded. A failed check or picture encoding gives an
 * empty vector.
 */
#include "tools/studio/study_bundle.h"

#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

#include "engine/core/check.h"
#include "engine/platform/image_codec.h"
#include "tools/studio/jump_bundle.h"
#include "tools/studio/skater_configuration.h"

namespace velmora::studio {

namespace {

using nlohmann::json;

constexpr uint32_t kGlbMagic = 0x46546C67u;   // "glTF"
constexpr uint32_t kJsonChunk = 0x4E4F534Au;  // "JSON"
constexpr uint32_t kBinChunk = 0x004E4942u;   // "BIN\0"

// A number as the file shows it: four decimals are a tenth of a millimetre, a
// tenth of a millisecond.
double Rounded(float value) { return std::round(static_cast<double>(value) * 1e4) / 1e4; }

// Model space to glTF space: a mirror in x.
json OutPoint(Vec3 v) { return {Rounded(-v.x), Rounded(v.y), Rounded(v.z)}; }

// Text and language are paired by index, so both must keep the same order.
json Texts(const StudyText& text) {
  json out = json::object();
  for (size_t k = 0; k < kStudyLanguages.size(); ++k) out[kStudyLanguages[k]] = text[k];
  return out;
}

const char* FeatureMemberName(FigureSkatingFeature feature) {
  switch (feature) {
    case FigureSkatingFeature::None:
      return "None";
    case FigureSkatingFeature::Jump_1_Turn:
      return "Jump_1_Turn";
    case FigureSkatingFeature::Jump_2_Turns:
      return "Jump_2_Turns";
    case FigureSkatingFeature::Jump_3_Turns:
      return "Jump_3_Turns";
    case FigureSkatingFeature::Jump_4_Turns:
      return "Jump_4_Turns";
    case FigureSkatingFeature::Waltz_jump:
      return "Waltz_jump";
    case FigureSkatingFeature::Standard:
      return "Standard";
  }
  // Reached only by a value outside the enumerators, which is then written as None.
  return "None";
}

const char* OptionMemberName(FigureSkatingOption option) {
  switch (option) {
    case FigureSkatingOption::None:
      return "None";
    case FigureSkatingOption::Study:
      return "Study";
    case FigureSkatingOption::Muscles:
      return "Muscles";
  }
  return "None";
}

// Camera positions and targets both go through OutPoint, so they are mirrored together and the
// view direction stays consistent with the nodes.
json StudyExtras(const StudySequence& sequence) {
  json camera = json::array();
  for (const StudyCameraKey& key : sequence.camera) {
    camera.push_back({{"time", Rounded(key.time)},
                      {"position", OutPoint(key.position)},
                      {"target", OutPoint(key.target)},
                      {"field_of_view", Rounded(key.field_of_view)}});
  }
  json panels = json::array();
  for (const StudyPanel& panel : sequence.panels) {
    panels.push_back({{"start", Rounded(panel.start)},
                      {"end", Rounded(panel.end)},
                      {"title", Texts(panel.title)},
                      {"text", Texts(panel.text)},
                      {"picture", panel.picture}});
  }
  const ElementId& element = sequence.element;
  return {{"format", kStudyFormat},
          {"element",
           {{"avatar", std::string(AvatarName(element.avatar))},
            {"action", std::string(ActionName(element.action))},
            {"feature", FeatureMemberName(element.feature)},
            {"option", OptionMemberName(element.option)}}},
          {"duration", Rounded(sequence.Duration())},
          {"play_on_enable", sequence.play_on_enable},
          {"camera", camera},
          {"panels", panels}};
}

// Copying bytes allows any alignment; the caller must make sure that four bytes are there.
uint32_t ReadU32(const std::vector<uint8_t>& bytes, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

// Lowest byte first on any machine, as the container requires.
void AppendU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

}  // namespace

std::vector<uint8_t> WriteStudyGlb(const Avatar& avatar, const StudySequence& sequence) {
  VELMORA_CHECK_OR_RETURN(!sequence.clip.frames.empty() && !sequence.camera.empty(), {});
  // The skater is written by the skater bundles' own writer, so that it is exactly
  // theirs; the idle avatar's form has the hierarchy and the animation and records
  // no trail. The study then takes its root's place.
  const std::vector<uint8_t> skater = WriteIdleGlb(avatar, sequence.clip);
  // 28 bytes are the 12-byte file header and two 8-byte chunk headers, the least a file with both
  // chunks can have.
  VELMORA_CHECK_OR_RETURN(skater.size() >= 28 && ReadU32(skater, 0) == kGlbMagic, {});
  // The first chunk's length is at 12 and its type at 16, so its text starts at 20. With 100 bytes
  // of JSON, the binary chunk's header is at 120 and its data at 128.
  const uint32_t json_length = ReadU32(skater, 12);
  json doc = json::parse(skater.begin() + 20, skater.begin() + 20 + json_length);
  const size_t bin_at = 20 + json_length;
  VELMORA_CHECK_OR_RETURN(ReadU32(skater, bin_at + 4) == kBinChunk, {});
  std::vector<uint8_t> bin(skater.begin() + static_cast<long>(bin_at) + 8, skater.end());

  const size_t skater_root = doc["scenes"][0]["nodes"][0].get<size_t>();
  // This reference points into the nodes array, and the push_back below may move that array. Every
  // edit through it must come before then.
  json& skater_node = doc["nodes"][skater_root];
  VELMORA_CHECK_OR_RETURN(skater_node["name"] == kModelBaseNode, {});
  skater_node["name"] = kStudySkaterNode;
  // The study's extras go on the new root instead.
  skater_node.erase("extras");
  // The size before the append is the new node's index.
  const size_t study_root = doc["nodes"].size();
  doc["nodes"].push_back({{"name", kStudyBaseNode},
                          {"children", json::array({skater_root})},
                          {"extras", {{"velmora_study", StudyExtras(sequence)}}}});
  // The scene lists only the study's root; the skater is reached as its child.
  doc["scenes"][0] = {{"name", std::string("Study ") + StudyKey(sequence.element)},
                      {"nodes", json::array({study_root})}};
  doc["animations"][0]["name"] = kStudyAnimation;

  // The pictures, PNG in buffer views of their own.
  for (const StudyPicture& picture : sequence.pictures) {
    const engine::platform::BytesResult png = engine::platform::EncodePng(picture.image);
    // One picture that can't be encoded abandons the whole bundle.
    if (!png) return {};
    while (bin.size() % 4 != 0) bin.push_back(0);
    // The offset is read after padding and before the bytes are added, so it marks the picture's
    // aligned start.
    doc["bufferViews"].push_back(
        {{"buffer", 0}, {"byteOffset", bin.size()}, {"byteLength", png.bytes.size()}});
    bin.insert(bin.end(), png.bytes.begin(), png.bytes.end());
    // The view just added is the last one, hence size minus one.
    doc["images"].push_back({{"name", picture.name},
                             {"mimeType", "image/png"},
                             {"bufferView", doc["bufferViews"].size() - 1}});
  }
  while (bin.size() % 4 != 0) bin.push_back(0);
  // Must follow the last padding and precede the dump, or the JSON would state a stale length.
  doc["buffers"][0]["byteLength"] = bin.size();

  // Padding is spaces, which JSON ignores, whereas the binary chunk is padded with zeros. Both
  // chunks must end on a multiple of four.
  std::string text = doc.dump();
  while (text.size() % 4 != 0) text.push_back(' ');
  std::vector<uint8_t> out;
  out.reserve(28 + text.size() + bin.size());
  AppendU32(out, kGlbMagic);
  // The container's version, which is 2 for glTF 2.0.
  AppendU32(out, 2);
  // The total counts all headers: 100 bytes of text and 40 of binary give 12 + 8 + 100 + 8 + 40 =
  // 168.
  AppendU32(out, static_cast<uint32_t>(12 + 8 + text.size() + 8 + bin.size()));
  AppendU32(out, static_cast<uint32_t>(text.size()));
  AppendU32(out, kJsonChunk);
  out.insert(out.end(), text.begin(), text.end());
  AppendU32(out, static_cast<uint32_t>(bin.size()));
  AppendU32(out, kBinChunk);
  out.insert(out.end(), bin.begin(), bin.end());
  return out;
}

}  // namespace velmora::studio
