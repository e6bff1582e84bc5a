#include "content/assets_instantiate_control.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "content/asset_bundle_prefab_loader.h"
#include "engine/bundle/template.h"
#include "engine/core/diagnostics.h"
#include "presentation/localization_manager.h"
#include "services/plain_text.h"
#include "tests/content/content_archive_fixture.h"
#include "tests/viewer/study_test_glb.h"

namespace orvant::velmora {
namespace {

namespace fs = std::filesystem;
using testing::ContentArchiveWorld;
using testing::ReadBytes;
using testing::SealedArchive;
using testing::StudioBundleBytes;
using testing::WriteBytes;

constexpr const char* kExtractingDialog = "dialog_extracting_data_error.message";

// A glTF binary of one empty node called `name`: a bundle, but no skater.
std::vector<uint8_t> PlainNodeGlb(const std::string& name) {
  std::string json = R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],)"
                     R"("nodes":[{"name":")" +
                     name + R"("}]})";
  while (json.size() % 4 != 0) json += ' ';
  std::vector<uint8_t> glb;
  const auto put32 = [&glb](uint32_t value) {
    for (int i = 0; i < 4; ++i) glb.push_back(static_cast<uint8_t>(value >> (8 * i)));
  };
  put32(0x46546C67u);  // "glTF"
  put32(2);
  put32(static_cast<uint32_t>(12 + 8 + json.size()));
  put32(static_cast<uint32_t>(json.size()));
  put32(0x4E4F534Au);  // "JSON"
  glb.insert(glb.end(), json.begin(), json.end());
  return glb;
}

class AssetsInstantiate : public ContentArchiveWorld {
 protected:
  ModelElement& ManAxel2() {
    return Element(AvatarType::Man, FigureSkatingAction::Axel, FigureSkatingFeature::Jump_2_Turns);
  }
  ModelElement& ManLutz3() {
    return Element(AvatarType::Man, FigureSkatingAction::Lutz, FigureSkatingFeature::Jump_3_Turns);
  }
};

// An archive on the device opens without the network: the skater of that
// element is current, its template is kept, its bundle released, and nothing
// unpacked is left beside the archive.
TEST_F(AssetsInstantiate, CachedArchiveOpensWithoutNetwork) {
  ModelElement& element = ManAxel2();
  PutArchive(element, "Man-Axel-2");
  fetcher->internet = false;
  ASSERT_TRUE(Open(element));
  ModelFigureSkater* skater = Current_skater();
  ASSERT_NE(skater, nullptr);
  EXPECT_EQ(skater->Avatar_type(), AvatarType::Man);
  EXPECT_EQ(skater->Action(), FigureSkatingAction::Axel);
  EXPECT_EQ(skater->Feature(), FigureSkatingFeature::Jump_2_Turns);
  EXPECT_EQ(element.Active_model.Get(), &skater->Object());
  EXPECT_NE(skater->Model_collider(), nullptr);
  EXPECT_EQ(after_calls, 1);
  EXPECT_EQ(error_calls, 0);
  EXPECT_FALSE(element.Is_instantiating);
  EXPECT_TRUE(fetcher->requests.empty());
  EXPECT_EQ(fetcher->catalogue_checks, 0);
  EXPECT_NE(loader->Prefab(element), nullptr);
  EXPECT_FALSE(loader->Holds_bundle(element));
  EXPECT_TRUE(Leftovers().empty());
  EXPECT_EQ(password_requests, 1);
  EXPECT_TRUE(shown_dialogs.empty());
}

int wiped_passwords = 0;

// The clear password is asked for when the archive is opened and wiped right
// after; without one the archive is kept (the configuration is at fault).
TEST_F(AssetsInstantiate, PasswordIsWipedAfterUseAndItsLackKeepsTheArchive) {
  ModelElement& element = ManAxel2();
  PutArchive(element, "Man-Axel-2");
  wiped_passwords = 0;
  PlainText::SetWipeObserverForTesting([](std::span<const char> bytes) {
    const bool zero = std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == 0; });
    // The buffer holds the text and its NUL.
    if (zero && bytes.size() == std::strlen(testing::kArchivePassword) + 1) ++wiped_passwords;
  });
  ASSERT_TRUE(Open(element));
  PlainText::SetWipeObserverForTesting(nullptr);
  EXPECT_NE(Current_skater(), nullptr);
  EXPECT_EQ(password_requests, 1);
  EXPECT_EQ(wiped_passwords, 1);

  loader->asset_bundle_password = [] { return PlainText(); };
  ::velmora::engine::CaptureSink sink;
  ASSERT_TRUE(Open(element));
  EXPECT_EQ(error_calls, 1);
  EXPECT_TRUE(sink.Contains(::velmora::engine::Severity::Error, "No archive password"));
  EXPECT_TRUE(fs::exists(loader->ArchivePath(element)));
}

// The clockwise spin mirrors the authored counterclockwise jump at the base;
// the template itself is never mirrored.
TEST_F(AssetsInstantiate, ClockwiseSpinMirrorsTheModelNotTheTemplate) {
  ModelElement& element = ManAxel2();
  PutArchive(element, "Man-Axel-2");
  for (const FigureSkatingSpin spin :
       {FigureSkatingSpin::Clockwise, FigureSkatingSpin::Counterclockwise}) {
    SCOPED_TRACE(static_cast<int>(spin));
    ASSERT_TRUE(Open(element, spin));
    ModelFigureSkater* skater = Current_skater();
    ASSERT_NE(skater, nullptr);
    const float x = skater->Model_base_transform()->Local_scale().x;
    EXPECT_EQ(x < 0.0f, spin == FigureSkatingSpin::Clockwise) << x;
    const ::velmora::engine::bundle::Template* prefab = loader->Prefab(element);
    ASSERT_NE(prefab, nullptr);
    for (const auto& node : prefab->nodes) EXPECT_GT(node.scale.x, 0.0f) << node.name;
  }
}

// A missing archive is fetched through the downloads under the name the
// element's identity gives, then opened.
TEST_F(AssetsInstantiate, MissingArchiveIsDownloadedThenOpened) {
  ModelElement& element = ManAxel2();
  const std::vector<uint8_t> archive =
      SealedArchive("Man AXEL 2 Turns", StudioBundleBytes("Man-Axel-2"));
  fetcher->List(element, "Man AXEL 2 Turns.zip", archive.size());
  fetcher->payload = archive;
  ASSERT_TRUE(Open(element));
  ASSERT_EQ(fetcher->requests.size(), 1u);
  EXPECT_EQ(fetcher->requests[0].filename, "Man AXEL 2 Turns.zip");
  EXPECT_EQ(fetcher->requests[0].file_size_in_bytes, archive.size());
  EXPECT_EQ(fetcher->requests[0].action, FigureSkatingAction::Axel);
  EXPECT_EQ(fetcher->requests[0].sha256, "5ha");
  ASSERT_NE(Current_skater(), nullptr);
  EXPECT_EQ(after_calls, 1);
  EXPECT_EQ(error_calls, 0);
}

// Before any download: no network, no catalogue entry, or a catalogue that
// names another file than the element's own archive end in on_error without
// a dialog, and nothing is fetched.
TEST_F(AssetsInstantiate, NoDownloadWithoutNetworkOrAMatchingCatalogueEntry) {
  ModelElement& element = ManAxel2();
  struct Case {
    const char* name;
    bool internet;
    const char* listed;  // null: not listed
    const char* warning;
  };
  const Case cases[] = {
      {"offline", false, "Man AXEL 2 Turns.zip", AssetsInstantiateControl::kNoInternetText},
      {"empty catalogue", true, nullptr, AssetsInstantiateControl::kNoCatalogueText},
      {"other file", true, "../../escape.zip", "nothing is downloaded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fetcher->catalogue.clear();
    fetcher->internet = c.internet;
    if (c.listed) fetcher->List(element, c.listed, 1000);
    fetcher->payload = SealedArchive("Man AXEL 2 Turns", StudioBundleBytes("Man-Axel-2"));
    error_calls = 0;
    ::velmora::engine::CaptureSink sink;
    ASSERT_TRUE(Open(element));
    EXPECT_EQ(error_calls, 1);
    EXPECT_TRUE(fetcher->requests.empty());
    EXPECT_TRUE(shown_dialogs.empty());
    EXPECT_TRUE(sink.Contains(::velmora::engine::Severity::Warning, c.warning));
    EXPECT_FALSE(element.Is_instantiating);
    EXPECT_FALSE(fs::exists(data_folder / "escape.zip"));
  }
}

// A cancelled download ends quietly: on_cancel, never on_error.
TEST_F(AssetsInstantiate, CancelledDownloadCallsOnlyOnCancel) {
  ModelElement& element = ManAxel2();
  fetcher->List(element, "Man AXEL 2 Turns.zip", 1000);
  fetcher->cancel_download = true;
  ASSERT_TRUE(Open(element));
  EXPECT_EQ(cancel_calls, 1);
  EXPECT_EQ(error_calls, 0);
  EXPECT_EQ(after_calls, 0);
  EXPECT_FALSE(control->Is_instantiating());
}

// A second element chosen while the first one downloads is ignored: the
// chosen element goes back to the first, which is then opened.
TEST_F(AssetsInstantiate, SecondChoiceWhileDownloadingIsIgnored) {
  ModelElement& first = ManAxel2();
  ModelElement& second = ManLutz3();
  PutArchive(second, "Man-Lutz-3");
  const std::vector<uint8_t> archive =
      SealedArchive("Man AXEL 2 Turns", StudioBundleBytes("Man-Axel-2"));
  fetcher->List(first, "Man AXEL 2 Turns.zip", archive.size());
  fetcher->payload = archive;
  fetcher->download_frames = 10;
  Choose(first, FigureSkatingSpin::Clockwise);
  ASSERT_TRUE(control->CheckAssetBundleAndInstantiate(&first, nullptr, nullptr, false, false,
                                                      nullptr, nullptr, [this] { ++after_calls; }));
  world.Frame(testing::kArchiveFrame);
  ASSERT_TRUE(control->Is_instantiating());
  Choose(second, FigureSkatingSpin::Counterclockwise);
  EXPECT_FALSE(control->CheckAssetBundleAndInstantiate(
      &second, nullptr, nullptr, false, false, nullptr, nullptr, [this] { ++after_calls; }));
  const ModelFigureSkaterDetails* details = models->Current_model_details();
  EXPECT_EQ(details->Action(), FigureSkatingAction::Axel);
  EXPECT_EQ(details->Feature(), FigureSkatingFeature::Jump_2_Turns);
  EXPECT_EQ(details->Spin(), FigureSkatingSpin::Clockwise);
  EXPECT_FALSE(second.Is_instantiating);
  RunUntilIdle();
  ModelFigureSkater* skater = Current_skater();
  ASSERT_NE(skater, nullptr);
  EXPECT_EQ(skater->Action(), FigureSkatingAction::Axel);
  EXPECT_LT(skater->Model_base_transform()->Local_scale().x, 0.0f);
  EXPECT_EQ(after_calls, 1);
  EXPECT_EQ(loader->Prefab(second), nullptr);
}

// A control switched off while it downloads takes the next choice again.
TEST_F(AssetsInstantiate, DisabledControlDropsTheRunningChoice) {
  ModelElement& first = ManAxel2();
  fetcher->List(first, "Man AXEL 2 Turns.zip", 1000);
  fetcher->download_frames = 100;
  ASSERT_TRUE(control->CheckAssetBundleAndInstantiate(&first, nullptr, nullptr, false, false));
  world.Frame(testing::kArchiveFrame);
  ASSERT_TRUE(first.Is_instantiating);
  control->Object().SetActive(false);
  EXPECT_FALSE(control->Is_instantiating());
  EXPECT_FALSE(first.Is_instantiating);
  control->Object().SetActive(true);
  fetcher->CancelDownloading();
  ModelElement& second = ManLutz3();
  PutArchive(second, "Man-Lutz-3");
  ASSERT_TRUE(Open(second));
  ASSERT_NE(Current_skater(), nullptr);
  EXPECT_EQ(Current_skater()->Action(), FigureSkatingAction::Lutz);
}

TEST_F(AssetsInstantiate, NullElementIsReportedAndNothingStarts) {
  ::velmora::engine::CaptureSink sink;
  EXPECT_FALSE(control->CheckAssetBundleAndInstantiate(nullptr, nullptr, nullptr, false, false));
  EXPECT_TRUE(sink.Contains(::velmora::engine::Severity::Error,
                            AssetsInstantiateControl::kNullElementText));
  EXPECT_FALSE(control->Is_instantiating());
}

// An archive published under an older generation's naming still opens.
TEST_F(AssetsInstantiate, OlderGenerationEntryNameLoads) {
  loader->generations = {BundleGenerationNaming{"1.00", "AssetBundles", ""},
                         BundleGenerationNaming{"0.90", "AssetBundles", ""}};
  ModelElement& element = ManAxel2();
  WriteBytes(loader->ArchivePath(element), SealedArchive("Man", StudioBundleBytes("Man-Axel-2")));
  ASSERT_TRUE(Open(element));
  ASSERT_NE(Current_skater(), nullptr);
  EXPECT_EQ(Current_skater()->Action(), FigureSkatingAction::Axel);
}

// Bad archives: each shows the extracting error, calls on_error, leaves no
// file half written and the model shown before stays current. An archive that
// could not be unpacked is deleted; other archives stay as they were.
TEST_F(AssetsInstantiate, BadArchivesFailWithTheExtractingDialogAndKeepTheOldModel) {
  ModelElement& good = ManAxel2();
  PutArchive(good, "Man-Axel-2");
  ASSERT_TRUE(Open(good));
  ModelFigureSkater* old_model = Current_skater();
  ASSERT_NE(old_model, nullptr);
  const std::vector<uint8_t> good_archive = ReadBytes(loader->ArchivePath(good));
  const std::vector<uint8_t>& lutz = StudioBundleBytes("Man-Lutz-3");

  // The entry renamed to leave its folder: same length, so only the name changes.
  std::vector<uint8_t> escaping = SealedArchive("xx/Man LUTZ 3 Turns", lutz);
  for (std::size_t at = 0; at + 11 <= escaping.size(); ++at) {
    if (std::memcmp(&escaping[at], "xx/Man LUTZ", 11) == 0) std::memcpy(&escaping[at], "..", 2);
  }
  std::vector<uint8_t> truncated = SealedArchive("Man LUTZ 3 Turns", lutz);
  truncated.resize(truncated.size() / 2);
  std::vector<uint8_t> flipped = SealedArchive("Man LUTZ 3 Turns", lutz);
  flipped[flipped.size() / 3] ^= 0x5a;

  struct Case {
    const char* name;
    std::vector<uint8_t> archive;
    bool archive_deleted;
    const char* reason;  // the warning that names the fault
  };
  const Case cases[] = {
      {"not a zip", std::vector<uint8_t>(4096, 0x42), true, "not a readable archive"},
      {"truncated", truncated, true, "not a readable archive"},
      // The AES check of the damaged bytes may read as a wrong password.
      {"corrupt bytes", flipped, true, "Cannot unpack Man LUTZ 3 Turns.zip"},
      {"wrong password", SealedArchive("Man LUTZ 3 Turns", lutz, "another password"), true,
       "wrong archive password"},
      {"entry leaving its folder", escaping, true, "unsafe archive entry"},
      {"only another entry", SealedArchive("Man LUTZ 3 Turns.glb", lutz), true,
       "archive without the element's bundle"},
      {"another element's skater",
       SealedArchive("Man LUTZ 3 Turns", StudioBundleBytes("Man-Axel-2")), false,
       "No model template in the bundle of Man LUTZ 3 Turns"},
      {"a bundle that is not a skater",
       SealedArchive("Man LUTZ 3 Turns", PlainNodeGlb("Man LUTZ 3 Turns")), false,
       "is no skater model"},
      {"no bundle at all", SealedArchive("Man LUTZ 3 Turns", std::vector<uint8_t>(2000, 7)), false,
       "Cannot load the bundle of Man LUTZ 3 Turns"},
  };
  ModelElement& bad = ManLutz3();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(loader->ArchivePath(bad), c.archive);
    shown_dialogs.clear();
    error_calls = 0;
    after_calls = 0;
    ::velmora::engine::CaptureSink sink;
    ASSERT_TRUE(Open(bad));
    EXPECT_TRUE(sink.Contains(::velmora::engine::Severity::Warning, c.reason));
    EXPECT_EQ(error_calls, 1);
    EXPECT_EQ(after_calls, 0);
    // Once: a refused archive is not reported twice.
    EXPECT_EQ(shown_dialogs, std::vector<std::string>{kExtractingDialog});
    EXPECT_EQ(Current_skater(), old_model);
    EXPECT_EQ(loader->Prefab(bad), nullptr);
    EXPECT_EQ(fs::exists(loader->ArchivePath(bad)), !c.archive_deleted);
    EXPECT_TRUE(Leftovers().empty());
    EXPECT_FALSE(fs::exists(data_folder / "Man LUTZ 3 Turns"));
    EXPECT_FALSE(fs::exists(data_folder / "AssetBundles" / ".." / "Man LUTZ 3 Turns"));
    EXPECT_EQ(ReadBytes(loader->ArchivePath(good)), good_archive);
    EXPECT_FLOAT_EQ(world.Time().Time_scale(), 1.0f);
    EXPECT_FALSE(bad.Is_instantiating);
  }
}

// With the application's language files the user reads the text, not its id.
TEST_F(AssetsInstantiate, FailureDialogSpeaksTheUsersLanguage) {
  world.CreateObject("Localization")->AddComponent<modules::generic::LocalizationManager>();
  ModelElement& element = ManLutz3();
  WriteBytes(loader->ArchivePath(element), std::vector<uint8_t>(512, 0));
  ASSERT_TRUE(Open(element));
  ASSERT_EQ(shown_dialogs.size(), 1u);
  EXPECT_EQ(shown_dialogs[0], "The downloaded data could not be unpacked.");
  EXPECT_EQ(error_calls, 1);
}

// Too little free space: the loader's space dialog, then the extracting
// error; the archive stays for a later try.
TEST_F(AssetsInstantiate, InsufficientSpaceShowsBothDialogsAndKeepsTheArchive) {
  ModelElement& element = ManAxel2();
  PutArchive(element, "Man-Axel-2");
  loader->free_space_bytes = [] { return std::optional<uint64_t>(400'000); };
  ASSERT_TRUE(Open(element));
  EXPECT_EQ(error_calls, 1);
  ASSERT_EQ(shown_dialogs.size(), 2u);
  EXPECT_EQ(shown_dialogs[0], "dialog_insufficient_space.message");
  EXPECT_EQ(shown_dialogs[1], kExtractingDialog);
  EXPECT_TRUE(fs::exists(loader->ArchivePath(element)));
  EXPECT_EQ(Current_skater(), nullptr);
}

// A study entry keeps its bundle, a plain one lets it go; destroying the
// model forgets the template of an archive entry.
TEST_F(AssetsInstantiate, BundleKeptOnlyWhenAskedAndForgottenWithTheModel) {
  ModelElement& element = ManAxel2();
  PutArchive(element, "Man-Axel-2");
  ASSERT_EQ(loader->LoadNow(element, false), PrefabLoadingResult::Loaded);
  EXPECT_TRUE(loader->Holds_bundle(element));
  ASSERT_EQ(loader->LoadNow(element, true), PrefabLoadingResult::Loaded);
  EXPECT_FALSE(loader->Holds_bundle(element));
  EXPECT_NE(loader->Prefab(element), nullptr);
  ASSERT_TRUE(Open(element));
  ASSERT_NE(Current_skater(), nullptr);
  assets->DestroyModel(Current_skater());
  world.Frame(testing::kArchiveFrame);
  EXPECT_EQ(models->Current_model(), nullptr);
  EXPECT_EQ(element.Active_model.Get(), nullptr);
  EXPECT_EQ(loader->Prefab(element), nullptr);
}

// Each dialog stops the application's time until its one button is pressed.
TEST_F(AssetsInstantiate, DialogsStopTimeUntilAnswered) {
  const std::pair<void (*)(AssetsInstantiateControl&), const char*> cases[] = {
      {[](AssetsInstantiateControl& c) { c.ShowExtractingDataErrorDialog(); },
       "dialog_extracting_data_error.message"},
      {[](AssetsInstantiateControl& c) { c.ShowLowMemoryDialog(); },
       "dialog_low_memory_error.message"},
      {[](AssetsInstantiateControl& c) { c.ShowInsufficientMemoryDialog(10); },
       "dialog_insufficient_memory_error.message"},
      {[](AssetsInstantiateControl& c) { c.ShowCannotWriteToStorageDialog(10); },
       "dialog_writing_to_storage_error.message"},
      {[](AssetsInstantiateControl& c) { c.ShowCannotReadStorageDialog(5); },
       "dialog_reading_from_storage_error.message"},
  };
  for (const auto& [show, message] : cases) {
    SCOPED_TRACE(message);
    show(*control);
    ASSERT_TRUE(dialog->Is_active());
    EXPECT_EQ(DialogMessage(), message);
    EXPECT_FLOAT_EQ(world.Time().Time_scale(), 0.0f);
    PressDialogButton();
    EXPECT_FALSE(dialog->Is_active());
    EXPECT_FLOAT_EQ(world.Time().Time_scale(), 1.0f);
  }
  // The loading error calls its action only once the dialog is closed.
  int errors = 0;
  control->OnAssetBundleLoadingError([&errors] { ++errors; });
  ASSERT_TRUE(dialog->Is_active());
  EXPECT_EQ(errors, 0);
  PressDialogButton();
  EXPECT_EQ(errors, 1);
  EXPECT_FALSE(dialog->Is_active());
}

TEST(ElementArchive, PlainEntryNames) {
  EXPECT_TRUE(IsPlainEntryName("Man AXEL 2 Turns"));
  EXPECT_TRUE(IsPlainEntryName("Woman AXEL 2 Turns Study"));
  for (const std::string& bad :
       {std::string(), std::string("."), std::string(".."), std::string("a/b"), std::string("a\\b"),
        std::string("../Man"), std::string("Man.."), std::string("C:Man"), std::string("c:\\Man"),
        std::string("/Man"), std::string("Man\0x", 5)}) {
    EXPECT_FALSE(IsPlainEntryName(bad)) << bad;
  }
}

// The entry's declared size is held against the cap before a byte is read.
TEST(ElementArchive, EntryAboveTheCapIsRefusedUnread) {
  const fs::path folder =
      fs::temp_directory_path() / ("velmora-element-archive-cap-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path archive = folder / "Man AXEL 2 Turns.zip";
  const std::vector<uint8_t> bundle(100'000, 1);
  WriteBytes(archive, SealedArchive("Man AXEL 2 Turns", bundle));
  const std::vector<std::string> names = {"Man AXEL 2 Turns"};
  EXPECT_EQ(UnpackElementArchive(archive, names, testing::kArchivePassword, 99'999).error,
            ElementArchiveError::Too_large);
  const UnpackedElementBundle whole =
      UnpackElementArchive(archive, names, testing::kArchivePassword, 100'000);
  EXPECT_TRUE(whole.Ok());
  EXPECT_EQ(whole.bytes, bundle);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace orvant::velmora

namespace orvant::velmora {
namespace {

// A study archive opens as a sequence beside the skater: copied under the
// parent it was asked for, its bundle kept, while the skater stays current.
TEST_F(AssetsInstantiate, StudyArchiveOpensBesideTheSkaterNotAsTheModel) {
  ModelElement& plain = ManAxel2();
  PutArchive(plain, "Man-Axel-2");
  ASSERT_TRUE(Open(plain));
  ModelFigureSkater* skater = Current_skater();
  ASSERT_NE(skater, nullptr);

  AvatarGroup* dummy = assets->GetAvatarGroup(AvatarType::Dummy);
  ASSERT_NE(dummy, nullptr);
  ModelElement study;
  study.Avatar_type = AvatarType::Dummy;
  study.Action = FigureSkatingAction::Lutz;
  study.Feature = FigureSkatingFeature::Jump_1_Turn;
  study.Option = FigureSkatingOption::Study;
  study.Spin = FigureSkatingSpin::Counterclockwise;
  dummy->Model_elements.push_back(study);
  ModelElement& entry = dummy->Model_elements.back();
  WriteBytes(loader->ArchivePath(entry),
             SealedArchive(loader->BundleName(entry),
                           study_test::TinyStudyGlb(study_test::StudyExtras())));
  engine::SceneObject* parent = world.CreateObject("Study Control");
  after_calls = 0;
  ASSERT_TRUE(control->CheckAssetBundleAndInstantiate(
      &entry, nullptr, &parent->Transform(), true, false, nullptr, nullptr,
      [this] { ++after_calls; }, nullptr, [this] { ++error_calls; }));
  RunUntilIdle();

  EXPECT_EQ(after_calls, 1);
  EXPECT_EQ(error_calls, 0);
  engine::SceneObject* sequence = entry.Active_model.Get();
  ASSERT_NE(sequence, nullptr);
  EXPECT_EQ(sequence->Name(), "Study Base");
  EXPECT_EQ(sequence->Transform().Parent(), &parent->Transform());
  EXPECT_EQ(Current_skater(), skater) << "the skater stays the current model";
  EXPECT_TRUE(skater->Object().Active_self());
  EXPECT_TRUE(loader->Holds_bundle(entry)) << "a study entry keeps its bundle";
  ASSERT_NE(loader->Prefab(entry), nullptr);
  ASSERT_NE(loader->Prefab(entry)->images, nullptr);
  EXPECT_EQ(loader->Prefab(entry)->images->size(), 1u) << "its pictures come with it";
}

}  // namespace
}  // namespace orvant::velmora
