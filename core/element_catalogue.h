#pragma once

// The default element catalogue: the avatar groups Dummy, Man and Woman, in that
// order, each with the same 25 elements (Axel with one to four turns and the waltz
// jump, then Flip, Loop, Lutz, Salchow and ToeLoop with one to four turns), all
// plain (option None), counterclockwise and coming from content bundles. The
// clockwise direction has no entries: it is shown by mirroring the plain model.
// The avatar group record of the carousel is built from these defaults.

#include <vector>

#include "core/enumerations.h"
#include "core/model_element.h"

namespace orvant::velmora {

struct DefaultAvatarGroup {
  AvatarType Avatar_type = AvatarType::Dummy;
  // Indices into the avatar and the recording colour palettes.
  int Avatar_color_index = 0;
  int Recording_color_index = 0;
  // Body parts of the group's trail kits, in kit order.
  std::vector<BodyPart> Trail_body_parts;
  std::vector<ModelElement> Model_elements;
};

class ElementCatalogue {
 public:
  // The 25 elements of one avatar, in catalogue order.
  static std::vector<ModelElement> DefaultModelElements(AvatarType avatar);
  // Dummy, Man and Woman with their elements, trail kits and colour indices.
  static std::vector<DefaultAvatarGroup> DefaultAvatarGroups();
};

}  // namespace orvant::velmora
