/*
 * Checks the registry that turns named state fields into a JSON object. Each field is a callback
 * that returns ready-made JSON text, and it stays registered for as long as its handle lives. The
 * tests follow handles through scopes, moves and resets and read the output back with a JSON
 * parser.
 */
#include "engine/host/state_registry.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace velmora::engine::host {
namespace {

TEST(StateRegistry, WritesValidJsonOfLiveFields) {
  StateRegistry registry;
  int clicks = 0;
  // Captured by reference and called only when the JSON is written, so the output shows 3 and not
  // the 0 of this moment.
  StateField a = registry.AddStateField("tour.button_clicks", [&] { return JsonNumber(clicks); });
  // JSON forbids raw control characters and bare quotes in strings, so these must be escaped to
  // survive the parse.
  StateField b = registry.AddStateField("level", [] { return JsonString("tour \"one\"\n\x01"); });
  StateField c = registry.AddStateField("time", [] { return JsonNumber(1.5); });
  // 0.0 / 0.0 is NaN, which JSON can't express, so it is written as null.
  StateField d = registry.AddStateField("bad", [] { return JsonNumber(0.0 / 0.0); });
  clicks = 3;
  const nlohmann::json json = nlohmann::json::parse(registry.ToJson());
  EXPECT_EQ(json["tour.button_clicks"], 3);
  EXPECT_EQ(json["level"], "tour \"one\"\n\x01");
  EXPECT_DOUBLE_EQ(json["time"].get<double>(), 1.5);
  EXPECT_TRUE(json["bad"].is_null());
}

TEST(StateRegistry, FieldLeavesWithItsHandleAndLaterNameWins) {
  StateRegistry registry;
  StateField first = registry.AddStateField("x", [] { return JsonNumber(1); });
  {
    StateField second = registry.AddStateField("x", [] { return JsonNumber(2); });
    EXPECT_EQ(nlohmann::json::parse(registry.ToJson())["x"], 2);
  }
  // The later field only hid the first one; once its handle is gone the first shows again.
  EXPECT_EQ(nlohmann::json::parse(registry.ToJson())["x"], 1);
  // The registration moves along with the handle, so the field must neither vanish nor stay tied
  // to the moved-from one.
  StateField moved = std::move(first);
  EXPECT_EQ(nlohmann::json::parse(registry.ToJson())["x"], 1);
  moved.Reset();
  EXPECT_EQ(registry.ToJson(), "{}\n");
}

TEST(StateRegistry, HandleOutlivingRegistryIsHarmless) {
  StateField field;
  {
    StateRegistry registry;
    field = registry.AddStateField("x", [] { return JsonBool(true); });
    EXPECT_TRUE(field.Connected());
  }
  // The registry's end disconnects the handle, whose own destructor then runs with no registry
  // left.
  EXPECT_FALSE(field.Connected());
}

TEST(StateRegistry, UnwritablePathIsAnError) {
  StateRegistry registry;
  std::string error;
  EXPECT_FALSE(registry.WriteJson("/nonexistent-dir/state.json", &error));
  EXPECT_NE(error.find("/nonexistent-dir/state.json"), std::string::npos);
}

}  // namespace
}  // namespace velmora::engine::host
