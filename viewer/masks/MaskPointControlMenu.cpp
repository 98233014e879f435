/*
 * Builds the context menu of mask path points and turns each entry into a model change or a new
 * selection. A click locks the weakly held model, and the mask where it is needed, and reads the
 * selected points afresh. Conversions and removal then go through helpers, reset and closing
 * through pushed commands, and the selection entries through a message to the model. A sync step
 * runs whenever the menu is about to show, because Qt toggles a checkable action by itself on a
 * click, whatever the points turn out to be.
 */
#include "viewer/masks/MaskPointControlMenu.h"

#include "commands/ResetPropertyValueCmd.h"
#include "commands/SetFieldCmd.h"
#include "common/CommandTransaction.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/SelectionChangedMsg.h"
#include "composition/CompositionModel.h"
#include "composition/dragdrop/DeleteMaskPoints.h"
#include "composition/tools/CompositionTools.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "viewer/tools/MaskToolModeHelper.h"

#include <QAction>
#include <QCoreApplication>

namespace kesp::ui::viewer {

namespace {

using PointSet = std::set<std::shared_ptr<ledra::PathPoint>>;

// A null model gives an empty set, so the result of a failed weak lock can be passed straight in.
// The set owns its points through shared pointers, so they stay alive if the selection changes
// while a caller walks them.
PointSet Selected(const std::shared_ptr<composition::CompositionModel>& model)
{
    return model ? composition::CompositionTools::SelectedPathPoints(*model) : PointSet();
}

// The hash maps a data type to the IDs selected for that type. Nothing is stored here; the model's
// listeners receive the selection in the message.
void PostSelection(const std::shared_ptr<composition::CompositionModel>& model,
                   const QHash<int, QList<qvtl::QvID>>& selection)
{
    common::SelectionChangedMsg message(selection, 1000, qvtl::QvID::Null(), 0, 2);
    model->Notify(message);
}

} // namespace

MaskPointControlMenu::MaskPointControlMenu(const std::shared_ptr<ledra::Mask>& mask,
                                           const std::shared_ptr<composition::CompositionModel>& model)
    : QMenu(nullptr)
    , m_mask(mask)
    , m_model(model)
{
    // Wraps a conversion in a slot that takes no argument, so Qt drops the checked flag of
    // triggered. Model and selection are looked up at the click, not when the menu is built, and a
    // click after the model has gone does nothing.
    const auto convert = [this](auto&& conversion) {
        return [this, conversion] {
            if (const auto model = m_model.lock())
                conversion(model, Selected(model));
        };
    };
    m_linear = addAction(QCoreApplication::translate("MaskPointControlMenu", "Linear"));
    m_linear->setCheckable(true);
    connect(m_linear, &QAction::triggered, this,
            convert([](const std::shared_ptr<composition::CompositionModel>& model, const PointSet& points) {
                MaskToolModeHelper::ConvertToLinear(model, points);
            }));
    m_locked = addAction(QCoreApplication::translate("MaskPointControlMenu", "Locked Curve(s)"));
    m_locked->setCheckable(true);
    connect(m_locked, &QAction::triggered, this,
            convert([](const std::shared_ptr<composition::CompositionModel>& model, const PointSet& points) {
                MaskToolModeHelper::ConvertToLockedBezier(model, points);
            }));
    m_unlocked = addAction(QCoreApplication::translate("MaskPointControlMenu", "Unlocked Curve(s)"));
    m_unlocked->setCheckable(true);
    connect(m_unlocked, &QAction::triggered, this,
            convert([](const std::shared_ptr<composition::CompositionModel>& model, const PointSet& points) {
                MaskToolModeHelper::ConvertToUnlockedBezier(model, points);
            }));
    addSeparator();
    m_selectAll = addAction(QCoreApplication::translate("MaskPointControlMenu", "Select All"));
    connect(m_selectAll, &QAction::triggered, this, [this] { SelectPoints(false); });
    m_invert = addAction(QCoreApplication::translate("MaskPointControlMenu", "Invert Selection"));
    connect(m_invert, &QAction::triggered, this, [this] { SelectPoints(true); });
    addSeparator();
    m_remove = addAction(QCoreApplication::translate("MaskPointControlMenu", "Remove"));
    connect(m_remove, &QAction::triggered, this, &MaskPointControlMenu::RemovePoints);
    m_reset = addAction(QCoreApplication::translate("MaskPointControlMenu", "Reset"));
    connect(m_reset, &QAction::triggered, this, &MaskPointControlMenu::ResetPoints);
    addSeparator();
    m_closed = addAction(QCoreApplication::translate("MaskPointControlMenu", "Closed"));
    m_closed->setCheckable(true);
    connect(m_closed, &QAction::triggered, this, &MaskPointControlMenu::SetClosed);
    // aboutToShow comes before the menu is drawn, so the marks and enabled states are already
    // current when the user sees them.
    connect(this, &QMenu::aboutToShow, this, &MaskPointControlMenu::SyncToSelection);
}

MaskPointControlMenu::~MaskPointControlMenu() = default;

void MaskPointControlMenu::SyncToSelection()
{
    const auto mask = m_mask.lock();
    const PointSet points = Selected(m_model.lock());
    // Each flag survives only if every point agrees, so one linear and one locked point leave all
    // three entries unchecked. Linear is tested first for the curve kinds, which keeps a linear
    // point from counting as locked or unlocked.
    bool allLinear = true, allLocked = true, allUnlocked = true;
    for (const auto& point : points) {
        allLinear = allLinear && point->IsLinear();
        allLocked = allLocked && !point->IsLinear() && point->IsLocked();
        allUnlocked = allUnlocked && !point->IsLinear() && !point->IsLocked();
    }
    m_linear->setChecked(allLinear);
    m_locked->setChecked(allLocked);
    m_unlocked->setChecked(allUnlocked);
    // A mask that has gone counts as having no points, which disables both selection entries.
    const std::size_t count = mask ? mask->Path()->Points().size() : 0;
    const bool partial = points.size() < count;
    m_selectAll->setEnabled(partial);
    m_invert->setEnabled(partial);
    m_closed->setChecked(mask && mask->Path()->IsClosed());
}

void MaskPointControlMenu::SelectPoints(bool invert)
{
    const auto model = m_model.lock();
    const auto mask = m_mask.lock();
    if (!model || !mask)
        return;
    // Without invert the set stays empty, so the filter below lets every point through. With
    // points A, B and C and only B selected, invert yields A and C.
    const PointSet selected = invert ? Selected(model) : PointSet();
    QHash<int, QList<qvtl::QvID>> selection;
    // The mask itself is part of the posted selection even when none of its points are.
    selection[common::TypeMask].append(mask->ID());
    QList<qvtl::QvID> points;
    for (const auto& point : mask->Path()->Points())
        if (!selected.count(point))
            points.append(point->ID());
    // An empty result leaves the path-point key out of the hash instead of storing an empty list
    // under it.
    if (!points.isEmpty())
        selection[common::TypePathPoint] = points;
    PostSelection(model, selection);
}

void MaskPointControlMenu::RemovePoints()
{
    const auto model = m_model.lock();
    if (!model)
        return;
    const PointSet points = Selected(model);
    if (points.empty())
        return;
    // The deletion gets this hash along with the points, and a selection is posted only if it
    // comes back with entries.
    QHash<int, QList<qvtl::QvID>> selection;
    composition::DeleteMaskPoints(model, points, selection);
    if (!selection.isEmpty())
        PostSelection(model, selection);
}

void MaskPointControlMenu::ResetPoints()
{
    const auto model = m_model.lock();
    if (!model)
        return;
    // The variable shares its name with the namespace. Lookup of a name before :: ignores
    // variables, so common:: below still means the namespace.
    const std::shared_ptr<common::CommonModel> common = model;
    // Must stay a named local: it spans all the pushes below, up to three for each point, and ends
    // with the function. An unnamed temporary would end before the first push.
    const common::CommandTransaction step(common,
                                          QCoreApplication::translate("MaskPointControlMenu", "Reset Path Point(s)"));
    for (const auto& point : Selected(model)) {
        for (const char* key : {"position", "leftHandle", "rightHandle"}) {
            // Properties already at their default get no command, so a point with only its
            // position changed adds one.
            if (!point->Properties()->IsDefault(key))
                common::CommonModel::Push(
                    common, new common::ResetPropertyValueCmd(common, std::weak_ptr<ledra::PathPoint>(point), key));
        }
    }
}

// Receives the checked state that the action has already switched to, so the value is the wanted
// new state. It is pushed as a command on the path, not written to it directly.
void MaskPointControlMenu::SetClosed(bool closed)
{
    const auto model = m_model.lock();
    const auto mask = m_mask.lock();
    if (!model || !mask)
        return;
    const std::shared_ptr<common::CommonModel> common = model;
    common::CommonModel::Push(common,
                              new common::SetFieldCmd(common, common::TypeMotionPath, boost::any(mask->Path()),
                                                      common::FieldPathClosed, boost::any(closed), boost::any(),
                                                      nullptr));
}

} // namespace kesp::ui::viewer
