/*
 * Builds the right-click menu of a motion path point and turns its entries into key frame
 * commands. The constructor wires two interpolation submenus, a lock toggle and a remove entry to
 * handlers that look the timeline model up again at the moment they fire. Before each showing,
 * SyncToSelection reads the selected key frames and sets the enabled and checked states from them.
 * The menu keeps no key frames between the two, so a command acts on whatever the model has
 * selected when the entry is chosen.
 */
#include "viewer/controls/MotionPathPointContextMenu.h"

#include "commands/KeyFrameActions.h"
#include "common/TimelineModel.h"
#include "common/rows/TimelineSelection.h"
#include "composition/actions/KeyFrameSpatialTypeActionGroup.h"
#include "composition/actions/KeyFrameTypeActionGroup.h"
#include "engines/ledra/properties/KeyFrame.h"

#include <QAction>

namespace kesp::ui::viewer {

namespace {

// Gives null both when the model has been destroyed and when it is not a TimelineModel, so callers
// need one check for either case.
std::shared_ptr<common::TimelineModel> Timeline(const std::weak_ptr<common::CommonModel>& model)
{
    return std::dynamic_pointer_cast<common::TimelineModel>(model.lock());
}

} // namespace

MotionPathPointContextMenu::MotionPathPointContextMenu(const std::shared_ptr<common::CommonModel>& model)
    : QMenu(nullptr)
    , m_model(model)
{
    using common::KeyFrameActions;
    // Both groups are children of the menu, so Qt deletes them along with it.
    m_temporalGroup = new composition::KeyFrameTypeActionGroup(this);
    m_spatialGroup = new composition::KeyFrameSpatialTypeActionGroup(this);

    QMenu* temporal = addMenu(tr("Temporal Interpolation"));
    temporal->addActions(m_temporalGroup->actions());
    connect(m_temporalGroup, &composition::KeyFrameTypeActionGroup::TypeChanged, this,
            [this](ledra::KeyFrame::KeyFrameTemporalType type) {
                if (const auto timeline = Timeline(m_model))
                    KeyFrameActions::SetTemporalType(timeline, type);
            });

    QMenu* spatial = addMenu(tr("Spatial Interpolation"));
    spatial->addActions(m_spatialGroup->actions());
    connect(m_spatialGroup, &composition::KeyFrameSpatialTypeActionGroup::TypeChanged, this,
            [this](ledra::KeyFrame::KeyFrameSpatialType type) {
                if (const auto timeline = Timeline(m_model))
                    KeyFrameActions::SetSpatialType(timeline, type);
            });

    m_lockAction = addAction(tr("Lock Spatial Control Points"));
    m_lockAction->setCheckable(true);
    // Listens to triggered, which setChecked does not emit. With toggled, the setChecked call in
    // SyncToSelection could run the lock command just by opening the menu.
    connect(m_lockAction, &QAction::triggered, this, [this](bool checked) {
        if (const auto timeline = Timeline(m_model))
            KeyFrameActions::SetSpatialControlPointsLocked(timeline, checked);
    });

    addSeparator();

    m_removeAction = addAction(tr("Remove"));
    connect(m_removeAction, &QAction::triggered, this, [this] {
        if (const auto timeline = Timeline(m_model))
            KeyFrameActions::RemoveKeyFrames(timeline);
    });

    connect(this, &QMenu::aboutToShow, this, &MotionPathPointContextMenu::SyncToSelection);
}

MotionPathPointContextMenu::~MotionPathPointContextMenu() = default;

void MotionPathPointContextMenu::SyncToSelection()
{
    const auto timeline = Timeline(m_model);
    const auto keyFrames =
        timeline ? common::TimelineSelection::KeyFrames(*timeline) : std::set<std::shared_ptr<ledra::KeyFrame>>();
    m_removeAction->setEnabled(!keyFrames.empty());

    // Both flags start true and one differing key frame clears them: with one manual and one auto
    // Bezier key frame, allManual ends false and the lock entry is greyed out.
    bool allManual = true;
    bool allLocked = true;
    for (const auto& keyFrame : keyFrames) {
        allManual = allManual && keyFrame->SpatialType() == ledra::KeyFrame::SpatialManualBezier;
        allLocked = allLocked && keyFrame->AreSpatialControlPointsLocked();
    }
    const std::vector<std::shared_ptr<ledra::KeyFrame>> listed(keyFrames.begin(), keyFrames.end());
    m_temporalGroup->SyncToKeyFrames(listed);
    m_spatialGroup->SyncToKeyFrames(listed);

    m_lockAction->setEnabled(allManual);
    m_lockAction->setChecked(allLocked);
}

} // namespace kesp::ui::viewer
