/*
 * Turns a binary glTF file into a BundleFile with one template a scene. LoadFile reads the bytes
 * and passes them to LoadBytes, which runs Build: the container is checked, tinygltf parses it
 * without file access, parents are recorded, and a TemplateBuilder makes each scene. The builder
 * places nodes and converts their meshes first, because skins and animations refer to nodes by
 * template index. Accessor data goes through Reader, which checks ranges before handing out a
 * view. A failure unwinds as LoadError to LoadBytes, which returns its text.
 */
#include "engine/bundle/bundle_loader.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <glm/gtx/matrix_decompose.hpp>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <system_error>

#include "engine/core/math.h"

namespace velmora::engine::bundle {
namespace {

// Thrown inside this file only, to unwind a load with its fixed text; LoadBytes
// turns it into a result value.
struct LoadError {
  // Points at a string literal passed to Fail, so the text outlives the unwinding and nothing has
  // to free it.
  const char* text;
};

// Being noreturn, it lets callers use a checked value straight after the test without an else
// branch.
[[noreturn]] void Fail(const char* text) { throw LoadError{text}; }

constexpr std::uint32_t kGlbMagic = 0x46546C67u;  // "glTF"
constexpr std::uint32_t kJsonChunk = 0x4E4F534Au;
constexpr std::uint32_t kBinChunk = 0x004E4942u;
// JSON nesting deeper than this is refused before parsing: the parser recurses.
constexpr int kMaxJsonDepth = 64;

// Copies through memcpy because p can have any alignment. The caller must have made sure that four
// bytes are there.
std::uint32_t ReadU32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;  // glTF binaries are little-endian, like every target we build for
}

// Checks the container framing; returns the length tinygltf may read.
std::uint32_t CheckContainer(std::span<const std::uint8_t> bytes) {
  // The size test comes first, since reading the magic needs four bytes. The later header fields
  // are read only after their own size tests.
  if (bytes.size() < 4 || ReadU32(bytes.data()) != kGlbMagic) Fail("not a glTF binary file");
  if (bytes.size() < 12) Fail("truncated file");
  if (ReadU32(bytes.data() + 4) != 2) Fail("unsupported glTF version");
  const std::uint32_t length = ReadU32(bytes.data() + 8);
  // The smallest acceptable file is the 12-byte header plus the 8-byte head of the JSON chunk, 20
  // bytes. A declared length below the real size is accepted, and the bytes after it are ignored.
  if (length > bytes.size() || length < 20) Fail("truncated file");
  const std::uint32_t json_length = ReadU32(bytes.data() + 12);
  if (ReadU32(bytes.data() + 16) != kJsonChunk) Fail("not a glTF binary file");
  // The sum is done in 64 bits: a json_length near the 32-bit maximum would wrap to a small number
  // and pass.
  if (std::uint64_t{json_length} + 20 > length) Fail("truncated file");
  std::uint64_t at = 20 + std::uint64_t{json_length};
  // A binary chunk is optional. With length 100 and 80 bytes of JSON, at is 100 and the file ends
  // there; with 76 bytes, at is 96, and the 4 bytes left are too few for a chunk head, so the file
  // is refused.
  if (at + 8 <= length) {
    const std::uint32_t bin_length = ReadU32(bytes.data() + at);
    if (ReadU32(bytes.data() + at + 4) != kBinChunk) Fail("malformed glTF");
    if (at + 8 + bin_length > length) Fail("truncated file");
  } else if (at != length) {
    Fail("truncated file");
  }
  // Nesting depth, skipping strings.
  int depth = 0;
  // Brackets inside strings must not count as nesting, and an escaped quote must not end a string:
  // in "a\"{" the backslash makes the scan pass over the inner quote, so the brace is still text.
  bool in_string = false;
  bool escaped = false;
  for (std::uint32_t i = 20; i < 20 + json_length; ++i) {
    const char c = static_cast<char>(bytes[i]);
    if (in_string) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '{' || c == '[') {
      if (++depth > kMaxJsonDepth) Fail("malformed glTF");
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  // Build passes this declared length to the parser rather than the size of the span.
  return length;
}

// An empty URI means the data sits in the file's own binary chunk or in a buffer view; a data URI
// carries it inline.
bool IsEmbedded(const std::string& uri) { return uri.empty() || uri.rfind("data:", 0) == 0; }

// File-system callbacks that refuse everything: a bundle never names a file.
struct FsRefusal {
  // Set when the parser asks for a file. Build looks at it before the parser's own result, so the
  // caller gets the specific error.
  bool asked = false;
};
// Answering that nothing exists is not enough by itself, because the parser may report that in its
// own words; the flag keeps the cause.
bool RefuseExists(const std::string&, void* user) {
  static_cast<FsRefusal*>(user)->asked = true;
  return false;
}
std::string KeepPath(const std::string& path, void*) { return path; }
bool RefuseRead(std::vector<unsigned char>*, std::string* err, const std::string&, void* user) {
  static_cast<FsRefusal*>(user)->asked = true;
  if (err) *err += "external file refused";
  return false;
}
bool RefuseWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) {
  return false;
}
// Pictures are not decoded: materials use colours, and a hostile picture never
// reaches a decoder.
bool SkipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int,
               const unsigned char*, int, void*) {
  // Reports success so that tinygltf goes on; returning false would make it fail the whole load.
  return true;
}

// Copies a JSON value and its members recursively; the nesting limit in CheckContainer bounds the
// recursion. Integers become doubles, and anything not handled here, such as a null inside an
// array, stays a default-constructed value.
ExtrasValue ConvertValue(const tinygltf::Value& v) {
  if (v.IsBool()) return ExtrasValue::Bool(v.Get<bool>());
  if (v.IsNumber()) return ExtrasValue::Number(v.GetNumberAsDouble());
  if (v.IsString()) return ExtrasValue::String(v.Get<std::string>());
  ExtrasValue out;
  if (v.IsArray()) {
    out.kind = ExtrasKind::Array;
    const auto& array = v.Get<tinygltf::Value::Array>();
    out.array.reserve(array.size());
    for (const auto& e : array) out.array.push_back(ConvertValue(e));
  } else if (v.IsObject()) {
    out.kind = ExtrasKind::Object;
    for (const auto& [key, member] : v.Get<tinygltf::Value::Object>()) {
      out.object.emplace_back(key, ConvertValue(member));
    }
  }
  return out;
}

// Missing extras give a null pointer, so users can test for them without looking at a value's
// kind.
std::shared_ptr<const ExtrasValue> ConvertExtras(const tinygltf::Value& v) {
  if (v.Type() == tinygltf::NULL_TYPE) return nullptr;
  return std::make_shared<const ExtrasValue>(ConvertValue(v));
}

// --- accessors -------------------------------------------------------------------

struct AccessorView {
  // Points into a buffer of the tinygltf model, so a view must not outlive that model.
  const std::uint8_t* data = nullptr;
  std::size_t count = 0;
  // Bytes from one element to the next; larger than the element itself when attributes are
  // interleaved.
  std::size_t stride = 0;
  int component_type = 0;
  int components = 0;
  bool normalized = false;

  // Gives one component as a float, scaled when the accessor is normalised. There is no range
  // check here: element must be below count and component below components, which View has matched
  // to the data.
  float Read(std::size_t element, int component) const {
    const std::uint8_t* p = data + element * stride;
    switch (component_type) {
      case TINYGLTF_COMPONENT_TYPE_FLOAT: {
        float f;
        std::memcpy(&f, p + component * 4, 4);
        return f;
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: {
        const float f = p[component];
        return normalized ? f / 255.0f : f;
      }
      case TINYGLTF_COMPONENT_TYPE_BYTE: {
        const float f = static_cast<std::int8_t>(p[component]);
        // Signed bytes reach -128, and -128 / 127 is about -1.008, so the result is clamped to -1.
        // Shorts below need the same for -32768.
        return normalized ? std::max(f / 127.0f, -1.0f) : f;
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        std::uint16_t u;
        std::memcpy(&u, p + component * 2, 2);
        return normalized ? u / 65535.0f : float(u);
      }
      case TINYGLTF_COMPONENT_TYPE_SHORT: {
        std::int16_t s;
        std::memcpy(&s, p + component * 2, 2);
        return normalized ? std::max(s / 32767.0f, -1.0f) : float(s);
      }
      default:
        return 0.0f;
    }
  }
  // Reads indices without going through float, which cannot hold every integer above 16777216
  // exactly.
  std::uint32_t ReadUint(std::size_t element, int component) const {
    const std::uint8_t* p = data + element * stride;
    switch (component_type) {
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return p[component];
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        std::uint16_t u;
        std::memcpy(&u, p + component * 2, 2);
        return u;
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
        std::uint32_t u;
        std::memcpy(&u, p + component * 4, 4);
        return u;
      }
      default:
        return 0;
    }
  }
  // Components the accessor lacks keep their defaults, so a three-component colour gets alpha 1
  // and a position gets w 1. Only the first four are read; matrices therefore use Read directly.
  Vec4 ReadVec(std::size_t element) const {
    Vec4 v(0.0f, 0.0f, 0.0f, 1.0f);
    for (int c = 0; c < std::min(components, 4); ++c) v[c] = Read(element, c);
    return v;
  }
};

// Bits that callers join with | to tell View which storage types an attribute may have.
enum Allowed : unsigned {
  kFloat = 1u,
  kNormalizedUnsigned = 2u,  // normalised unsigned byte / short
  kNormalizedSigned = 4u,    // normalised byte / short
  kUnsignedInteger = 8u,     // unsigned byte / short / int, not normalised
  kSignedInteger = 16u,      // byte / short, not normalised
};

// Does the range checks for an accessor once, in View, so the loops over its elements can read
// without further tests.
class Reader {
 public:
  explicit Reader(const tinygltf::Model& model) : model_(model) {}

  // A checked view of accessor `index` with one of `component_counts` and a
  // component type among `allowed`.
  AccessorView View(int index, std::initializer_list<int> component_counts,
                    unsigned allowed) const {
    if (index < 0 || static_cast<std::size_t>(index) >= model_.accessors.size()) {
      Fail("accessor out of range");
    }
    const tinygltf::Accessor& a = model_.accessors[static_cast<std::size_t>(index)];
    // Sparse accessors replace single elements through extra index and value arrays, which a plain
    // pointer and stride cannot express.
    if (a.sparse.isSparse) Fail("unsupported sparse accessor");
    AccessorView view;
    view.components = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
    if (std::find(component_counts.begin(), component_counts.end(), view.components) ==
        component_counts.end()) {
      Fail("bad accessor");
    }
    view.component_type = a.componentType;
    view.normalized = a.normalized;
    const bool is_float = a.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT;
    const bool is_unsigned_small = a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ||
                                   a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
    const bool is_signed_small = a.componentType == TINYGLTF_COMPONENT_TYPE_BYTE ||
                                 a.componentType == TINYGLTF_COMPONENT_TYPE_SHORT;
    // Normalised and plain integers are told apart on purpose. Unsigned bytes marked normalised
    // pass as weights, where the caller allows kNormalizedUnsigned, but fail as joint indices,
    // where it allows only kUnsignedInteger. Normalised 32-bit integers match no case.
    const bool ok =
        (is_float && (allowed & kFloat)) ||
        (is_unsigned_small && a.normalized && (allowed & kNormalizedUnsigned)) ||
        (is_signed_small && a.normalized && (allowed & kNormalizedSigned)) ||
        ((is_unsigned_small || a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) &&
         !a.normalized && (allowed & kUnsignedInteger)) ||
        (is_signed_small && !a.normalized && (allowed & kSignedInteger));
    if (!ok) Fail("bad accessor");
    const int component_size =
        tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
    const std::uint64_t element_size =
        std::uint64_t(component_size) * std::uint64_t(view.components);

    if (a.bufferView < 0 || static_cast<std::size_t>(a.bufferView) >= model_.bufferViews.size()) {
      Fail("missing buffer data");
    }
    const tinygltf::BufferView& bv = model_.bufferViews[static_cast<std::size_t>(a.bufferView)];
    if (bv.buffer < 0 || static_cast<std::size_t>(bv.buffer) >= model_.buffers.size()) {
      Fail("missing buffer data");
    }
    const tinygltf::Buffer& buffer = model_.buffers[static_cast<std::size_t>(bv.buffer)];
    const std::uint64_t buffer_size = buffer.data.size();
    // The length is compared with what remains after the offset, not added to it, so that huge
    // values cannot wrap around the test.
    if (std::uint64_t(bv.byteOffset) > buffer_size ||
        std::uint64_t(bv.byteLength) > buffer_size - std::uint64_t(bv.byteOffset)) {
      Fail("accessor out of range");
    }
    // A byteStride of 0 means tightly packed elements: three floats give a stride of 12.
    const std::uint64_t stride = bv.byteStride != 0 ? std::uint64_t(bv.byteStride) : element_size;
    // A stride below the element size would make neighbouring elements overlap. The upper limit
    // also keeps the product computed below within 64 bits.
    if (stride < element_size || stride > 4096) Fail("bad accessor");
    view.count = a.count;
    view.stride = static_cast<std::size_t>(stride);
    const std::uint64_t view_length = bv.byteLength;
    if (a.count > 0) {
      // Each element takes at least one byte, so a count above the view's length cannot fit.
      // Refusing it here keeps the multiplication that follows from overflowing.
      if (std::uint64_t(a.byteOffset) > view_length || std::uint64_t(a.count) > view_length) {
        Fail("accessor out of range");
      }
      // The last element needs only its own size, not a full stride. With offset 4, 3 elements,
      // stride 16 and element size 12, the end is 4 + 2 * 16 + 12 = 48, so a view of 48 bytes is
      // enough.
      const std::uint64_t end =
          std::uint64_t(a.byteOffset) + (std::uint64_t(a.count) - 1) * stride + element_size;
      if (end > view_length) Fail("accessor out of range");
    }
    view.data = buffer.data.data() + bv.byteOffset + a.byteOffset;
    return view;
  }

 private:
  const tinygltf::Model& model_;
};

// False when a component is NaN or infinite; positions, matrices and animation values are refused
// on it.
bool Finite(Vec4 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

// --- templates ---------------------------------------------------------------------

struct Channel {
  // Values stay in glTF's axes here and are converted when BuildAnimations writes the tracks.
  int node = -1;  // template node
  enum class Path { Translation, Rotation, Scale } path = Path::Translation;
  bool step = false;
  // Ascending, with exactly one entry in values for each time once the channel is filled, also for
  // resampled cubic splines.
  std::vector<float> times;
  std::vector<Vec4> values;
};

// Builds a single template from a single scene. Its index maps describe that template's arrays, so
// every scene gets a new builder.
class TemplateBuilder {
 public:
  TemplateBuilder(const tinygltf::Model& model, const std::vector<int>& parents)
      : model_(model), reader_(model), parents_(parents) {}

  // Runs the steps in a fixed order: materials, nodes with their meshes, names, skins, then
  // animations. Each step relies on indices or names that an earlier one has settled.
  std::unique_ptr<Template> Build(std::size_t scene_index) {
    const tinygltf::Scene& scene = model_.scenes[scene_index];
    out_ = std::make_unique<Template>();
    // Every material of the file, in the file's order: a skater configuration names
    // materials by their index in the file, and a reference model's quality
    // standards name materials that no mesh draws with.
    material_map_.clear();
    // The list starts empty and is filled in ascending order, so file index m becomes template
    // index m. Later calls for primitives just find the entry.
    for (int m = 0; m < static_cast<int>(model_.materials.size()); ++m) MaterialIndex(m);
    node_map_.assign(model_.nodes.size(), -1);
    // A scene root must have no parent; otherwise the node would belong in two places of the tree.
    for (int root : scene.nodes) {
      if (root < 0 || static_cast<std::size_t>(root) >= model_.nodes.size() ||
          parents_[static_cast<std::size_t>(root)] != -1) {
        Fail("bad node hierarchy");
      }
    }
    // A single root becomes node 0 itself. With several roots, or none, a made-up node 0 takes
    // them as children, so nodes[0] exists in either case.
    if (scene.nodes.size() == 1) {
      AddNode(scene.nodes[0], -1, 0);
    } else {
      TemplateNode root;
      root.name = !scene.name.empty() ? scene.name : "Scene" + std::to_string(scene_index);
      out_->nodes.push_back(std::move(root));
      for (int node : scene.nodes) AddNode(node, 0, 1);
    }
    // Must come before the template name is copied from node 0, which may have been empty until
    // now, and before BuildAnimations copies node names into the skeleton.
    MakeNamesUnique();
    ResolveSkins();
    out_->name = out_->nodes[0].name;
    out_->extras = ConvertExtras(scene.extras);
    BuildAnimations();
    // out_ is a member, so a plain return would try to copy the unique_ptr; the move has to be
    // spelled out.
    return std::move(out_);
  }

 private:
  // Hierarchies deeper than this are refused: building recurses per level.
  static constexpr int kMaxDepth = 256;

  // Adds a node and then its children, depth first, so a parent's index is lower than those of its
  // descendants. BuildAnimations relies on that order.
  void AddNode(int gltf_index, int parent, int depth) {
    const tinygltf::Node& node = model_.nodes[static_cast<std::size_t>(gltf_index)];
    // A node already mapped has been reached twice, for example because the scene lists it as a
    // root two times.
    if (node_map_[static_cast<std::size_t>(gltf_index)] != -1 || depth > kMaxDepth) {
      Fail("bad node hierarchy");
    }
    // A template can hold each glTF node once plus the made-up root, hence the + 1.
    if (out_->nodes.size() >= model_.nodes.size() + 1) Fail("bad node hierarchy");
    const int index = static_cast<int>(out_->nodes.size());
    node_map_[static_cast<std::size_t>(gltf_index)] = index;
    TemplateNode t;
    t.name = node.name;
    t.parent = parent;
    ReadTransform(node, t);
    t.extras = ConvertExtras(node.extras);
    if (t.extras) t.collider = ReadCollider(*t.extras);
    // The vector may reallocate as children are added, so from here on the node is reached by
    // index and no reference to it is kept.
    out_->nodes.push_back(std::move(t));
    if (parent >= 0) out_->nodes[static_cast<std::size_t>(parent)].children.push_back(index);
    if (node.mesh >= 0) {
      if (static_cast<std::size_t>(node.mesh) >= model_.meshes.size()) Fail("bad node hierarchy");
      out_->nodes[static_cast<std::size_t>(index)].mesh = MeshIndex(node.mesh);
    }
    for (int child : node.children) {
      if (child < 0 || static_cast<std::size_t>(child) >= model_.nodes.size())
        Fail("bad node hierarchy");
      AddNode(child, index, depth + 1);
    }
    // Joints may lie in branches not yet visited, so the skin is only noted. Nodes without one are
    // noted with -1 and skipped in ResolveSkins.
    skinned_.push_back({index, node.skin});
  }

  // Fills position, rotation and scale in engine axes. A 16-number matrix takes precedence, and
  // the separate properties are then not read; without one, each missing property keeps the
  // default of TemplateNode.
  static void ReadTransform(const tinygltf::Node& node, TemplateNode& t) {
    if (node.matrix.size() == 16) {
      Mat4 m;
      // glTF stores matrices column by column, as glm does: element 12 is column 3, row 0, the x
      // of the translation.
      for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
          m[c][r] = static_cast<float>(node.matrix[std::size_t(c * 4 + r)]);
      for (int c = 0; c < 4; ++c)
        if (!Finite(m[c])) Fail("bad transform");
      // Node matrices are affine: anything else in the last row is not a pose.
      if (m[0][3] != 0.0f || m[1][3] != 0.0f || m[2][3] != 0.0f || m[3][3] != 1.0f)
        Fail("bad transform");
      // Converted before it is taken apart, so the resulting position and rotation need no
      // conversion of their own.
      m = gltf::FromGltfMatrix(m);
      Vec3 skew;
      Vec4 perspective;
      Quat rotation;
      if (!glm::decompose(m, t.scale, rotation, t.position, skew, perspective))
        Fail("bad transform");
      const float length = glm::length(rotation);
      if (!std::isfinite(length) || length < 1e-6f || !Finite(Vec4(t.position, 0.0f)) ||
          !Finite(Vec4(t.scale, 0.0f))) {
        Fail("bad transform");  // a matrix without an inverse (zero scale) has no rotation
      }
      t.rotation = rotation / length;
      return;
    }
    // Empty is the normal case of no matrix; what remains here is a wrong number of elements.
    if (!node.matrix.empty()) Fail("bad transform");
    if (node.translation.size() == 3) {
      t.position = gltf::FromGltfPosition(
          Vec3(float(node.translation[0]), float(node.translation[1]), float(node.translation[2])));
    } else if (!node.translation.empty()) {
      Fail("bad transform");
    }
    if (node.rotation.size() == 4) {
      // glTF orders a quaternion x, y, z, w, while the constructor takes w first.
      Quat q(float(node.rotation[3]), float(node.rotation[0]), float(node.rotation[1]),
             float(node.rotation[2]));
      const float length = glm::length(q);
      // The length is a divisor below, so a quaternion near zero, which stands for no rotation, is
      // refused.
      if (!std::isfinite(length) || length < 1e-6f) Fail("bad transform");
      t.rotation = gltf::FromGltfRotation(q / length);
    } else if (!node.rotation.empty()) {
      Fail("bad transform");
    }
    if (node.scale.size() == 3) {
      // Scale needs no axis conversion: mirroring an axis before and after scaling leaves the
      // factor along it unchanged.
      t.scale = Vec3(float(node.scale[0]), float(node.scale[1]), float(node.scale[2]));
    } else if (!node.scale.empty()) {
      Fail("bad transform");
    }
    // Tested after the narrowing to float, because a finite double can be too large for one.
    if (!Finite(Vec4(t.position, 0.0f)) || !Finite(Vec4(t.scale, 0.0f))) Fail("bad transform");
  }

  // A missing member gives the fallback, but a member of the wrong shape fails the load: [1, 2] or
  // [1, 2, "3"] is refused, not filled up.
  static Vec3 ReadVec3(const ExtrasValue* v, Vec3 fallback) {
    if (v == nullptr) return fallback;
    if (!v->Is_array() || v->array.size() != 3) Fail("bad collider");
    Vec3 out;
    for (int i = 0; i < 3; ++i) {
      if (!v->array[std::size_t(i)].Is_number()) Fail("bad collider");
      out[i] = static_cast<float>(v->array[std::size_t(i)].number);
      if (!std::isfinite(out[i])) Fail("bad collider");
    }
    return out;
  }

  // Reads a node's "collider" extras, such as {"type": "box", "size": [1, 2, 1]}. Nodes without
  // that member have no collider; a malformed one fails the whole load.
  static std::optional<TemplateCollider> ReadCollider(const ExtrasValue& extras) {
    const ExtrasValue* c = extras.Find("collider");
    if (c == nullptr) return std::nullopt;
    if (!c->Is_object()) Fail("bad collider");
    TemplateCollider out;
    // A missing type becomes an empty string, which matches neither shape and ends in the failure
    // below.
    const std::string& type = c->Find("type") ? c->Find("type")->AsString() : std::string();
    if (type == "box") {
      out.shape = ColliderShape::Box;
      // A size is an extent without direction, so it is used as given, while the centre below is a
      // position and is converted.
      out.size = ReadVec3(c->Find("size"), Vec3(1.0f));
    } else if (type == "sphere") {
      out.shape = ColliderShape::Sphere;
      if (const ExtrasValue* r = c->Find("radius")) {
        if (!r->Is_number() || !std::isfinite(r->number)) Fail("bad collider");
        out.radius = static_cast<float>(r->number);
      }
    } else {
      Fail("bad collider");
    }
    out.center = gltf::FromGltfPosition(ReadVec3(c->Find("center"), Vec3(0.0f)));
    if (const ExtrasValue* trigger = c->Find("trigger")) {
      if (!trigger->Is_bool()) Fail("bad collider");
      out.trigger = trigger->boolean;
    }
    return out;
  }

  // The first node with a name keeps it and later ones get the lowest free suffix: Wheel, Wheel,
  // Wheel become Wheel, Wheel.1, Wheel.2. Suffixed names are entered too, so a node that was
  // already called Wheel.1 and comes later turns into Wheel.1.1.
  void MakeNamesUnique() {
    std::set<std::string> used;
    for (std::size_t i = 0; i < out_->nodes.size(); ++i) {
      std::string& name = out_->nodes[i].name;
      if (name.empty()) name = "Node" + std::to_string(i);
      if (!used.insert(name).second) {
        for (int n = 1;; ++n) {
          std::string candidate = name + "." + std::to_string(n);
          if (used.insert(candidate).second) {
            name = std::move(candidate);
            break;
          }
        }
      }
    }
  }

  // Skins name nodes anywhere in the template, so they resolve once all are placed.
  void ResolveSkins() {
    for (const auto& [node, skin] : skinned_) {
      TemplateNode& t = out_->nodes[static_cast<std::size_t>(node)];
      // A skin has an effect only on a node with a mesh, so a skin without one is neither
      // converted nor checked.
      if (skin < 0 || t.mesh < 0) continue;
      t.skin = SkinIndex(skin);
      // The check is made for each node because one mesh can be used with different skins: index
      // 30 fits a skin of 40 joints but not one of 20. Meshes without joint data have an empty
      // list and pass.
      const TemplateMesh& mesh = out_->meshes[static_cast<std::size_t>(t.mesh)];
      const std::size_t joints = out_->skins[static_cast<std::size_t>(t.skin)].joints.size();
      for (const auto& b : mesh.data.bone_indices) {
        for (int c = 0; c < 4; ++c) {
          if (b[c] >= joints) Fail("joint index out of range");
        }
      }
    }
  }

  // Gives the template index of a material, converting it on first use, or -1 for a primitive that
  // names none.
  int MaterialIndex(int gltf_material) {
    if (gltf_material < 0) return -1;
    if (static_cast<std::size_t>(gltf_material) >= model_.materials.size()) Fail("bad primitive");
    auto found = material_map_.find(gltf_material);
    if (found != material_map_.end()) return found->second;
    const tinygltf::Material& m = model_.materials[static_cast<std::size_t>(gltf_material)];
    TemplateMaterial t;
    t.name = m.name;
    const auto& factor = m.pbrMetallicRoughness.baseColorFactor;
    // With any other number of factors, the default colour of TemplateMaterial stays.
    if (factor.size() == 4) {
      t.base_color = Vec4(float(factor[0]), float(factor[1]), float(factor[2]), float(factor[3]));
    }
    t.double_sided = m.doubleSided;
    // Blended glTF materials draw with the blended shader unless extras say otherwise.
    if (m.alphaMode == "BLEND") t.shader = "Transparent/Lit";
    // Black emission is the same as none, so no colour entry is added for it.
    if (m.emissiveFactor.size() == 3 &&
        (m.emissiveFactor[0] != 0.0 || m.emissiveFactor[1] != 0.0 || m.emissiveFactor[2] != 0.0)) {
      t.colors.emplace_back("_EmisColor",
                            Vec4(float(m.emissiveFactor[0]), float(m.emissiveFactor[1]),
                                 float(m.emissiveFactor[2]), 1.0f));
    }
    t.extras = ConvertExtras(m.extras);
    if (t.extras) {
      // Comes after the blend mode has chosen a shader, so that a name in the extras replaces that
      // choice.
      if (const ExtrasValue* shader = t.extras->Find("shader"); shader && shader->Is_string()) {
        t.shader = shader->string;
      }
      // Keys starting with an underscore become shader properties: "_Gloss": 0.5 goes to floats,
      // and "_Tint": [1, 0, 0] goes to colors as (1, 0, 0, 1). Other types are passed over without
      // an error. Entries are appended, so an "_EmisColor" here follows the one from the emissive
      // factor.
      for (const auto& [key, value] : t.extras->object) {
        if (key.empty() || key[0] != '_') continue;
        if (value.Is_number()) {
          t.floats.emplace_back(key, static_cast<float>(value.number));
        } else if (value.Is_array() && (value.array.size() == 3 || value.array.size() == 4) &&
                   std::all_of(value.array.begin(), value.array.end(),
                               [](const ExtrasValue& e) { return e.Is_number(); })) {
          Vec4 color(1.0f);
          for (std::size_t i = 0; i < value.array.size(); ++i)
            color[int(i)] = float(value.array[i].number);
          t.colors.emplace_back(key, color);
        }
      }
    }
    const int index = static_cast<int>(out_->materials.size());
    out_->materials.push_back(std::move(t));
    material_map_[gltf_material] = index;
    return index;
  }

  // Merges a mesh's primitives into one set of vertex arrays with one submesh each. A mesh used by
  // several nodes is converted once and shared by index.
  int MeshIndex(int gltf_mesh) {
    auto found = mesh_map_.find(gltf_mesh);
    if (found != mesh_map_.end()) return found->second;
    const tinygltf::Mesh& mesh = model_.meshes[static_cast<std::size_t>(gltf_mesh)];
    TemplateMesh t;
    t.name = mesh.name;
    render::MeshData& d = t.data;
    struct Presence {
      // any starts false and collects with |=, all starts true and narrows with &=. Over the
      // primitives they tell whether an attribute is worth keeping and whether it is complete.
      bool normals = false, uvs = false, colors = false, joints = false;
    } any, all{true, true, true, true};
    for (const tinygltf::Primitive& p : mesh.primitives) {
      if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != -1) Fail("unsupported primitive mode");
      auto attribute = [&](const char* name) {
        auto it = p.attributes.find(name);
        return it == p.attributes.end() ? -1 : it->second;
      };
      const int position_accessor = attribute("POSITION");
      if (position_accessor < 0) Fail("bad primitive");
      // KHR_mesh_quantization lets positions, normals and uvs be stored as small
      // integers; the skin or the node transform scales them back to metres.
      const bool quantized = std::find(model_.extensionsUsed.begin(), model_.extensionsUsed.end(),
                                       "KHR_mesh_quantization") != model_.extensionsUsed.end();
      const unsigned position_types = quantized ? kFloat | kNormalizedSigned | kNormalizedUnsigned |
                                                      kSignedInteger | kUnsignedInteger
                                                : kFloat;
      const unsigned normal_types = quantized ? kFloat | kNormalizedSigned : kFloat;
      const unsigned uv_types = quantized ? kFloat | kNormalizedSigned | kNormalizedUnsigned |
                                                kSignedInteger | kUnsignedInteger
                                          : kFloat | kNormalizedUnsigned;
      const AccessorView positions = reader_.View(position_accessor, {3}, position_types);
      // Where this primitive's vertices begin in the merged arrays; its indices, which count from
      // 0, are shifted by it.
      const std::size_t base = d.positions.size();
      const std::size_t count = positions.count;
      // The merged indices are 32 bits wide, so the total number of vertices must fit in them.
      if (base + count > std::numeric_limits<std::uint32_t>::max()) Fail("bad primitive");
      // Used for every attribute but the position, whose count sets the number of vertices the
      // others must match.
      auto checked = [&](int accessor, std::initializer_list<int> sizes, unsigned allowed) {
        AccessorView v = reader_.View(accessor, sizes, allowed);
        if (v.count != count) Fail("bad primitive");
        return v;
      };
      for (std::size_t i = 0; i < count; ++i) {
        const Vec4 v = positions.ReadVec(i);
        if (!Finite(v)) Fail("bad primitive");
        d.positions.push_back(gltf::FromGltfPosition(Vec3(v)));
      }
      const int normal_accessor = attribute("NORMAL");
      const int uv_accessor = attribute("TEXCOORD_0");
      const int color_accessor = attribute("COLOR_0");
      const int joint_accessor = attribute("JOINTS_0");
      const int weight_accessor = attribute("WEIGHTS_0");
      // Joints without weights, or weights without joints, cannot be used, so a primitive must
      // have both or neither.
      if ((joint_accessor < 0) != (weight_accessor < 0)) Fail("bad primitive");
      any.normals |= normal_accessor >= 0;
      all.normals &= normal_accessor >= 0;
      any.uvs |= uv_accessor >= 0;
      any.colors |= color_accessor >= 0;
      any.joints |= joint_accessor >= 0;
      all.joints &= joint_accessor >= 0;
      // The attribute arrays stay parallel to positions: base entries here, base + count after the
      // branches below. A primitive lacking an attribute gets neutral defaults, so if 100 vertices
      // have uvs and the next 50 do not, uvs still ends with 150 entries.
      d.normals.resize(base, Vec3(0.0f, 1.0f, 0.0f));
      d.uvs.resize(base, Vec2(0.0f));
      d.colors.resize(base, Vec4(1.0f));
      d.bone_indices.resize(base, glm::u16vec4(0));
      d.bone_weights.resize(base, Vec4(1.0f, 0.0f, 0.0f, 0.0f));
      if (normal_accessor >= 0) {
        const AccessorView v = checked(normal_accessor, {3}, normal_types);
        for (std::size_t i = 0; i < count; ++i) {
          const Vec3 n = Vec3(v.ReadVec(i));
          // A normal of nearly zero length cannot be normalised and is replaced by straight up.
          const float length = glm::length(n);
          // Quantised normals are only nearly unit length.
          d.normals.push_back(
              gltf::FromGltfPosition(length > 1e-6f ? n / length : Vec3(0.0f, 1.0f, 0.0f)));
        }
      } else {
        // Only placeholders: one primitive without normals clears all.normals, and ComputeNormals
        // then runs on the whole mesh.
        d.normals.resize(base + count, Vec3(0.0f, 1.0f, 0.0f));
      }
      if (uv_accessor >= 0) {
        const AccessorView v = checked(uv_accessor, {2}, uv_types);
        for (std::size_t i = 0; i < count; ++i) d.uvs.push_back(Vec2(v.ReadVec(i)));
      } else {
        d.uvs.resize(base + count, Vec2(0.0f));
      }
      if (color_accessor >= 0) {
        const AccessorView v = checked(color_accessor, {3, 4}, kFloat | kNormalizedUnsigned);
        for (std::size_t i = 0; i < count; ++i) d.colors.push_back(v.ReadVec(i));
      } else {
        d.colors.resize(base + count, Vec4(1.0f));
      }
      if (joint_accessor >= 0) {
        const AccessorView j = checked(joint_accessor, {4}, kUnsignedInteger);
        const AccessorView w = checked(weight_accessor, {4}, kFloat | kNormalizedUnsigned);
        // The unsigned integer types allowed above include 32 bits, but joints are stored in 16,
        // and the cast below would cut larger values short.
        if (j.component_type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) Fail("bad accessor");
        for (std::size_t i = 0; i < count; ++i) {
          Vec4 weight = w.ReadVec(i);
          glm::u16vec4 joint;
          for (int c = 0; c < 4; ++c) {
            joint[c] = static_cast<std::uint16_t>(j.ReadUint(i, c));
            // Written as a negated >= so that NaN, for which every comparison is false, is zeroed
            // together with negative weights.
            if (!(weight[c] >= 0.0f) || !std::isfinite(weight[c])) weight[c] = 0.0f;
          }
          // Weights are rescaled to a sum of 1: (0.5, 0.25, 0, 0) has the sum 0.75 and becomes
          // about (0.667, 0.333, 0, 0). If nothing usable is left, the first listed joint takes
          // the full weight.
          const float sum = weight.x + weight.y + weight.z + weight.w;
          if (sum > 1e-6f) {
            weight /= sum;
          } else {
            weight = Vec4(1.0f, 0.0f, 0.0f, 0.0f);
          }
          d.bone_indices.push_back(joint);
          d.bone_weights.push_back(weight);
        }
      } else {
        // In a mesh where other primitives are skinned, these vertices follow joint 0 of the skin
        // with full weight.
        d.bone_indices.resize(base + count, glm::u16vec4(0));
        d.bone_weights.resize(base + count, Vec4(1.0f, 0.0f, 0.0f, 0.0f));
      }

      render::SubMesh sub;
      sub.first_index = static_cast<std::uint32_t>(d.indices.size());
      if (p.indices >= 0) {
        const AccessorView v = reader_.View(p.indices, {1}, kUnsignedInteger);
        if (v.count % 3 != 0) Fail("bad primitive");
        for (std::size_t i = 0; i < v.count; i += 3) {
          std::uint32_t tri[3];
          for (int k = 0; k < 3; ++k) {
            // Compared with this primitive's own count before base is added; afterwards a bad
            // index could land on another primitive's vertex unnoticed.
            tri[k] = v.ReadUint(i + std::size_t(k), 0);
            if (tri[k] >= count) Fail("index out of range");
          }
          // Mirroring Z turns glTF's counter-clockwise fronts clockwise-from-behind:
          // swapping two corners makes them clockwise seen from the front again.
          d.indices.push_back(std::uint32_t(base) + tri[0]);
          // With base 100, the triangle 0, 1, 2 is stored as 100, 102, 101.
          d.indices.push_back(std::uint32_t(base) + tri[2]);
          d.indices.push_back(std::uint32_t(base) + tri[1]);
        }
      } else {
        // Without indices, each run of three vertices is a triangle, and it gets the same swap of
        // corners.
        if (count % 3 != 0) Fail("bad primitive");
        for (std::size_t i = 0; i < count; i += 3) {
          d.indices.push_back(std::uint32_t(base + i));
          d.indices.push_back(std::uint32_t(base + i + 2));
          d.indices.push_back(std::uint32_t(base + i + 1));
        }
      }
      sub.index_count = static_cast<std::uint32_t>(d.indices.size()) - sub.first_index;
      d.submeshes.push_back(sub);
      // One entry a submesh, in the same order, with -1 where the primitive has no material.
      t.submesh_materials.push_back(MaterialIndex(p.material));
    }
    // Has to wait until all primitives are merged, since normals are derived from the triangles.
    if (!all.normals) render::ComputeNormals(d);
    // An attribute that no primitive has is dropped, so the arrays do not carry defaults alone.
    if (!any.uvs) d.uvs.clear();
    if (!any.colors) d.colors.clear();
    if (!any.joints) {
      d.bone_indices.clear();
      d.bone_weights.clear();
    }
    // A mesh without vertices or triangles is let through without validation, so an empty mesh
    // does not fail the bundle.
    if (d.positions.size() > 0 && d.indices.size() > 0 && !d.Validate().empty())
      Fail("bad primitive");
    const int index = static_cast<int>(out_->meshes.size());
    out_->meshes.push_back(std::move(t));
    mesh_map_[gltf_mesh] = index;
    return index;
  }

  // Converts a skin on first use. The index is not negative here, because ResolveSkins skips nodes
  // without a skin.
  int SkinIndex(int gltf_skin) {
    if (static_cast<std::size_t>(gltf_skin) >= model_.skins.size()) Fail("bad skin");
    auto found = skin_map_.find(gltf_skin);
    if (found != skin_map_.end()) return found->second;
    const tinygltf::Skin& skin = model_.skins[static_cast<std::size_t>(gltf_skin)];
    TemplateSkin t;
    t.name = skin.name;
    // Vertices name their joints with 16-bit indices, which limits how many a skin can usefully
    // have.
    if (skin.joints.empty() || skin.joints.size() > 65535) Fail("bad skin");
    for (int joint : skin.joints) {
      // A joint in another scene has no template node, its map entry is -1, and the skin is
      // refused.
      if (joint < 0 || static_cast<std::size_t>(joint) >= model_.nodes.size() ||
          node_map_[static_cast<std::size_t>(joint)] < 0) {
        Fail("bad skin");
      }
      t.joints.push_back(node_map_[static_cast<std::size_t>(joint)]);
    }
    // Identity matrices are what glTF prescribes when a skin gives no inverse bind matrices.
    t.inverse_bind_matrices.assign(t.joints.size(), Mat4(1.0f));
    if (skin.inverseBindMatrices >= 0) {
      const AccessorView v = reader_.View(skin.inverseBindMatrices, {16}, kFloat);
      // More matrices than joints are tolerated, and the surplus is not read.
      if (v.count < t.joints.size()) Fail("bad skin");
      for (std::size_t i = 0; i < t.joints.size(); ++i) {
        Mat4 m;
        // The 16 components run column by column: component 13 goes to column 3, row 1.
        for (int c = 0; c < 16; ++c) m[c / 4][c % 4] = v.Read(i, c);
        for (int c = 0; c < 4; ++c)
          if (!Finite(m[c])) Fail("bad skin");
        t.inverse_bind_matrices[i] = gltf::FromGltfMatrix(m);
      }
    }
    const int index = static_cast<int>(out_->skins.size());
    out_->skins.push_back(std::move(t));
    skin_map_[gltf_skin] = index;
    return index;
  }

  // Works in two passes. The first checks and collects the channels of all animations and marks
  // the nodes they move; the second builds one skeleton from those nodes and writes a clip for
  // each animation. The skeleton must come after the whole first pass, because all clips share it
  // and a later animation may move further nodes.
  void BuildAnimations() {
    struct Pending {
      std::string name;
      std::vector<Channel> channels;
      std::shared_ptr<const ExtrasValue> extras;
    };
    std::vector<Pending> animations;
    std::vector<bool> animated(out_->nodes.size(), false);
    for (std::size_t a = 0; a < model_.animations.size(); ++a) {
      const tinygltf::Animation& animation = model_.animations[a];
      Pending pending;
      pending.name = !animation.name.empty() ? animation.name : "Animation" + std::to_string(a);
      pending.extras = ConvertExtras(animation.extras);
      for (const tinygltf::AnimationChannel& c : animation.channels) {
        if (c.target_node < 0 || static_cast<std::size_t>(c.target_node) >= model_.nodes.size()) {
          Fail("bad animation");
        }
        const int node = node_map_[static_cast<std::size_t>(c.target_node)];
        if (node < 0) continue;  // a node of another scene
        Channel channel;
        channel.node = node;
        int sizes = 3;
        unsigned allowed = kFloat;
        if (c.target_path == "translation") {
          channel.path = Channel::Path::Translation;
        } else if (c.target_path == "rotation") {
          channel.path = Channel::Path::Rotation;
          sizes = 4;
          // Rotations may be stored as normalised integers; translations and scales must be
          // floats.
          allowed = kFloat | kNormalizedSigned | kNormalizedUnsigned;
        } else if (c.target_path == "scale") {
          channel.path = Channel::Path::Scale;
        } else if (c.target_path == "weights") {
          continue;  // morph targets are not part of the engine
        } else {
          Fail("bad animation");
        }
        if (c.sampler < 0 || static_cast<std::size_t>(c.sampler) >= animation.samplers.size()) {
          Fail("bad animation");
        }
        const tinygltf::AnimationSampler& s =
            animation.samplers[static_cast<std::size_t>(c.sampler)];
        bool cubic = false;
        if (s.interpolation == "STEP") {
          channel.step = true;
        } else if (s.interpolation == "CUBICSPLINE") {
          cubic = true;
        } else if (s.interpolation != "LINEAR" && !s.interpolation.empty()) {
          Fail("unsupported interpolation");
        }
        const AccessorView input = reader_.View(s.input, {1}, kFloat);
        const AccessorView output = reader_.View(s.output, {sizes}, allowed);
        // Cubic splines store an in-tangent, the value and an out-tangent a key.
        const std::size_t per_key = cubic ? 3 : 1;
        // With 3 cubic keys the output must have 9 entries. 10 entries also give 3 in the integer
        // division, and only the remainder shows the mismatch.
        if (input.count == 0 || output.count / per_key != input.count ||
            output.count % per_key != 0) {
          Fail("bad animation");
        }
        std::vector<float> times(input.count);
        std::vector<Vec4> values(output.count);
        float previous = 0.0f;
        for (std::size_t k = 0; k < input.count; ++k) {
          times[k] = input.Read(k, 0);
          // Equal neighbouring times are allowed, and only a step backwards is refused.
          if (!std::isfinite(times[k]) || times[k] < 0.0f || times[k] < previous)
            Fail("bad animation");
          previous = times[k];
        }
        for (std::size_t k = 0; k < output.count; ++k) {
          values[k] = output.ReadVec(k);
          if (!Finite(values[k])) Fail("bad animation");
        }
        if (!cubic) {
          channel.times = std::move(times);
          channel.values = std::move(values);
        } else {
          ResampleCubic(times, values, channel);
        }
        animated[static_cast<std::size_t>(node)] = true;
        pending.channels.push_back(std::move(channel));
      }
      // An animation that moves nothing in this scene leaves no clip, so clip indices can differ
      // from the animation indices in the file.
      if (!pending.channels.empty()) animations.push_back(std::move(pending));
    }
    // Without animations the template gets neither a skeleton nor clips.
    if (animations.empty()) return;

    // Joints: animated nodes and their ancestors below the root (the root only
    // when animated itself, so an instance can be placed and mirrored freely).
    std::vector<bool> joint(out_->nodes.size(), false);
    for (std::size_t n = 0; n < out_->nodes.size(); ++n) {
      if (!animated[n]) continue;
      // Climbs to just below the root. If node 4 is animated and its parent is 1, a child of the
      // root, then 4 and 1 become joints and 0 does not.
      for (int at = int(n); at > 0; at = out_->nodes[std::size_t(at)].parent)
        joint[std::size_t(at)] = true;
      if (n == 0) joint[0] = true;
    }
    std::vector<int> joint_of_node(out_->nodes.size(), -1);
    std::vector<animation::Skeleton::Joint> joints;
    // Ascending order puts parents before their children, so joint_of_node already holds the
    // parent's entry when a child asks for it. Below a root that is no joint, that entry is -1.
    for (std::size_t n = 0; n < out_->nodes.size(); ++n) {
      if (!joint[n]) continue;
      const TemplateNode& node = out_->nodes[n];
      animation::Skeleton::Joint j;
      j.name = node.name;
      j.parent = node.parent >= 0 ? joint_of_node[std::size_t(node.parent)]
                                  : animation::Skeleton::kNoParent;
      // The node's own transform serves as the joint's rest pose.
      j.rest = {node.position, node.rotation, node.scale};
      joint_of_node[n] = static_cast<int>(joints.size());
      // Maps joints back to template nodes, in step with joints, so entry i belongs to joint i.
      out_->joint_nodes.push_back(static_cast<int>(n));
      joints.push_back(std::move(j));
    }
    std::optional<animation::Skeleton> skeleton = animation::Skeleton::Create(std::move(joints));
    if (!skeleton) Fail("bad animation");
    out_->skeleton = std::make_shared<const animation::Skeleton>(std::move(*skeleton));

    std::set<std::string> names;
    for (Pending& pending : animations) {
      auto clip = std::make_shared<animation::AnimationClip>();
      clip->name = pending.name;
      // Every try starts from the original name, so suffixes do not pile up: three animations
      // called Walk become Walk, Walk.1 and Walk.2.
      for (int n = 1; !names.insert(clip->name).second; ++n)
        clip->name = pending.name + "." + std::to_string(n);
      // One track a joint of the shared skeleton; joints that this animation does not move keep
      // empty tracks.
      clip->tracks.resize(out_->joint_nodes.size());
      for (const Channel& c : pending.channels) {
        animation::JointTrack& track =
            clip->tracks[std::size_t(joint_of_node[std::size_t(c.node)])];
        for (std::size_t k = 0; k < c.times.size(); ++k) {
          // The clip lasts until the latest key of all its channels; shorter channels do not cut
          // it.
          clip->duration = std::max(clip->duration, c.times[k]);
          // A step holds the previous value up to the key: a key pair at one time.
          const bool hold = c.step && k > 0;
          const Vec4 v = c.values[k];
          switch (c.path) {
            case Channel::Path::Translation:
              // Step keys A at 0 s and B at 1 s are stored as (0, A), (1, A), (1, B), so linear
              // interpolation stays at A and then jumps. The copied value is already in engine
              // axes and must not be converted again.
              if (hold) track.translations.push_back({c.times[k], track.translations.back().value});
              track.translations.push_back({c.times[k], gltf::FromGltfPosition(Vec3(v))});
              break;
            case Channel::Path::Scale:
              if (hold) track.scales.push_back({c.times[k], track.scales.back().value});
              track.scales.push_back({c.times[k], Vec3(v)});
              break;
            case Channel::Path::Rotation: {
              Quat q(v.w, v.x, v.y, v.z);
              const float length = glm::length(q);
              // Interpolated cubic values are not of unit length, so every key is normalised here.
              // Unlike in a node's transform, a rotation near zero becomes the identity instead of
              // failing the load.
              q = length > 1e-6f ? q / length : IdentityQuat();
              if (hold) track.rotations.push_back({c.times[k], track.rotations.back().value});
              track.rotations.push_back({c.times[k], gltf::FromGltfRotation(q)});
              break;
            }
          }
        }
      }
      if (!clip->Validate()) Fail("bad animation");
      out_->clips.push_back(std::move(clip));
      // Kept in step with clips, so extras i belong to clip i, including null entries.
      out_->clip_extras.push_back(std::move(pending.extras));
    }
  }

  // Clips interpolate linearly: a cubic spline becomes kCubicSteps linear
  // segments a key interval, evaluated exactly at their ends (Hermite form, the
  // tangents scaled by the interval as glTF defines them).
  static constexpr int kCubicSteps = 8;
  // Turns n cubic keys into 1 + 8 * (n - 1) linear ones, so 3 keys become 17. For key k, values
  // holds the in-tangent at 3k, the value at 3k + 1 and the out-tangent at 3k + 2.
  static void ResampleCubic(const std::vector<float>& times, const std::vector<Vec4>& values,
                            Channel& channel) {
    const std::size_t keys = times.size();
    channel.times.push_back(times[0]);
    // The first value is written on its own, since each interval below starts at step 1 and leaves
    // out its beginning, which is the end of the interval before.
    channel.values.push_back(values[1]);
    for (std::size_t k = 0; k + 1 < keys; ++k) {
      const float dt = times[k + 1] - times[k];
      const Vec4 p0 = values[3 * k + 1];
      const Vec4 m0 = values[3 * k + 2] * dt;
      const Vec4 p1 = values[3 * (k + 1) + 1];
      // The curve arrives at the next key with that key's in-tangent, whereas it left key k with
      // its out-tangent.
      const Vec4 m1 = values[3 * (k + 1)] * dt;
      for (int step = 1; step <= kCubicSteps; ++step) {
        const float u = float(step) / float(kCubicSteps);
        const float u2 = u * u;
        const float u3 = u2 * u;
        // The last step takes the key's time as stored, because times[k] + dt can round to a
        // slightly different value and put the keys out of order.
        channel.times.push_back(step == kCubicSteps ? times[k + 1] : times[k] + dt * u);
        // The four weights for start, start tangent, end and end tangent are 0.5, 0.125, 0.5 and
        // -0.125 halfway through; at u = 1 only the end value remains.
        channel.values.push_back((2 * u3 - 3 * u2 + 1) * p0 + (u3 - 2 * u2 + u) * m0 +
                                 (-2 * u3 + 3 * u2) * p1 + (u3 - u2) * m1);
      }
    }
  }

  // The model and the parent list are borrowed from the free function Build and must outlive the
  // builder.
  const tinygltf::Model& model_;
  Reader reader_;
  const std::vector<int>& parents_;
  std::unique_ptr<Template> out_;
  std::vector<int> node_map_;                 // glTF node -> template node, -1 outside
  std::vector<std::pair<int, int>> skinned_;  // template node, glTF skin
  // From file index to template index. They make sure that a mesh, skin or material is converted
  // once a template, however often it is used.
  std::map<int, int> mesh_map_, skin_map_, material_map_;
};

// The encoded bytes of every picture held in a buffer view (a picture given as
// a data URI is already decoded by nobody: its bytes stay empty).
std::shared_ptr<const std::vector<TemplateImage>> ReadImages(const tinygltf::Model& model) {
  // A file without pictures gives a null pointer, not an empty list.
  if (model.images.empty()) return nullptr;
  auto images = std::make_shared<std::vector<TemplateImage>>();
  images->reserve(model.images.size());
  for (const tinygltf::Image& source : model.images) {
    TemplateImage image;
    image.name = source.name;
    image.mime_type = source.mimeType;
    if (source.bufferView >= 0) {
      if (static_cast<std::size_t>(source.bufferView) >= model.bufferViews.size())
        Fail("missing buffer data");
      const tinygltf::BufferView& bv = model.bufferViews[std::size_t(source.bufferView)];
      if (bv.buffer < 0 || static_cast<std::size_t>(bv.buffer) >= model.buffers.size())
        Fail("missing buffer data");
      const std::vector<unsigned char>& data = model.buffers[std::size_t(bv.buffer)].data;
      // Buffer views read here do not pass through Reader, so the range test is repeated, again by
      // subtraction so that it cannot wrap.
      if (std::uint64_t(bv.byteOffset) > data.size() ||
          std::uint64_t(bv.byteLength) > data.size() - std::uint64_t(bv.byteOffset)) {
        Fail("accessor out of range");
      }
      const auto first = data.begin() + static_cast<std::ptrdiff_t>(bv.byteOffset);
      // The bytes are copied, because the model they come from is destroyed when Build returns.
      image.bytes.assign(first, first + static_cast<std::ptrdiff_t>(bv.byteLength));
    }
    // Pictures without bytes are kept as well, so positions in the list match the image indices of
    // the file.
    images->push_back(std::move(image));
  }
  return images;
}

// The container check has to come first: it bounds the nesting before the recursive parser sees
// the text, and supplies the length that parser may read.
std::unique_ptr<BundleFile> Build(std::span<const std::uint8_t> bytes) {
  const std::uint32_t length = CheckContainer(bytes);

  tinygltf::Model model;
  tinygltf::TinyGLTF gltf;
  FsRefusal refusal;
  gltf.SetFsCallbacks({&RefuseExists, &KeepPath, &RefuseRead, &RefuseWrite, &refusal});
  gltf.SetImageLoader(&SkipImage, nullptr);
  std::string error;
  std::string warning;
  const bool loaded = gltf.LoadBinaryFromMemory(&model, &error, &warning, bytes.data(), length, "");
  // Tested before loaded, since a refused file usually makes the load fail too and would otherwise
  // be reported as a malformed one.
  if (refusal.asked) Fail("external URI not allowed");
  // The callbacks notice only files the parser asked for, so the URIs it stored are examined as
  // well.
  for (const auto& b : model.buffers)
    if (!IsEmbedded(b.uri)) Fail("external URI not allowed");
  for (const auto& i : model.images)
    if (!IsEmbedded(i.uri)) Fail("external URI not allowed");
  if (!loaded) {
    // Leaves out the first letter to match both "Buffer" and "buffer" in the parser's message.
    if (error.find("uffer") != std::string::npos) Fail("missing buffer data");
    Fail("malformed glTF");
  }
  if (model.asset.version.rfind("2.", 0) != 0) Fail("unsupported glTF version");

  // Every node has at most one parent; cycles show up as a node reached twice
  // while building a template.
  std::vector<int> parents(model.nodes.size(), -1);
  for (std::size_t n = 0; n < model.nodes.size(); ++n) {
    for (int child : model.nodes[n].children) {
      // Refuses a child that is out of range, already has a parent or is its own parent.
      // TemplateBuilder uses the finished list to tell whether a scene's root really is one.
      if (child < 0 || static_cast<std::size_t>(child) >= model.nodes.size() ||
          parents[std::size_t(child)] != -1 || std::size_t(child) == n) {
        Fail("bad node hierarchy");
      }
      parents[std::size_t(child)] = int(n);
    }
  }

  // Read once and shared by all templates, since pictures belong to the file and not to a scene.
  std::shared_ptr<const std::vector<TemplateImage>> images = ReadImages(model);
  std::vector<std::unique_ptr<Template>> templates;
  for (std::size_t s = 0; s < model.scenes.size(); ++s) {
    // A mesh used in two scenes is converted for each, because its index is only valid within one
    // template.
    templates.push_back(TemplateBuilder(model, parents).Build(s));
    templates.back()->images = images;
  }
  int default_template = model.defaultScene;
  // A missing or invalid default falls back to the first scene. Without scenes the index 0 points
  // at nothing, and Default_template tests for an empty list before using it.
  if (default_template < 0 || static_cast<std::size_t>(default_template) >= templates.size()) {
    default_template = 0;
  }
  return std::make_unique<BundleFile>(std::move(templates), default_template);
}

}  // namespace

// Catches exceptions here so that callers see only a result: file is assigned when Build returns,
// and otherwise error holds a fixed text. Failed allocations and exceptions from libraries are
// reported as a malformed file.
BundleLoadResult BundleLoader::LoadBytes(std::span<const std::uint8_t> bytes) {
  BundleLoadResult result;
  try {
    result.file = Build(bytes);
  } catch (const LoadError& e) {
    result.error = e.text;
  } catch (const std::bad_alloc&) {
    result.error = "malformed glTF";
  } catch (const std::exception&) {
    result.error = "malformed glTF";
  }
  return result;
}

BundleLoadResult BundleLoader::LoadFile(const std::string& path) {
  BundleLoadResult result;
  std::error_code ec;
  // The overload with an error code reports a missing file through ec instead of throwing, which
  // matters because this call is outside the try block of LoadBytes.
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) {
    result.error = "cannot read file";
    return result;
  }
  // Tested before the buffer is allocated, so an oversized file costs no memory.
  if (size > kMaxFileBytes) {
    result.error = "file too large";
    return result;
  }
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  // Reading fewer bytes than the size found above, as when the file has shrunk since, counts as a
  // failure. An empty file passes here and is refused by CheckContainer.
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
    result.error = "cannot read file";
    return result;
  }
  return LoadBytes(bytes);
}

}  // namespace velmora::engine::bundle
