#pragma once

// Activities: ActivityControl names a kind of sport activity; the figure-skating
// one and the manager of all activities are single instances of the level. None of
// them has behaviour beyond naming.

#include <string>

#include "core/enumerations.h"
#include "engine/core/instance_component.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

class ActivityControl : public engine::Component {
 public:
  ActivityType Activity_type() const { return activity_type; }
  const std::string& Activity_name() const { return activity_name; }

  ActivityType activity_type = ActivityType::Default;
  std::string activity_name = "Default";
};

// Registers itself as the instance when created, unless one is registered.
class ActivityControlFigureSkating : public ActivityControl {
 public:
  using InstanceType = ActivityControlFigureSkating;
  static ActivityControlFigureSkating* Instance(engine::World& world) {
    return world.Instances().Get<ActivityControlFigureSkating>();
  }
  static ActivityControlFigureSkating* Instance() {
    return engine::Instance<ActivityControlFigureSkating>::Get();
  }
};

// Stands for the set of activities.
class ActivitiesManager : public engine::InstanceComponent<ActivitiesManager> {};

}  // namespace orvant::velmora
