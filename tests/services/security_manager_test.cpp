/*
 * Checks how SecurityManager delays the wiping of clear texts and how its scrambling key behaves.
 * ClearText queues a text, and the next world frame wipes it, so code in the current frame can
 * still use it. The key tests need no world or manager, because the key is static.
 */
#include "services/security_manager.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "services/plain_text.h"

namespace orvant::velmora {
namespace {

namespace engine = ::velmora::engine;

class SecurityManagerTest : public ::testing::Test {
 protected:
  engine::World world;
  // Declaration order matters: the world exists before its scope, and the manager is created
  // inside both. Destruction runs in reverse, so the scope ends before the world.
  engine::World::Scope scope{world};
  SecurityManager* manager =
      world.CreateObject("Security Manager")->AddComponent<SecurityManager>();
};

TEST_F(SecurityManagerTest, IsTheWorldsInstance) {
  EXPECT_EQ(SecurityManager::Instance(world), manager);
}

TEST_F(SecurityManagerTest, ClearTextKeepsTheTextForTheCurrentFrameAndWipesItOnTheNext) {
  world.Frame(1.0f / 60.0f);
  manager->ClearText(PlainText::Copy("user:password"));
  manager->ClearText(PlainText::Copy("http://host/path"));
  EXPECT_EQ(manager->Pending_wipes(), 2u);
  world.Frame(1.0f / 60.0f);
  EXPECT_EQ(manager->Pending_wipes(), 0u);
  // A later text gets its own wipe.
  manager->ClearText(PlainText::Copy("again"));
  EXPECT_EQ(manager->Pending_wipes(), 1u);
  world.Frame(1.0f / 60.0f);
  EXPECT_EQ(manager->Pending_wipes(), 0u);
}

TEST_F(SecurityManagerTest, ADisabledManagerWipesAtOnce) {
  manager->ClearText(PlainText::Copy("pending"));
  // Disabling wipes what is already queued, and a text handed over afterwards is never queued.
  manager->SetEnabled(false);
  EXPECT_EQ(manager->Pending_wipes(), 0u);
  manager->ClearText(PlainText::Copy("now"));
  EXPECT_EQ(manager->Pending_wipes(), 0u);
}

TEST(SecurityManagerKey, EachProcessDrawsAKeyThatCanBeSet) {
  const uint16_t drawn = SecurityManager::Advanced_key();
  SecurityManager::SetAdvancedKey(static_cast<uint16_t>(drawn + 1));
  EXPECT_EQ(SecurityManager::Advanced_key(), static_cast<uint16_t>(drawn + 1));
  const std::u16string scrambled = SecurityManager::Encrypt("k", EncryptionType::Advanced);
  // Restores the drawn key and also sets up the mismatch. The text was scrambled with drawn + 1,
  // so 'k' (0x6B) reads back as 0x6A, "j", whatever key was drawn, even across the 16-bit wrap.
  SecurityManager::SetAdvancedKey(drawn);
  // Read with another key, the text is another text.
  EXPECT_NE(SecurityManager::Decrypt(scrambled, EncryptionType::Advanced).View(), "k");
}

}  // namespace
}  // namespace orvant::velmora
