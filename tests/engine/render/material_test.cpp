/*
 * Checks that a shader name decides a material's shading flags, draw queue, property set and
 * default values, and that a copy is independent of its source. The tests start from
 * Material::Create, whose result carries a material together with a success state and an error
 * text. Properties are then written and read by name or by id, with the setters' return value
 * telling whether the shader declares the property.
 */
#include "engine/render/material.h"

#include <gtest/gtest.h>

namespace velmora::engine::render {
namespace {

TEST(MaterialShaders, NamesResolveWithOptionalSkinnedSuffix) {
  struct Case {
    const char* name;
    bool found;
    bool lit;
    bool transparent;
  };
  // The "/Skinned" suffix changes neither flag and is accepted once, after a known base name.
  // Matching is case-sensitive, so "lit" fails where "Lit" succeeds.
  const Case cases[] = {
      {"Unlit", true, false, false},
      {"Lit", true, true, false},
      {"Lit/Skinned", true, true, false},
      {"Transparent", true, false, true},
      {"Transparent/Lit", true, true, true},
      {"Transparent/Lit/Skinned", true, true, true},
      {"lit", false, false, false},
      {"/Skinned", false, false, false},
      {"", false, false, false},
      {"Lit/Skinned/Skinned", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MaterialResult result = Material::Create(c.name);
    // A material comes back even when the name is unknown, and both branches below dereference it,
    // so this has to stop the test on null.
    ASSERT_NE(result.material, nullptr);
    EXPECT_EQ(result.Ok(), c.found);
    if (!c.found) {
      EXPECT_EQ(result.error, std::string("unknown shader: ") + c.name);
      EXPECT_TRUE(result.material->Shader().is_error);
      // The fallback is opaque magenta, which makes an unresolved shader visible on screen.
      EXPECT_EQ(result.material->Color(), Vec4(1, 0, 1, 1));
      continue;
    }
    EXPECT_EQ(result.material->Is_lit(), c.lit);
    EXPECT_EQ(result.material->Is_transparent(), c.transparent);
    EXPECT_EQ(result.material->Render_queue(), c.transparent ? kTransparentQueue : kOpaqueQueue);
  }
}

TEST(MaterialProperties, OnlyDeclaredPropertiesExist) {
  auto lit = Material::Create("Lit").material;
  auto transparent = Material::Create("Transparent").material;
  EXPECT_TRUE(lit->HasProperty("_Color"));
  EXPECT_TRUE(lit->HasProperty("_EmisColor"));
  EXPECT_TRUE(lit->HasProperty("_Glossiness"));
  EXPECT_FALSE(lit->HasProperty("_TintColor"));
  EXPECT_TRUE(transparent->HasProperty("_TintColor"));
  EXPECT_FALSE(transparent->HasProperty("_Glossiness"));

  // Writing an undeclared property returns false and stores nothing, so reading it back still
  // gives zero.
  EXPECT_FALSE(lit->SetColor("_TintColor", Vec4(1, 0, 0, 1)));
  EXPECT_EQ(lit->GetColor("_TintColor"), Vec4(0.0f));
  EXPECT_FALSE(transparent->SetFloat("_Glossiness", 0.9f));
  EXPECT_EQ(transparent->GetFloat("_Glossiness"), 0.0f);

  EXPECT_TRUE(lit->SetColor("_Color", Vec4(0.1f, 0.2f, 0.3f, 1.0f)));
  // Written by name and read by id: both routes reach the same value.
  EXPECT_EQ(lit->GetColor(PropertyToId("_Color")), Vec4(0.1f, 0.2f, 0.3f, 1.0f));
  EXPECT_FLOAT_EQ(lit->GetFloat("_Glossiness"), 0.5f);
  EXPECT_TRUE(lit->SetFloat(Material::kGlossiness, 0.8f));
  EXPECT_FLOAT_EQ(lit->GetFloat("_Glossiness"), 0.8f);
  // Setting one colour leaves the others alone.
  EXPECT_TRUE(transparent->SetColor("_Color", Vec4(0, 1, 0, 1)));
  EXPECT_EQ(transparent->GetColor("_TintColor"), Vec4(1.0f));
}

TEST(MaterialCopy, CopyHasOwnIdentityAndNeverAliases) {
  auto original = Material::Create("Transparent/Lit").material;
  original->SetColor("_Color", Vec4(0.5f, 0.5f, 0.5f, 0.5f));
  original->SetFloat("_Glossiness", 0.25f);
  original->Main_texture(TextureId{7});
  // A queue set by hand, not derived from the shader name, so the copy has to carry the stored
  // value over.
  original->Render_queue(3005);
  original->Double_sided(true);

  auto copy = original->Copy();
  EXPECT_NE(copy->Id(), original->Id());
  EXPECT_NE(copy.get(), original.get());
  EXPECT_EQ(copy->Shader_name(), "Transparent/Lit");
  EXPECT_EQ(copy->Color(), Vec4(0.5f, 0.5f, 0.5f, 0.5f));
  EXPECT_FLOAT_EQ(copy->GetFloat("_Glossiness"), 0.25f);
  EXPECT_EQ(copy->Main_texture(), TextureId{7});
  EXPECT_EQ(copy->Render_queue(), 3005);
  EXPECT_TRUE(copy->Double_sided());

  // Changing the copy and then reading the original would expose property storage shared between
  // the two.
  copy->SetColor("_Color", Vec4(1, 0, 0, 1));
  copy->SetFloat("_Glossiness", 1.0f);
  EXPECT_EQ(original->Color(), Vec4(0.5f, 0.5f, 0.5f, 0.5f));
  EXPECT_FLOAT_EQ(original->GetFloat("_Glossiness"), 0.25f);
  EXPECT_NE(copy->Copy()->Id(), copy->Id());
}

}  // namespace
}  // namespace velmora::engine::render
