#pragma once

// Plain records that tie an action, feature or spin to its hashtag and localized
// text (the dictionaries' entries), to a label (the element properties' lists), and
// the questionnaire's choices. Their lists are configured in the scene.

#include "core/enumerations.h"
#include "core/localized_string.h"
#include "engine/core/weak_ref.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

// A localized hashtag attached to a screen or panel (a header component).
class Hashtag;

using modules::generic::LocalizedString;

struct LocalizedAction {
  FigureSkatingAction Action = FigureSkatingAction::None;
  engine::WeakRef<::orvant::velmora::Hashtag> Hashtag;
  LocalizedString Localized_text;
};

struct LocalizedFeature {
  FigureSkatingFeature Feature = FigureSkatingFeature::None;
  engine::WeakRef<::orvant::velmora::Hashtag> Hashtag;
  LocalizedString Localized_text;
};

struct LocalizedSpin {
  FigureSkatingSpin Spin = FigureSkatingSpin::None;
  engine::WeakRef<::orvant::velmora::Hashtag> Hashtag;
  LocalizedString Localized_text;
};

struct LocalizedActionLabel {
  FigureSkatingAction Action = FigureSkatingAction::None;
  LocalizedString Label;
};

struct LocalizedFeatureLabel {
  FigureSkatingFeature Feature = FigureSkatingFeature::None;
  LocalizedString Label;
};

struct LocalizedSpinLabel {
  FigureSkatingSpin Spin = FigureSkatingSpin::None;
  LocalizedString Label;
};

struct SexOfUser {
  LocalizedString Label;
  velmora::Sex Sex = velmora::Sex::Unknown;
};

// An age bracket in whole years, both bounds included.
struct AgeOfUser {
  LocalizedString Label;
  int Min_age = 0;
  int Max_age = 0;
};

struct ActivityKindOfUser {
  LocalizedString Label;
  ActivityKind Activity_kind = ActivityKind::Unknown;
};

}  // namespace orvant::velmora
