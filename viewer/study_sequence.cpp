/*
 * Turns the "velmora_study" extras of a bundle's first node into a playable sequence on the
 * instantiated root, in two phases. ReadSequence first checks the record and copies it into plain
 * structs without touching the scene. BuildStudyTimeline goes on only if that succeeded and the
 * root's Animator has a "Study" state, then hangs the clip, camera, signal and panel tracks on one
 * Sequencer, so a single time drives them. The StudyTimeline it adds holds the pointers and
 * textures those parts share. A refusal travels from the reader as an error string, which the
 * builder logs and returns with a null timeline.
 */
#include "viewer/study_sequence.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/model_figure_skater_details.h"
#include "engine/animation/animator.h"
#include "engine/animation/sequencer.h"
#include "engine/bundle/template.h"
#include "engine/core/diagnostics.h"
#include "engine/core/instance_component.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/platform/image_codec.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "ui/ui_building.h"
#include "ui/ui_style.h"
#include "viewer/study_timeline.h"

namespace orvant::velmora {

namespace {

namespace anim = ::velmora::engine::animation;
namespace bundle = ::velmora::engine::bundle;
namespace eui = ::velmora::engine::ui;
namespace style = ui_style;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;
using modules::generic::SystemLanguage;

// Under the header (50), which covers the band's top, and under the player's
// bars and its information window.
constexpr int kSortingStudyPanels = 40;
// Both background colours have alpha 1, so the 3D view does not show through the band or a panel's
// face.
constexpr Vec4 kBand{0.05f, 0.06f, 0.08f, 1.0f};
constexpr Vec4 kPanel{0.13f, 0.15f, 0.18f, 1.0f};
// Used twice over: between a panel and its face, and again between the face and its texts and
// picture, so content starts 36 units in from the panel's edge.
constexpr float kPanelInset = 18.0f;
constexpr float kTitleSize = 44.0f;
constexpr float kBodySize = 32.0f;

// One illustration panel as read. ReadSequence guarantees 0 <= start <= end and that a panel does
// not start before the previous one ends.
struct Panel {
  float start = 0.0f;
  float end = 0.0f;
  std::string title;
  std::string text;
  // Index into the template's images; -1 means the panel has no picture.
  int picture = -1;
};

// The defaults do not reach the builder: ReadSequence returns a sequence only when all four names
// were found in the tables below.
struct Element {
  AvatarType avatar = AvatarType::Dummy;
  FigureSkatingAction action = FigureSkatingAction::None;
  FigureSkatingFeature feature = FigureSkatingFeature::None;
  FigureSkatingOption option = FigureSkatingOption::None;
};

// What ReadSequence hands to the builder. The builder relies on a finite duration above 0, at
// least one camera key, and key times that never decrease and lie within 0 to duration.
struct Sequence {
  Element element;
  float duration = 0.0f;
  bool play_on_enable = false;
  std::vector<anim::CameraKey> camera;
  std::vector<Panel> panels;
};

// A row that maps the file's spelling to an enumerator. The names are views of string literals, so
// they outlive every lookup.
template <class E>
struct Named {
  std::string_view name;
  E value;
};

// Names in these tables are matched exactly, case included: "man" is unknown. A value missing here
// refuses the whole file, so a new enumerator needs a row before files can use it.
constexpr Named<AvatarType> kAvatars[] = {
    {"Dummy", AvatarType::Dummy}, {"Man", AvatarType::Man}, {"Woman", AvatarType::Woman}};
constexpr Named<FigureSkatingAction> kActions[] = {
    {"Axel", FigureSkatingAction::Axel},       {"Flip", FigureSkatingAction::Flip},
    {"Loop", FigureSkatingAction::Loop},       {"Lutz", FigureSkatingAction::Lutz},
    {"Salchow", FigureSkatingAction::Salchow}, {"ToeLoop", FigureSkatingAction::ToeLoop}};
constexpr Named<FigureSkatingFeature> kFeatures[] = {
    {"Jump_1_Turn", FigureSkatingFeature::Jump_1_Turn},
    {"Jump_2_Turns", FigureSkatingFeature::Jump_2_Turns},
    {"Jump_3_Turns", FigureSkatingFeature::Jump_3_Turns},
    {"Jump_4_Turns", FigureSkatingFeature::Jump_4_Turns},
    {"Waltz_jump", FigureSkatingFeature::Waltz_jump}};
// "None" is an accepted name, not a fallback. A file without an option has to say "None"; leaving
// the key out refuses it.
constexpr Named<FigureSkatingOption> kOptions[] = {{"Study", FigureSkatingOption::Study},
                                                   {"None", FigureSkatingOption::None}};

// A missing value, one that is not a string and an unknown name all give nullopt, so callers can
// pass the result of Find without a null check.
template <class E, std::size_t N>
std::optional<E> Lookup(const Named<E> (&table)[N], const bundle::ExtrasValue* value) {
  if (value == nullptr || !value->Is_string()) return std::nullopt;
  for (const auto& entry : table)
    if (entry.name == value->AsString()) return entry.value;
  return std::nullopt;
}

bool Finite(double value) { return std::isfinite(value); }

// All or nothing: exactly three finite numbers, so [1, 2] or an array with a string in it gives
// nullopt, not a partly filled vector.
std::optional<Vec3> ReadVec3(const bundle::ExtrasValue* value) {
  if (value == nullptr || !value->Is_array() || value->Size() != 3) return std::nullopt;
  Vec3 v{0.0f};
  for (int i = 0; i < 3; ++i) {
    const bundle::ExtrasValue& e = value->array[static_cast<std::size_t>(i)];
    if (!e.Is_number() || !Finite(e.number)) return std::nullopt;
    v[i] = static_cast<float>(e.number);
  }
  return v;
}

// Tries the language, then "en", then gives an empty string, so a missing text does not refuse the
// file. An empty translation counts as missing: {"de": "", "en": "Axel"} gives "Axel" for "de".
std::string TextIn(const bundle::ExtrasValue* texts, const char* key) {
  if (texts == nullptr) return {};
  if (const bundle::ExtrasValue* text = texts->Find(key); text && !text->AsString().empty())
    return text->AsString();
  if (const bundle::ExtrasValue* text = texts->Find("en")) return text->AsString();
  return {};
}

// The sequence as the file says it, or why it is refused.
std::optional<Sequence> ReadSequence(const bundle::ExtrasValue& study, const char* language,
                                     std::size_t image_count, std::string& error) {
  Sequence sequence;
  const bundle::ExtrasValue* format = study.Find("format");
  if (format == nullptr || !format->Is_number()) {
    error = "no format";
    return std::nullopt;
  }
  // Checked before the other fields, so a newer file is reported as newer and not by whichever
  // field happens to have changed.
  if (format->number > kStudyFormatVersion) {
    error = "format " + std::to_string(static_cast<long long>(format->number)) +
            " is newer than this application reads (" + std::to_string(kStudyFormatVersion) + ")";
    return std::nullopt;
  }
  const bundle::ExtrasValue* element = study.Find("element");
  // A missing element passes null to each Lookup, so it ends in the same refusal as an unknown
  // name.
  const auto avatar = Lookup(kAvatars, element ? element->Find("avatar") : nullptr);
  const auto action = Lookup(kActions, element ? element->Find("action") : nullptr);
  const auto feature = Lookup(kFeatures, element ? element->Find("feature") : nullptr);
  const auto option = Lookup(kOptions, element ? element->Find("option") : nullptr);
  if (!avatar || !action || !feature || !option) {
    error = "no element or an unknown one";
    return std::nullopt;
  }
  sequence.element.avatar = *avatar;
  sequence.element.action = *action;
  sequence.element.feature = *feature;
  sequence.element.option = *option;

  const bundle::ExtrasValue* duration = study.Find("duration");
  // Finiteness is tested twice because the value is stored as float: 1e300 is a finite double but
  // has no finite float. The negated comparison refuses 0 and negative lengths.
  if (duration == nullptr || !duration->Is_number() || !Finite(duration->number) ||
      !(duration->number > 0.0) || !std::isfinite(static_cast<float>(duration->number))) {
    error = "the duration is not a length above 0";
    return std::nullopt;
  }
  sequence.duration = static_cast<float>(duration->number);
  // Optional: without the key the sequence keeps its default of false.
  if (const bundle::ExtrasValue* play = study.Find("play_on_enable"))
    sequence.play_on_enable = play->AsBool(false);

  const bundle::ExtrasValue* camera = study.Find("camera");
  if (camera == nullptr || !camera->Is_array() || camera->Size() == 0) {
    error = "no camera key";
    return std::nullopt;
  }
  // Starting at 0 makes the order test below refuse a negative first time as well.
  float previous = 0.0f;
  for (const bundle::ExtrasValue& key : camera->array) {
    const bundle::ExtrasValue* time = key.Find("time");
    const auto position = ReadVec3(key.Find("position"));
    const auto target = ReadVec3(key.Find("target"));
    const bundle::ExtrasValue* fov = key.Find("field_of_view");
    // The field of view has no Finite test; the negated range does that work, since a NaN fails
    // both comparisons.
    if (time == nullptr || !time->Is_number() || !Finite(time->number) || !position || !target ||
        fov == nullptr || !fov->Is_number() || !(fov->number > 0.0 && fov->number < 180.0)) {
      error = "a camera key lacks its time, position, target or field of view";
      return std::nullopt;
    }
    // Narrowed before comparing, as the duration was. 4.1 as a double is slightly above 4.1 as a
    // float, so an unrounded key at the very end of a 4.1 second sequence would be refused.
    const auto t = static_cast<float>(time->number);
    // Equal times pass. With a duration of 4, keys at 0, 2, 2, 4 are accepted, while 0, 3, 2 and a
    // key at 4.5 are refused.
    if (t < previous || t > sequence.duration) {
      error = "camera keys out of order or outside the sequence";
      return std::nullopt;
    }
    previous = t;
    // The file's space is glTF's, as the nodes: mirrored in z on the way in.
    sequence.camera.push_back({t, engine::gltf::FromGltfPosition(*position),
                               engine::gltf::FromGltfPosition(*target),
                               static_cast<float>(fov->number)});
  }

  // Panels are optional: a missing key or a value that is not an array leaves the list empty, and
  // the builder then makes no canvas.
  if (const bundle::ExtrasValue* panels = study.Find("panels"); panels && panels->Is_array()) {
    float previous_end = 0.0f;
    for (const bundle::ExtrasValue& entry : panels->array) {
      const bundle::ExtrasValue* start = entry.Find("start");
      const bundle::ExtrasValue* end = entry.Find("end");
      if (start == nullptr || end == nullptr || !start->Is_number() || !end->Is_number() ||
          !Finite(start->number) || !Finite(end->number)) {
        error = "a panel lacks its start or end";
        return std::nullopt;
      }
      Panel panel;
      panel.start = static_cast<float>(start->number);
      panel.end = static_cast<float>(end->number);
      // Panels may touch but not overlap: 0 to 2 followed by 2 to 4 passes, 2 to 4 followed by 3
      // to 5 is refused.
      if (panel.start < previous_end || panel.end < panel.start || panel.start < 0.0f) {
        error = "panels out of order or overlapping";
        return std::nullopt;
      }
      previous_end = panel.end;
      panel.title = TextIn(entry.Find("title"), language);
      panel.text = TextIn(entry.Find("text"), language);
      if (const bundle::ExtrasValue* picture = entry.Find("picture"); picture) {
        const double index = picture->AsNumber(-1.0);
        // With three images, -1, 0, 1 and 2 pass; 3, 1.5 and -2 are refused. A NaN differs from
        // its own floor and is refused too, so the cast to int below sees only whole numbers in
        // range.
        if (index != std::floor(index) || index < -1.0 ||
            (index >= 0.0 && index >= static_cast<double>(image_count))) {
          error = "a panel's picture is not among the file's images";
          return std::nullopt;
        }
        panel.picture = static_cast<int>(index);
      }
      sequence.panels.push_back(std::move(panel));
    }
  }
  return sequence;
}

// Wraps at the rect's width and cuts off what exceeds its height, so a long text does not run out
// of its panel. The caller sets the content and the rect.
eui::Text* AddText(engine::SceneObject* object, float size, eui::FontWeight weight, Vec4 color) {
  auto* text = object->AddComponent<eui::Text>();
  text->Font_family(std::string(style::kTextFamily));
  text->Font_size(size);
  text->Font_weight(weight);
  text->Color(color);
  text->Alignment(eui::TextAnchor::Upper_left);
  text->Horizontal_overflow(eui::HorizontalOverflow::Wrap);
  text->Vertical_overflow(eui::VerticalOverflow::Truncate);
  text->Raycast_target(false);
  return text;
}

// Takes the rect's lower left and upper right corners as offsets from the matching anchors, and
// converts them to size and pivot position. For the title below, offsets (18, -75.2) and (-18,
// -18) give a size delta of (-36, 57.2), and with pivot (0, 1) a position of (18, -18).
void Anchor(eui::RectTransform& rect, Vec2 min, Vec2 max, Vec2 pivot, Vec2 offset_min,
            Vec2 offset_max) {
  rect.Anchor_min(min);
  rect.Anchor_max(max);
  rect.Pivot(pivot);
  // Offsets from the anchors: position and size from the two corners.
  rect.Size_delta(offset_max - offset_min);
  rect.Anchored_position(offset_min + (offset_max - offset_min) * pivot);
}

}  // namespace

// Returns string literals, so there is nothing to free. A language without a case here reads the
// "en" texts even if the file carries its own.
const char* StudyTextKey(SystemLanguage language) {
  switch (language) {
    case SystemLanguage::German:
      return "de";
    case SystemLanguage::Spanish:
      return "es";
    case SystemLanguage::French:
      return "fr";
    case SystemLanguage::Russian:
      return "ru";
    default:
      return "en";
  }
}

// Every refusal comes before the first AddComponent; keep new checks above that point, or a
// refused root would be left half built. The root must already carry its Animator, as none is
// added here.
StudySequenceResult BuildStudyTimeline(engine::SceneObject& root, const bundle::Template& source,
                                       SystemLanguage language) {
  StudySequenceResult result;
  // Logs before the move, which gives `why` away, and returns a copy of the captured result whose
  // timeline is still null.
  auto refuse = [&result](std::string why) {
    engine::Log(engine::Severity::Error, "Study sequence refused: " + why);
    result.error = std::move(why);
    return result;
  };
  const bundle::ExtrasValue* study = !source.nodes.empty() && source.nodes[0].extras
                                         ? source.nodes[0].extras->Find("velmora_study")
                                         : nullptr;
  if (study == nullptr || !study->Is_object()) return refuse("no velmora_study on its root");
  // A template without an image list counts as zero images, so ReadSequence refuses any panel that
  // names one.
  const std::size_t image_count = source.images ? source.images->size() : 0;
  std::string error;
  std::optional<Sequence> read = ReadSequence(*study, StudyTextKey(language), image_count, error);
  if (!read) return refuse(error);
  const Sequence& sequence = *read;
  auto* animator = root.GetComponent<anim::Animator>();
  if (animator == nullptr || animator->FindState("Study") < 0)
    return refuse("no \"Study\" clip for its skater");
  // May be null; the panels are then built without pictures and the sequence is not refused.
  auto* render_system = engine::Instance<engine::render::RenderSystem>::Get(root.World());

  engine::World& world = root.World();
  auto* details = root.AddComponent<ModelFigureSkaterDetails>();
  details->avatar = sequence.element.avatar;
  details->action = sequence.element.action;
  details->feature = sequence.element.feature;
  details->option = sequence.element.option;
  // Not read from the file: every study entry gets this spin. StudyControl finds a sequence by the
  // other four fields.
  details->spin = FigureSkatingSpin::Counterclockwise;

  auto* director = root.AddComponent<anim::Sequencer>();
  director->Duration(sequence.duration);
  director->Wrap(anim::SequencerWrap::Hold);
  auto* timeline = root.AddComponent<StudyTimeline>();
  timeline->study_director = director;
  timeline->timeline_duration = sequence.duration;
  timeline->play_on_enable = sequence.play_on_enable;

  // The clip plays at speed 1 from 0; past its end (a clip shorter than the
  // sequence) its last frame holds.
  const float clip_length = animator->State(animator->FindState("Study")).clip->duration;
  // The span ends at the shorter of clip and sequence: for a sequence of 5, a clip of 3 plays from
  // 0 to 3 and a clip of 8 is cut at 5. A clip of length 0 takes the whole sequence, because its
  // own span would be empty.
  director->AddAnimationTrack(
      {animator,
       {{0.0f, clip_length > 0.0f ? std::min(clip_length, sequence.duration) : sequence.duration,
         "Study", 0.0f, 1.0f}}});

  // The study camera: the view the sequence was authored for.
  engine::SceneObject* camera_object = world.CreateObject("Study Camera", &root);
  auto* camera = camera_object->AddComponent<engine::render::Camera>();
  // front() needs no check, as ReadSequence refuses a sequence without camera keys.
  camera->Field_of_view(sequence.camera.front().field_of_view);
  timeline->study_camera = camera;
  // The track's callback outlives this function and may outlive the camera, so it holds a weak
  // reference and does nothing once the camera is gone.
  engine::WeakRef<engine::render::Camera> weak_camera = camera;
  // The track gets the object for position and target, and a callback for the field of view, which
  // belongs to the Camera component.
  director->AddCameraTrack({camera_object,
                            [weak_camera](float degrees) {
                              if (engine::render::Camera* c = weak_camera.Get())
                                c->Field_of_view(degrees);
                            },
                            sequence.camera});

  engine::WeakRef<StudyTimeline> weak_timeline = timeline;
  director->AddSignalTrack({{{0.0f, "Start"}, {sequence.duration, "End"}},
                            [weak_timeline](const anim::SignalMarker& marker) {
                              StudyTimeline* t = weak_timeline.Get();
                              if (t == nullptr) return;
                              // Any marker other than "Start" is taken as the end, so a third
                              // signal needs its own branch here.
                              if (marker.name == "Start") {
                                t->StartTimelinePlaying();
                              } else {
                                t->EndTimelinePlaying();
                              }
                            }});

  // Without panels, illustration_canvas and illustration_band keep the values StudyTimeline gave
  // them.
  if (!sequence.panels.empty()) {
    engine::SceneObject* canvas =
        ui_building::MakeCanvasObject(world, "Study Illustrations", kSortingStudyPanels);
    canvas->Transform().SetParent(&root.Transform(), false);
    timeline->illustration_canvas = canvas;
    // The band the panels take: the study camera draws below it.
    engine::SceneObject* band = ui_building::Stretch(world, "Panels Band", canvas);
    ui_building::AddImage(band, kBand, false);
    timeline->illustration_band = &ui_building::Rect(band);
    int index = 0;
    for (const Panel& panel : sequence.panels) {
      engine::SceneObject* object =
          world.CreateObject("Illustration Panel [" + std::to_string(index++) + "]", canvas);
      eui::RectTransform& rect = ui_building::Rect(object);
      // The top of the view: the left edge and the width follow the side bars.
      rect.Anchor_min(Vec2(0.0f, 0.7f));
      rect.Anchor_max(Vec2(0.0f, 0.97f));
      rect.Pivot(Vec2(0.0f, 1.0f));
      rect.Anchored_position(Vec2(0.0f));
      // Both x anchors are 0, so the width is this delta alone: zero until it is set through
      // illustration_panel_transforms. The height comes from the anchors, 0.97 - 0.7 = 27% of the
      // canvas.
      rect.Size_delta(Vec2(0.0f));
      engine::SceneObject* face = ui_building::Stretch(world, "Face", object, kPanelInset);
      ui_building::AddImage(face, kPanel, false);
      // The picture in a square at the left, the texts right of it.
      engine::render::TextureId texture = engine::render::TextureId::Null;
      if (panel.picture >= 0 && render_system != nullptr) {
        // The list and index need no check here: ReadSequence accepted the index against this
        // list's size.
        const bundle::TemplateImage& image =
            (*source.images)[static_cast<std::size_t>(panel.picture)];
        engine::platform::ImageResult decoded = engine::platform::DecodePng(image.bytes);
        if (decoded && decoded.image.channels == 3) {
          // The studio's pictures are RGB; textures take RGBA.
          std::vector<std::uint8_t> rgba;
          rgba.reserve(decoded.image.pixels.size() / 3 * 4);
          // Each three bytes become four with an opaque alpha, so a 2 by 2 picture grows from 12
          // to 16 bytes. The i + 2 bound keeps an incomplete last triple from being read.
          for (std::size_t i = 0; i + 2 < decoded.image.pixels.size(); i += 3) {
            rgba.insert(rgba.end(), {decoded.image.pixels[i], decoded.image.pixels[i + 1],
                                     decoded.image.pixels[i + 2], 255});
          }
          decoded.image.pixels = std::move(rgba);
          // Has to change together with the pixels: the next test then takes converted and native
          // RGBA pictures down the same path.
          decoded.image.channels = 4;
        }
        if (decoded && decoded.image.channels == 4) {
          engine::render::Renderer& renderer = render_system->Backend();
          texture = renderer.CreateTexture(decoded.image.width, decoded.image.height,
                                           engine::render::TextureFormat::Rgba8,
                                           decoded.image.pixels.data());
          // The RawImage below gets only the id; the timeline keeps it together with the renderer
          // that created it.
          timeline->pictures.emplace_back(renderer, texture);
        } else {
          // Reached by a failed decode and by a picture with neither 3 nor 4 channels. Texture
          // stays Null, so the panel is still built with its texts.
          engine::Log(engine::Severity::Warning,
                      "A study picture does not decode: " +
                          (decoded ? std::string("not RGBA") : decoded.error));
        }
      }
      if (texture != engine::render::TextureId::Null) {
        engine::SceneObject* picture = world.CreateObject("Picture", face);
        eui::RectTransform& picture_rect = ui_building::Rect(picture);
        picture_rect.Anchor_min(Vec2(0.0f, 0.0f));
        picture_rect.Anchor_max(Vec2(0.0f, 1.0f));
        picture_rect.Pivot(Vec2(0.0f, 0.5f));
        picture_rect.Anchored_position(Vec2(kPanelInset, 0.0f));
        // The height is the face's less an inset at top and bottom, so a face 300 high gives 264.
        // The width starts at 0.
        picture_rect.Size_delta(Vec2(0.0f, -2.0f * kPanelInset));
        auto* raw = picture->AddComponent<eui::RawImage>();
        raw->texture = texture;
        raw->Raycast_target(false);
      }
      engine::SceneObject* title = world.CreateObject("Title", face);
      Anchor(ui_building::Rect(title), Vec2(0.0f, 1.0f), Vec2(1.0f, 1.0f), Vec2(0.0f, 1.0f),
             Vec2(kPanelInset, -kPanelInset - kTitleSize * 1.3f), Vec2(-kPanelInset, -kPanelInset));
      AddText(title, kTitleSize, eui::FontWeight::Bold, style::kAccent)->Content(panel.title);
      engine::SceneObject* body = world.CreateObject("Text", face);
      // The body's top lies 18 + 66 = 84 units below the face's top and the title's box ends at
      // 75.2, which leaves a gap of 8.8. Changing one factor of kTitleSize shifts that gap.
      Anchor(ui_building::Rect(body), Vec2(0.0f, 0.0f), Vec2(1.0f, 1.0f), Vec2(0.0f, 1.0f),
             Vec2(kPanelInset, kPanelInset), Vec2(-kPanelInset, -kPanelInset - kTitleSize * 1.5f));
      AddText(body, kBodySize, eui::FontWeight::Regular, style::kText)->Content(panel.text);
      // Pushed in file order, so an index here matches the panel's index in the sequence and in
      // its object's name.
      timeline->illustration_panel_transforms.push_back(&rect);
      director->AddActivationTrack({object, {{panel.start, panel.end}}});
      // Panels start hidden, otherwise they would all show at once until the activation tracks
      // first run.
      object->SetActive(false);
    }
    // Comes after the loop, when every panel is already inactive. No track here switches the
    // canvas itself; the tracks act on the panels below it.
    canvas->SetActive(true);
  }
  result.timeline = timeline;
  return result;
}

}  // namespace orvant::velmora
