#pragma once

// Study sequence files for the study tests and benchmark, in the layout of
// docs/study-format.md: root "Study Base" with extras.velmora_study, the skater
// under "Study Skater", the clip "Study", PNG pictures in buffer views.
//
// The skater is either a tiny skeleton (one joint "Hips" moving along glTF +X
// by one metre a second: its position tells the sequence's time) or a studio
// skater (its jump bundle rearranged under "Study Skater", the clip renamed).

#include <tiny_gltf.h>

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/image_codec.h"
#include "tools/studio/avatar.h"
#include "tools/studio/element.h"
#include "tools/studio/jump_bundle.h"
#include "tools/studio/jump_synthesis.h"

namespace orvant::velmora::study_test {

using tinygltf::Value;

inline Value Num(double v) { return Value(v); }
inline Value Str(std::string v) { return Value(std::move(v)); }
inline Value Vec(double x, double y, double z) {
  return Value(Value::Array{Value(x), Value(y), Value(z)});
}
inline Value Obj(std::map<std::string, Value> members) { return Value(std::move(members)); }
inline Value Arr(std::vector<Value> items) { return Value(std::move(items)); }

inline Value Texts(const std::string& english) {
  return Obj({{"en", Str(english)},
              {"de", Str("DE " + english)},
              {"es", Str("ES " + english)},
              {"fr", Str("FR " + english)},
              {"ru", Str("RU " + english)}});
}

inline Value CameraKey(double time, Value position, Value target, double fov) {
  return Obj({{"time", Num(time)},
              {"position", std::move(position)},
              {"target", std::move(target)},
              {"field_of_view", Num(fov)}});
}

inline Value Panel(double start, double end, const std::string& title, const std::string& text,
                   int picture) {
  return Obj({{"start", Num(start)},
              {"end", Num(end)},
              {"title", Texts(title)},
              {"text", Texts(text)},
              {"picture", Num(picture)}});
}

// A valid sequence of `duration` seconds for the Dummy's Lutz: two camera keys,
// two panels (the second to the end), one picture.
inline std::map<std::string, Value> StudyExtras(double duration = 4.0) {
  return {
      {"format", Num(1)},
      {"element", Obj({{"avatar", Str("Dummy")},
                       {"action", Str("Lutz")},
                       {"feature", Str("Jump_1_Turn")},
                       {"option", Str("Study")}})},
      {"duration", Num(duration)},
      {"play_on_enable", Value(false)},
      {"camera", Arr({CameraKey(0.0, Vec(0.0, 1.6, -6.0), Vec(0.0, 0.9, 0.0), 30.0),
                      CameraKey(duration, Vec(6.0, 1.6, 0.0), Vec(0.0, 0.9, 0.0), 40.0)})},
      {"panels",
       Arr({Panel(0.0, duration / 2.0, "Approach", "Backward on the left outside edge.", 0),
            Panel(duration / 2.0, duration, "Landing", "On the right back outside edge.", -1)})}};
}

// A 64 × 64 RGB picture (as the studio writes them): a light field with a dark
// diagonal band.
inline std::vector<std::uint8_t> TestPicture() {
  ::velmora::engine::platform::Image image;
  image.width = 64;
  image.height = 64;
  image.channels = 3;
  image.pixels.resize(64 * 64 * 3);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const bool band = std::abs(x - y) < 8;
      std::uint8_t* p = &image.pixels[std::size_t(3 * (y * 64 + x))];
      p[0] = band ? 30 : 240;
      p[1] = band ? 90 : 240;
      p[2] = band ? 200 : 230;
    }
  }
  return ::velmora::engine::platform::EncodePng(image).bytes;
}

inline void AddPicture(tinygltf::Model& model, const std::vector<std::uint8_t>& png) {
  if (model.buffers.empty()) model.buffers.emplace_back();
  std::vector<unsigned char>& buffer = model.buffers[0].data;
  while (buffer.size() % 4 != 0) buffer.push_back(0);
  tinygltf::BufferView view;
  view.buffer = 0;
  view.byteOffset = buffer.size();
  view.byteLength = png.size();
  buffer.insert(buffer.end(), png.begin(), png.end());
  model.bufferViews.push_back(view);
  tinygltf::Image image;
  image.name = "Picture";
  image.mimeType = "image/png";
  image.bufferView = static_cast<int>(model.bufferViews.size()) - 1;
  model.images.push_back(image);
}

inline std::vector<std::uint8_t> Write(const tinygltf::Model& model) {
  tinygltf::TinyGLTF writer;
  std::ostringstream out;
  writer.WriteGltfSceneToStream(&model, out, false, true);
  const std::string s = out.str();
  return std::vector<std::uint8_t>(s.begin(), s.end());
}

// The tiny skater: "Study Base" > "Study Skater" > "Hips", the clip "Study" of
// `clip_length` seconds moving Hips from x = 0 to x = clip_length.
inline std::vector<std::uint8_t> TinyStudyGlb(std::map<std::string, Value> study,
                                              double clip_length = 4.0) {
  tinygltf::Model model;
  model.asset.version = "2.0";
  model.buffers.emplace_back();
  auto add_node = [&](const std::string& name, int parent) {
    tinygltf::Node node;
    node.name = name;
    model.nodes.push_back(node);
    const int index = static_cast<int>(model.nodes.size()) - 1;
    if (parent >= 0) model.nodes[std::size_t(parent)].children.push_back(index);
    return index;
  };
  const int root = add_node("Study Base", -1);
  const int skater = add_node("Study Skater", root);
  const int hips = add_node("Hips", skater);
  model.nodes[std::size_t(root)].extras = Obj({{"velmora_study", Value(std::move(study))}});

  auto floats = [&](const std::vector<float>& values, int type) {
    std::vector<unsigned char>& buffer = model.buffers[0].data;
    while (buffer.size() % 4 != 0) buffer.push_back(0);
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = buffer.size();
    view.byteLength = values.size() * 4;
    const auto* p = reinterpret_cast<const unsigned char*>(values.data());
    buffer.insert(buffer.end(), p, p + values.size() * 4);
    model.bufferViews.push_back(view);
    tinygltf::Accessor accessor;
    accessor.bufferView = static_cast<int>(model.bufferViews.size()) - 1;
    accessor.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
    accessor.type = type;
    accessor.count = values.size() / (type == TINYGLTF_TYPE_SCALAR ? 1 : 3);
    if (type == TINYGLTF_TYPE_SCALAR) {
      accessor.minValues = {values.front()};
      accessor.maxValues = {values.back()};
    }
    model.accessors.push_back(accessor);
    return static_cast<int>(model.accessors.size()) - 1;
  };
  const float length = static_cast<float>(clip_length);
  const int times = floats({0.0f, length}, TINYGLTF_TYPE_SCALAR);
  const int moves = floats({0.0f, 0.0f, 0.0f, length, 0.0f, 0.0f}, TINYGLTF_TYPE_VEC3);
  tinygltf::Animation animation;
  animation.name = "Study";
  tinygltf::AnimationSampler sampler;
  sampler.input = times;
  sampler.output = moves;
  sampler.interpolation = "LINEAR";
  animation.samplers.push_back(sampler);
  tinygltf::AnimationChannel channel;
  channel.sampler = 0;
  channel.target_node = hips;
  channel.target_path = "translation";
  animation.channels.push_back(channel);
  model.animations.push_back(animation);

  AddPicture(model, TestPicture());
  tinygltf::Scene scene;
  scene.name = "Study Dummy-Lutz-1-Study";
  scene.nodes = {root};
  model.scenes.push_back(scene);
  model.defaultScene = 0;
  return Write(model);
}

// The studio's Dummy 1-turn jump as a study sequence: its skater under "Study
// Skater" without the skater configuration, its clip named "Study".
inline std::vector<std::uint8_t> StudioStudyGlb(std::map<std::string, Value> study,
                                                const char* key = "Dummy-Lutz-1") {
  namespace studio = ::velmora::studio;
  const auto element = studio::ParseElementKey(key);
  const studio::Avatar avatar = studio::BuildAvatar(element->avatar);
  const std::vector<std::uint8_t> jump =
      studio::WriteJumpGlb(avatar, studio::SynthesizeJump(avatar, *element));
  tinygltf::Model model;
  tinygltf::TinyGLTF reader;
  std::string error;
  std::string warning;
  reader.LoadBinaryFromMemory(&model, &error, &warning, jump.data(),
                              static_cast<unsigned int>(jump.size()));
  const int old_root = model.scenes[0].nodes[0];
  model.nodes[std::size_t(old_root)].name = "Study Skater";
  model.nodes[std::size_t(old_root)].extras = Value();
  tinygltf::Node base;
  base.name = "Study Base";
  base.children = {old_root};
  base.extras = Obj({{"velmora_study", Value(std::move(study))}});
  model.nodes.push_back(base);
  const int root = static_cast<int>(model.nodes.size()) - 1;
  model.scenes.resize(1);
  model.scenes[0].nodes = {root};
  model.scenes[0].extras = Value();
  model.animations.resize(1);
  model.animations[0].name = "Study";
  AddPicture(model, TestPicture());
  return Write(model);
}

}  // namespace orvant::velmora::study_test
