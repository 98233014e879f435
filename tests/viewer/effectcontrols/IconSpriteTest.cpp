#include <GL/glew.h>

#include "../ControlPaintFixture.h"

#include "viewer/controls/ControlManager.h"
#include "viewer/effectcontrols/IconSprite.h"

#include <array>

using kesp::ui::viewer::IconSprite;

class IconSpriteTest : public zdtest::ControlPaintFixture { };

TEST_F(IconSpriteTest, HalfSizesAreTruncated)
{
    BuildLayers(1);
    const float centre[2] = {100, 50};
    const IconSprite sprite(33, 17, centre, proxy, manager);
    // An icon 33 wide has half width 16: a 32-wide quad, 17 high a 16-high one.
    EXPECT_EQ(sprite.Vertices(), (std::vector<float>{84, 42, 0, 1, 116, 42, 1, 1, 84, 58, 0, 0, 116, 58, 1, 0}));
}

TEST_F(IconSpriteTest, ADrawLeavesBlendingOffAndTheFiltersLinear)
{
    BuildLayers(1);
    proxy->SetWidgetSize(64, 64);
    PaintInto(64, 64);
    const auto texture = manager->Texture(0);
    ASSERT_TRUE(texture);
    // Whatever the texture was set to before, the draw leaves it filtered linearly.
    glBindTexture(GL_TEXTURE_2D, texture->Name());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glEnable(GL_BLEND);
    const float centre[2] = {32, 32};
    IconSprite(16, 16, centre, proxy, manager).Draw(texture);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    glBindTexture(GL_TEXTURE_2D, texture->Name());
    GLint minFilter = 0, magFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(minFilter, GL_LINEAR);
    EXPECT_EQ(magFilter, GL_LINEAR);
    // The icon was drawn: some pixel under the quad is no longer clear.
    std::vector<unsigned char> pixels(16 * 16 * 4);
    glReadPixels(24, 24, 16, 16, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    int covered = 0;
    for (size_t i = 3; i < pixels.size(); i += 4)
        covered += pixels[i] > 0;
    EXPECT_GT(covered, 0);
}
