#pragma once

#include "support/ShotModelFixture.h"

#include "common/CommandProcessor.h"
#include "common/TimelineModel.h"
#include "editors/layout/SelectionMeasurement.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/KespColor.h"
#include "engines/ledra/properties/PropertyManager.h"

#include <QTest>
#include <QUndoStack>
#include <QWidget>

#include <boost/variant/get.hpp>

#include <memory>
#include <vector>

namespace zdtest {

using Point3 = qvtl::matl::QvPoint<3, float>;

/// A 1920 x 1080 composite shot whose layers show solids the test adds, with helpers to place
/// them and to read back what the edits wrote.
class LayoutShotFixture : public ShotModelFixture {
protected:
    void SetUp() override { BuildShot(0, 100); }

    std::shared_ptr<kesp::ledra::SolidAsset> AddSolid(int width, int height)
    {
        auto solid = kesp::ledra::SolidAsset::Create(L"Solid", kesp::ledra::KespColor(), width, height, 1.0);
        project->Assets().All().PushBack(solid);
        return solid;
    }

    /// An asset layer showing a new width x height solid. A picture is drawn centred on its
    /// layer's origin; its anchor point here is the picture's lower left corner, so that corner
    /// lies at `position` and the layer turns and scales about it.
    std::shared_ptr<kesp::ledra::AbstractLayer> AddPicture(int width, int height, Point3 position,
                                                           float rotation = 0.0f)
    {
        const auto solid = AddSolid(width, height);
        auto picture = kesp::ledra::AssetLayer::Create(solid->ID(), L"Picture", 0, 100, true, false);
        picture->Properties()->SetStaticValue("anchorPoint", Point3{-width / 2.0f, -height / 2.0f, 0.0f});
        Place(*picture, position, rotation);
        return AddLayer(picture);
    }

    static void Place(kesp::ledra::AbstractLayer& target, Point3 position, float rotation = 0.0f)
    {
        target.Properties()->SetStaticValue("position", position);
        target.Properties()->SetStaticValue("rotationZ", rotation);
    }

    static Point3 PositionOf(const kesp::ledra::AbstractLayer& target)
    {
        return boost::get<Point3>(target.Properties()->ValueAtTime("position", false, 0));
    }
    static kesp::ledra::Scale3D ScaleOf(const kesp::ledra::AbstractLayer& target)
    {
        return boost::get<kesp::ledra::Scale3D>(target.Properties()->ValueAtTime("scale", false, 0));
    }
    static float RotationOf(const kesp::ledra::AbstractLayer& target)
    {
        return boost::get<float>(target.Properties()->ValueAtTime("rotationZ", false, 0));
    }

    static std::vector<kesp::ui::common::SelectionEntry> Entries(
        const std::vector<std::shared_ptr<kesp::ledra::AbstractLayer>>& layers)
    {
        std::vector<kesp::ui::common::SelectionEntry> entries;
        for (const auto& each : layers)
            entries.push_back({each, {}});
        return entries;
    }

    std::shared_ptr<kesp::ui::common::TimelineModel> Timeline() const { return model; }
    QUndoStack& Stack() { return *document->CommandProcessor().UndoStack(); }
    /// The mouse release that ends an editing gesture.
    void EndGesture() { QTest::mouseRelease(&gestureWidget, Qt::LeftButton); }

    QWidget gestureWidget;
};

// Positions are written as floats through matrices; a thousandth of a pixel is far below what
// any of these placements can tell apart.
constexpr float kPixelTolerance = 1e-3f;

inline void ExpectPoint(const Point3& actual, float x, float y, float tolerance = kPixelTolerance)
{
    EXPECT_NEAR(actual.x, x, tolerance);
    EXPECT_NEAR(actual.y, y, tolerance);
}

} // namespace zdtest
