#pragma once

// The look every screen shares: one dark style for the overlays (fade, dialog,
// progress) and the screens built after them. Colours are straight-alpha RGBA
// 0..1; sizes are UI units of a canvas scaled from the reference resolution;
// times are unscaled seconds. Change the look here, not in the builders.

#include <string_view>

#include "engine/core/math.h"

namespace orvant::velmora::ui_style {

using velmora::engine::Vec2;
using velmora::engine::Vec4;

// Layouts are authored for a landscape phone and scaled to the window.
inline constexpr Vec2 kReferenceResolution{2400.0f, 1080.0f};
inline constexpr float kMatchWidthOrHeight = 1.0f;  // height decides

// Fonts: Inter for text, Material Icons for icons.
inline constexpr std::string_view kTextFamily = "Inter";
inline constexpr std::string_view kIconFamily = "Material Icons";

// Palette.
inline constexpr Vec4 kBackdrop{0.02f, 0.03f, 0.05f, 0.78f};   // behind dialogs and progress
inline constexpr Vec4 kFadeCover{0.03f, 0.04f, 0.06f, 1.0f};   // the whole-screen fade
inline constexpr Vec4 kWindow{0.09f, 0.10f, 0.12f, 1.0f};      // dialog window
inline constexpr Vec4 kWindowShadow{0.0f, 0.0f, 0.0f, 0.45f};  // frame around the window
inline constexpr Vec4 kWindowEdge{0.17f, 0.19f, 0.23f, 1.0f};  // hairline under the message
inline constexpr Vec4 kText{0.90f, 0.92f, 0.95f, 1.0f};
inline constexpr Vec4 kMuted{0.62f, 0.66f, 0.72f, 1.0f};
inline constexpr Vec4 kAccent{0.30f, 0.72f, 1.0f, 1.0f};
inline constexpr Vec4 kButtonPrimary{0.16f, 0.46f, 0.78f, 1.0f};
inline constexpr Vec4 kButtonSecondary{0.17f, 0.19f, 0.23f, 1.0f};
inline constexpr Vec4 kButtonText{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Vec4 kSoftShadow{0.0f, 0.0f, 0.0f, 0.35f};  // a resting button
inline constexpr Vec4 kSharpShadow{0.0f, 0.0f, 0.0f, 0.6f};  // a pressed button
inline constexpr Vec4 kCheckboxFrame{0.24f, 0.27f, 0.32f, 1.0f};

// Tints of a button's graphic by state: a little dim at rest, full when hovered.
inline constexpr Vec4 kTintNormal{0.90f, 0.90f, 0.90f, 1.0f};
inline constexpr Vec4 kTintHighlighted{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Vec4 kTintPressed{0.70f, 0.70f, 0.70f, 1.0f};
inline constexpr Vec4 kTintDisabled{0.55f, 0.55f, 0.55f, 0.6f};

// Type sizes.
inline constexpr float kMessageSize = 54.0f;
inline constexpr float kButtonCaptionSize = 50.0f;
inline constexpr float kPercentSize = 84.0f;
inline constexpr float kProgressMessageSize = 50.0f;
inline constexpr float kCheckboxLabelSize = 44.0f;

// Dialog window: the shadow frame is sized per message line count (the dynamic
// kits); the window sits inside it with kShadowMargin on every side.
inline constexpr float kShadowMargin = 20.0f;
inline constexpr Vec2 kShadowOneLine{1400.0f, 560.0f};
inline constexpr Vec2 kShadowTwoLines{1400.0f, 640.0f};
inline constexpr Vec2 kShadowThreeLines{1400.0f, 720.0f};
inline constexpr Vec2 kShadowFourLines{1400.0f, 800.0f};
inline constexpr float kWindowPadding = 64.0f;
inline constexpr float kButtonsHeight = 130.0f;
inline constexpr float kButtonWidth = 520.0f;
inline constexpr float kButtonGap = 48.0f;
inline constexpr float kButtonShadowOffset = 8.0f;
inline constexpr float kCheckboxSize = 64.0f;

// Progress overlay.
inline constexpr int kCircleCount = 12;
inline constexpr float kCirclesRadius = 190.0f;  // ring of dots
inline constexpr float kCircleSize = 30.0f;
inline constexpr Vec2 kCirclesPosition{0.0f, 110.0f};  // centre of the ring and of the percentage
inline constexpr float kCirclesPeriod = 1.2f;          // seconds of one turn
inline constexpr Vec2 kMessageProgressPosition{0.0f, -250.0f};
inline constexpr Vec2 kMessageInfoPosition{0.0f, 0.0f};
inline constexpr Vec2 kProgressButtonPosition{0.0f, -410.0f};

// Sorting orders of the overlays; a caller that must appear above a running
// fade uses the fade's order + 1.
inline constexpr int kSortingBackground = -100;
inline constexpr int kSortingCovering = 400;
inline constexpr int kSortingProgress = 900;
inline constexpr int kSortingDialog = 950;
inline constexpr int kSortingFade = 1000;
inline constexpr int kSortingLockScreen = 2000;

}  // namespace orvant::velmora::ui_style
