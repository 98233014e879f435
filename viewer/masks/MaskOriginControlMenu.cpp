/*
 * Builds a one-item menu whose action moves a mask's anchor point to the middle of its path's
 * bounding quad, then shifts the mask's position to make up for it. Both edits go through
 * PropertyEditing, in that order, with command merging switched off around them. The weak mask and
 * model are locked when the action fires, so a menu that outlives either does nothing.
 */
#include "viewer/masks/MaskOriginControlMenu.h"

#include "common/CommandProcessor.h"
#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "inspector/PropertyEditing.h"
#include "viewer/masks/MaskCurve.h"

#include <QAction>
#include <QCoreApplication>

namespace kesp::ui::viewer {

namespace {

using Point2 = qvtl::matl::QvPoint2_32f;
using Point3 = qvtl::matl::QvPoint3_32f;

} // namespace

// The menu gets no parent widget, so Qt will not delete it along with one: whoever makes it owns
// it.
MaskOriginControlMenu::MaskOriginControlMenu(const std::shared_ptr<ledra::Mask>& mask,
                                             const std::shared_ptr<composition::CompositionModel>& model)
    : QMenu(nullptr)
    , m_mask(mask)
    , m_model(model)
{
    QAction* centre = addAction(QCoreApplication::translate("MaskOriginControlMenu", "Center Anchor Point"));
    connect(centre, &QAction::triggered, this, &MaskOriginControlMenu::CenterAnchorPoint);
}

MaskOriginControlMenu::~MaskOriginControlMenu() = default;

void MaskOriginControlMenu::CenterAnchorPoint()
{
    const auto model = m_model.lock();
    const auto mask = m_mask.lock();
    if (!model || !mask)
        return;
    const int frame = model->ObjectPlayheadTime(mask->ID());
    const RotatedRect quad = MaskPathBoundingQuad(*mask->Path(), frame);
    // A pointless path bounds nothing: there is no centre to move the anchor to.
    if (quad.IsEmpty())
        return;
    Point2 c{0.0f, 0.0f};
    for (const auto& corner : quad.corners) {
        c.x += corner.x / 4.0f;
        c.y += corner.y / 4.0f;
    }
    const auto& properties = *mask->Properties();
    const auto a0 = boost::get<Point2>(properties.ValueAtTime("anchorPoint", false, frame));
    const Point2 d{c.x - a0.x, c.y - a0.y};
    // Two undo steps: the position's edit must not fold into the anchor's.
    const auto document = model->Document();
    common::CommandProcessor* processor = document ? &document->CommandProcessor() : nullptr;
    const bool merging = processor && processor->MergeEnabled();
    // Merging is off for both edits and goes back to its earlier state afterwards, which may
    // itself have been off.
    if (processor)
        processor->SetMergeEnabled(false);
    common::PropertyEditing::SetValue(model, mask, "anchorPoint", ledra::PropertyValue(Point2{a0.x + d.x, a0.y + d.y}));
    const auto m = mask->TransformationAtTime(frame, true);
    const auto p0 = boost::get<Point2>(properties.ValueAtTime("position", false, frame));
    // Subtracting the transformed origin cancels the translation and leaves the shift scaled and
    // turned as the mask is. At a scale of 2, an anchor shift of (10, 0) gives moved - origin =
    // (20, 0), so the position moves by 20.
    const Point3 moved = m.TransformPoint(Point3{d.x, d.y, 0.0f});
    const Point3 origin = m.TransformPoint(Point3{0.0f, 0.0f, 0.0f});
    common::PropertyEditing::SetValue(
        model, mask, "position", ledra::PropertyValue(Point2{p0.x + moved.x - origin.x, p0.y + moved.y - origin.y}));
    if (processor)
        processor->SetMergeEnabled(merging);
}

} // namespace kesp::ui::viewer
