/*
 * Draws a study as a contact sheet: one cell per requested time, filled left to right and then
 * down, all in a single raster. For each time the camera comes from the sequence's keys and the
 * pose from its clip, and both the ice and the skinned meshes pass through the same projection
 * into the cell's pixels. Cells share one colour and depth buffer, so each is wiped before its
 * grid, skater and caption are drawn, in that order.
 */
#include "tools/studio/study_preview.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

#include "tools/studio/trail_recording.h"

namespace velmora::studio {

namespace {

const Vec3 kBackground{0.86f, 0.90f, 0.95f};
const Vec3 kGrid{0.70f, 0.78f, 0.88f};
const Vec3 kInk{0.15f, 0.17f, 0.22f};

std::string Upper(const std::string& text) {
  std::string out;
  // toupper is undefined for negative values, which a plain char can hold for bytes above 127,
  // hence the cast.
  for (char c : text) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

SoftwareRasterizer DrawStudySheet(const Avatar& avatar, const StudySequence& sequence,
                                  const std::vector<float>& times, int columns, int cell_width,
                                  int cell_height) {
  columns = std::max(1, columns);
  // Rounds up, so 7 times in 3 columns give (7 + 2) / 3 = 3 rows; no times still give one row.
  const int rows = std::max(1, static_cast<int>((times.size() + columns - 1) / columns));
  SoftwareRasterizer r(columns * cell_width, rows * cell_height, kBackground);
  const float aspect = static_cast<float>(cell_width) / static_cast<float>(cell_height);
  for (size_t i = 0; i < times.size(); ++i) {
    const int x0 = static_cast<int>(i % columns) * cell_width;
    const int y0 = static_cast<int>(i / columns) * cell_height;
    const float t = times[i];
    const StudyCameraKey camera = CameraAt(sequence.camera, t);
    // Maps -1..1 to the cell, with y flipped because pixels run down; z stays the depth in metres.
    // A point behind the camera comes back at the cell's middle, so callers must test z before
    // drawing.
    const auto to_pixels = [&](Vec3 p) {
      const Vec3 q = ProjectThroughCamera(camera, aspect, p);
      return Vec3(x0 + (q.x + 1.0f) * 0.5f * cell_width, y0 + (1.0f - q.y) * 0.5f * cell_height,
                  q.z);
    };
    r.ClearDepth(x0, y0, x0 + cell_width, y0 + cell_height);
    r.FillRect(x0, y0, x0 + cell_width, y0 + cell_height, kBackground);

    // The ice: a metre grid around the point the camera looks at.
    const Pose pose = SampleClip(sequence.clip, t);
    const std::vector<JointWorld> world = ComputeWorld(avatar.skeleton, pose);
    const Vec3 centre = world[0].position;
    // Whole metres keep the lines fixed on the ice while the skater moves: a root at x = 3.4 gives
    // lines from -9 to 15.
    const float gx = std::round(centre.x), gz = std::round(centre.z);
    for (int k = -12; k <= 12; ++k) {
      for (int axis = 0; axis < 2; ++axis) {
        // Metre-long pieces let one that is too near or leaves the cell drop out alone, not the
        // whole line.
        for (int s = -12; s < 12; ++s) {
          const Vec3 a = axis == 0 ? Vec3(gx + k, 0.0f, gz + s) : Vec3(gx + s, 0.0f, gz + k);
          const Vec3 b =
              axis == 0 ? Vec3(gx + k, 0.0f, gz + s + 1) : Vec3(gx + s + 1, 0.0f, gz + k);
          const Vec3 pa = to_pixels(a), pb = to_pixels(b);
          if (pa.z <= 0.2f || pb.z <= 0.2f) continue;
          const auto inside = [&](Vec3 p) {
            return p.x >= x0 && p.x < x0 + cell_width && p.y >= y0 && p.y < y0 + cell_height;
          };
          if (inside(pa) && inside(pb)) r.DrawLine({pa.x, pa.y}, {pb.x, pb.y}, kGrid);
        }
      }
    }

    // The skater, lit from over the camera's shoulder.
    const std::vector<Mat4> skin = SkinMatrices(avatar.skeleton, world);
    const Vec3 towards_camera = glm::normalize(camera.position - camera.target);
    const Vec3 light = glm::normalize(towards_camera + Vec3(0.0f, 0.8f, 0.0f));
    const SkinnedMesh* meshes[] = {&avatar.body, &avatar.skates[0], &avatar.skates[1]};
    for (const SkinnedMesh* mesh : meshes) {
      std::vector<Vec3> positions, normals;
      SkinMesh(*mesh, skin, positions, normals);
      std::vector<Vec3> screen(positions.size()), shade(positions.size());
      for (size_t v = 0; v < positions.size(); ++v) {
        screen[v] = to_pixels(positions[v]);
        // Surfaces turned away from the light keep 0.3 of their colour.
        shade[v] = mesh->colours[v] * (0.3f + 0.7f * std::max(0.0f, glm::dot(normals[v], light)));
      }
      for (size_t k = 0; k + 2 < mesh->indices.size(); k += 3) {
        const uint32_t a = mesh->indices[k], b = mesh->indices[k + 1], c = mesh->indices[k + 2];
        if (screen[a].z <= 0.05f || screen[b].z <= 0.05f || screen[c].z <= 0.05f) continue;
        r.DrawTriangle(screen[a], screen[b], screen[c], shade[a], shade[b], shade[c]);
      }
    }

    // The time and the title of the panel shown then.
    char label[64];
    std::snprintf(label, sizeof label, "%.1f S", t);
    std::string caption = label;
    for (const StudyPanel& panel : sequence.panels) {
      // Where two panels meet, the later one wins; the last also covers times at or past the end.
      if (panel.start <= t && (t < panel.end || panel.end >= sequence.Duration())) {
        caption += "  " + Upper(panel.title[0]);
        break;
      }
    }
    r.DrawText(x0 + 6, y0 + 6, caption.c_str(), kInk, 2);
    r.DrawLine({float(x0), float(y0)}, {float(x0 + cell_width - 1), float(y0)}, kInk);
    r.DrawLine({float(x0), float(y0)}, {float(x0), float(y0 + cell_height - 1)}, kInk);
  }
  return r;
}

}  // namespace velmora::studio
