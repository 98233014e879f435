/*
 * Pins the arithmetic and the numbers of the engine's value types. KespColor is built from display
 * or linear channels, as its last constructor argument says, and read back in either form against
 * worked sRGB figures. Sizes and rotations are compared with a tolerance, and enumerators with the
 * integers they stand for.
 */
#include "engines/ledra/core/Enumerations.h"
#include "engines/ledra/core/KespColor.h"
#include "engines/ledra/core/Orientation3D.h"
#include "engines/ledra/core/Scale3D.h"

#include <gtest/gtest.h>

using namespace kesp::ledra;

TEST(KespColor, DisplayAndLinearChannels)
{
    const KespColor display(0.5f, 0.0f, 1.0f, 0.25f, false);
    EXPECT_EQ(display.R(false), 0.5f);
    EXPECT_NEAR(display.R(true), 0.214041f, 1e-5f); // sRGB 0.5 in linear light
    EXPECT_EQ(display.G(true), 0.0f);
    EXPECT_NEAR(display.B(true), 1.0f, 1e-6f);
    EXPECT_EQ(display.A(), 0.25f) << "alpha is never converted";

    const KespColor linear(0.5f, 0.5f, 0.5f, 1.0f, true);
    EXPECT_NEAR(linear.R(false), 0.735357f, 1e-5f);
    EXPECT_NEAR(linear.R(true), 0.5f, 1e-5f); // float pow round trip
    for (int i = 0; i <= 100; ++i) {
        const float c = static_cast<float>(i) / 100.0f;
        EXPECT_NEAR(KespColor::FromLinear(KespColor::ToLinear(c)), c, 1e-5f) << c; // float pow round trip
    }

    KespColor edited;
    edited.SetG(0.5f, true);
    EXPECT_NEAR(edited.G(false), 0.735357f, 1e-5f);
    // A difference of about 1e-6 in red counts as equal, a hundredth in alpha does not.
    EXPECT_EQ(KespColor(1, 1, 1, 1, false), KespColor(1.000001f, 1, 1, 1, false));
    EXPECT_NE(KespColor(1, 1, 1, 1, false), KespColor(1, 1, 1, 0.99f, false));
}

TEST(Scale3DAndOrientation3D, TolerantEquality)
{
    EXPECT_EQ(Scale3D(), Scale3D(100.0, 100.0, 100.0));
    // Near 1e20 neighbouring doubles lie 16384 apart, so these two values do differ, by 1e-13 of
    // their size. They are equal while the next pair, 1e-9 of its size apart, is not: the
    // tolerance grows with the value.
    EXPECT_EQ(Scale3D(1e20, 0, 0), Scale3D(1e20 + 1e7, 0, 0));
    EXPECT_NE(Scale3D(1000, 0, 0), Scale3D(1000.000001, 0, 0));
    EXPECT_EQ(Orientation3D(10.0f, 0.0f, 0.0f), Orientation3D(10.00001f, 0.0f, 0.0f));
    EXPECT_NE(Orientation3D(10.0f, 0.0f, 0.0f), Orientation3D(10.001f, 0.0f, 0.0f));
}

TEST(Enumerations, CodesCallersCompare)
{
    EXPECT_EQ(BPC_8BitInteger, 1000);
    EXPECT_EQ(BPC_32BitFloat, 1002);
    EXPECT_EQ(Blend_Luminosity, 19);
    EXPECT_EQ(LabelNumber_None, -1);
    EXPECT_EQ(LabelNumber_15, 15);
    EXPECT_EQ(LayerDimensions_3DUnrolled, 2);
    EXPECT_EQ(AutoOrient_TowardsTargetPosition, 4);
    EXPECT_EQ(AutoOrientPathAxis_Z, 3);
    EXPECT_EQ(LightType_Spot, 3);
    EXPECT_EQ(LayerType_Model3D, 7);
    EXPECT_EQ(TimeFormat_Frames, 1001);
    EXPECT_EQ(SnapMode_Off, 1001);
    EXPECT_EQ(PAR_Custom, 8);
    EXPECT_EQ(VideoFrameRate_30, 5);
    EXPECT_EQ(ProxyQuality_Quality, 2);
}
