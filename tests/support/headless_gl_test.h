#pragma once

// HeadlessGlTest: the base of test suites that draw with the GLES renderer into
// an offscreen target. The suite shares one headless GL context; each test gets
// a fresh renderer. Tests skip where the machine offers no headless GL.
//
// A suite that sets up more overrides SetUp, calls HeadlessGlTest::SetUp() first
// and returns when IsSkipped() or HasFatalFailure().

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/gles/gl_context.h"
#include "engine/render/gles/gles_renderer.h"
#include "tests/support/test_environment.h"

namespace velmora::test {

class HeadlessGlTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    context_ = engine::render::CreateHeadlessGlContext(&context_error_).release();
  }
  static void TearDownTestSuite() {
    delete context_;
    context_ = nullptr;
  }
  void SetUp() override {
    if (context_ == nullptr) VELMORA_REQUIREMENT_MISSING("no headless GL: " << context_error_);
    ASSERT_TRUE(context_->MakeCurrent());
    std::string error;
    renderer_ = engine::render::GlesRenderer::Create({.offscreen_window = true}, &error);
    ASSERT_NE(renderer_, nullptr) << error;
  }

  static inline engine::render::GlContext* context_ = nullptr;
  static inline std::string context_error_;
  std::unique_ptr<engine::render::GlesRenderer> renderer_;
};

}  // namespace velmora::test
