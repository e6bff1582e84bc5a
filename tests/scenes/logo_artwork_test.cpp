#include "scenes/logo_artwork.h"

#include <gtest/gtest.h>

namespace orvant::velmora::scenes {
namespace {

int Alpha(const LogoPicture& p, int x, int y) {
  return p.pixels[(static_cast<std::size_t>(y) * p.width + x) * 4 + 3];
}

// Share of pixels at least half covered.
double Covered(const LogoPicture& p) {
  int covered = 0;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) covered += Alpha(p, x, y) >= 128;
  }
  return static_cast<double>(covered) / (p.width * p.height);
}

TEST(LogoArtwork, CompanyMarkIsARingWithClearCornersAndCentre) {
  const LogoPicture mark = DrawCompanyMark(256);
  ASSERT_EQ(mark.pixels.size(), 256u * 256u * 4u);
  EXPECT_EQ(Alpha(mark, 0, 0), 0);
  EXPECT_EQ(Alpha(mark, 255, 255), 0);
  EXPECT_EQ(Alpha(mark, 128, 128), 0);         // the ring's hole
  EXPECT_EQ(Alpha(mark, 128 - 91, 128), 255);  // on the ring, left of the centre
  const double covered = Covered(mark);
  EXPECT_GT(covered, 0.15);
  EXPECT_LT(covered, 0.45);
}

TEST(LogoArtwork, ApplicationMarkIsAnOpaqueTileWithALightTrace) {
  const LogoPicture mark = DrawApplicationMark(256);
  EXPECT_EQ(Alpha(mark, 0, 0), 0);  // rounded corner
  EXPECT_EQ(Alpha(mark, 128, 20), 255);
  EXPECT_GT(Covered(mark), 0.8);
  // The trace is drawn light on the dark tile somewhere along the middle row.
  int light = 0;
  for (int x = 0; x < 256; ++x) {
    const std::uint8_t* p = &mark.pixels[(128u * 256u + x) * 4];
    light += p[0] > 200 && p[1] > 200 && p[2] > 200;
  }
  EXPECT_GT(light, 4);
}

}  // namespace
}  // namespace orvant::velmora::scenes
