/*
 * Answers which side a body part lies on from one constant table, scanned from the front;
 * Body_to_side_comformity() hands out that same table by reference.
 */
#include "core/human_pose_description.h"

namespace orvant::velmora {

namespace {
using P = BodyPart;
constexpr BodySide C = BodySide::Central_axle;
constexpr BodySide L = BodySide::Left_side;
constexpr BodySide R = BodySide::Right_side;

// The size is fixed at 22: an extra pair does not compile, while a missing one leaves a default
// pair, Head on Central_axle, at the end.
constexpr std::array<BodyToSideConformity, 22> kTable = {{
    {P::Head, C},      {P::Nose, C},   {P::Neck, C},      {P::Chest, C},  {P::Spine, C},
    {P::LEye, L},      {P::LEar, L},   {P::LShoulder, L}, {P::LElbow, L}, {P::LWrist, L},
    {P::LHip, L},      {P::LKnee, L},  {P::LAnkle, L},    {P::REye, R},   {P::REar, R},
    {P::RShoulder, R}, {P::RElbow, R}, {P::RWrist, R},    {P::RHip, R},   {P::RKnee, R},
    {P::RAnkle, R},    {P::Body, C},
}};
}  // namespace

const std::array<BodyToSideConformity, 22>& HumanPoseDescription::Body_to_side_comformity() {
  return kTable;
}

BodySide HumanPoseDescription::GetBodySideFor(BodyPart body_part) {
  for (const BodyToSideConformity& pair : kTable) {
    if (pair.Body_part == body_part) return pair.Body_side;
  }
  return BodySide::Central_axle;
}

}  // namespace orvant::velmora
