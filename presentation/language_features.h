#pragma once

// LanguageFeatures: what the application keeps per language besides its texts —
// whether it has texts at all, the web pages opened in that language and the
// layout numbers of the items whose length differs between languages.

#include <cstdint>
#include <string>

#include "core/system_language.h"
#include "engine/core/math.h"

namespace orvant::velmora::modules::generic {

struct LanguageFeatures {
  SystemLanguage Language = SystemLanguage::Unknown;
  // Only such languages can become current.
  bool Localized_in_the_project = false;
  std::string Url_site_main_page;
  std::string Url_license_agreement_page;
  std::string Url_privacy_policy_page;
  std::string Url_write_to_developer;
  float Line_spacing_of_privacy_policy_item = 1.0f;
  float Width_of_license_agreement_item = 0.0f;
  float Width_of_privacy_policy_item = 0.0f;
  ::velmora::engine::Vec2 Button_first_privacy_policy_position{0.0f, -52.5f};
  ::velmora::engine::Vec2 Button_second_privacy_policy_position{155.0f, -40.0f};
  // Character code that ends a line of a dialog message.
  int32_t new_line_code = 10;

  int32_t New_line_code() const { return new_line_code; }
};

}  // namespace orvant::velmora::modules::generic
