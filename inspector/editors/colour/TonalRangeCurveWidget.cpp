/*
 * Lets the user edit the curve of an effect's selected channel and keeps the plot in step with the
 * timeline. InsertPoint, MovePoint and RemovePoint only push commands on the model and leave the
 * plot as it is. The plot changes on the way back, when OnMessage sees that the current curve, the
 * channel or the frame has changed and reads it again. The effect is held weakly, and the channel
 * and its path are looked up anew for each operation, so a deleted effect or a switched channel is
 * noticed at the next use.
 */
#include "inspector/editors/colour/TonalRangeCurveWidget.h"

#include "common/CommandTransaction.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "common/KeyFrameFieldChangeMsg.h"
#include "common/KeyFrameMsg.h"
#include "common/PropertyChangeMsg.h"
#include "common/RemoveMsg.h"
#include "engines/ledra/effects/Curves2DInstanceData.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/masks/MotionPath.h"
#include "inspector/editors/colour/CurvePointCommands.h"
#include "inspector/editors/colour/CurveWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>

namespace kesp::ui::common {

namespace {

// The field changes after which the points are read at a new frame: an editing sequence's or a
// composite shot's current frame, a sequence object's or a layer's start frame, and the
// playhead of either during playback.
bool MovesTheFrame(int field)
{
    switch (field) {
    case 1203:
    case 2609:
    case 2251:
    case 3005:
    case 5550:
    case 5551: return true;
    default: return false;
    }
}

// The pointer form of any_cast gives null for an object of another type, where the reference form
// would throw, so a message about something else just yields no point.
std::shared_ptr<ledra::PathPoint> PointIn(const boost::any& object)
{
    const auto* point = boost::any_cast<std::shared_ptr<ledra::PathPoint>>(&object);
    return point ? *point : nullptr;
}

QToolButton* PresetButton(QWidget* parent, const char* name, const char* icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFocusPolicy(Qt::NoFocus);
    button->setArrowType(Qt::LeftArrow);
    button->setProperty("icon-image", QString::fromLatin1(icon));
    button->setProperty("icon-only", true);
    return button;
}

} // namespace

TonalRangeCurveWidget::TonalRangeCurveWidget(QWidget* parent)
    : QWidget(parent)
    , m_defaultPreset{{0.0f, 0.0f}, {1.0f, 1.0f}}
    , m_sCurvePreset{{0.0f, 0.0f}, {0.266932f, 0.213439f}, {0.625498f, 0.640316f}, {1.0f, 1.0f}}
{
    SetupUi();
    m_curvesWidget->SetOwner(this);
    connect(m_presetButton1, &QToolButton::clicked, this, &TonalRangeCurveWidget::ApplyDefaultPreset);
    connect(m_presetButton2, &QToolButton::clicked, this, &TonalRangeCurveWidget::ApplySCurvePreset);
    SetLarge(false);
}

// Detaching in the destructor's body happens while the members and child widgets still exist, so
// that no model message reaches a half-destroyed widget.
TonalRangeCurveWidget::~TonalRangeCurveWidget() { Detach(); }

void TonalRangeCurveWidget::SetupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("TonalRangeCurveWidget"));
    resize(340, 353);
    m_verticalLayout = new QVBoxLayout(this);
    m_verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    m_verticalLayout->setSpacing(0);
    m_verticalLayout->setContentsMargins(0, 0, 0, 0);
    m_curvesWidget = new CurveWidget(this);
    m_curvesWidget->setObjectName(QStringLiteral("curvesWidget"));
    m_verticalLayout->addWidget(m_curvesWidget);
    m_horizontalWidget = new QWidget(this);
    m_horizontalWidget->setObjectName(QStringLiteral("horizontalWidget"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    policy.setHeightForWidth(m_horizontalWidget->sizePolicy().hasHeightForWidth());
    m_horizontalWidget->setSizePolicy(policy);
    m_verticalLayout->addWidget(m_horizontalWidget);
    m_presetLayout = new QHBoxLayout(m_horizontalWidget);
    m_presetLayout->setObjectName(QStringLiteral("presetLayout"));
    m_presetLayout->setContentsMargins(0, 0, 0, 0);
    // This spacer and the equal one at the end share the free width, which keeps the label and
    // buttons in the middle.
    m_presetLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_presetLabel = new QLabel(tr("Preset: "), m_horizontalWidget);
    m_presetLabel->setObjectName(QStringLiteral("presetLabel"));
    m_presetLayout->addWidget(m_presetLabel);
    m_presetButton2 = PresetButton(m_horizontalWidget, "presetButton2", "curves-s");
    m_presetButton2->setToolTip(tr("S-Curve"));
    m_presetLayout->addWidget(m_presetButton2);
    m_presetButton1 = PresetButton(m_horizontalWidget, "presetButton1", "curves-straight");
    m_presetButton1->setToolTip(tr("Default"));
    m_presetLayout->addWidget(m_presetButton1);
    m_presetLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
}

void TonalRangeCurveWidget::SetLarge(bool large)
{
    m_large = large;
    // Both sizes leave 24 pixels below the curve for the preset row: 512 - 488 and 256 - 232.
    if (large) {
        m_curvesWidget->setFixedSize(483, 488);
        setFixedSize(LargeSide, LargeSide);
    } else {
        m_curvesWidget->setFixedSize(227, 232);
        setFixedSize(NormalSide, NormalSide);
    }
}

// Loads and repaints nothing, so the effect has to be set before the model is attached:
// ModelChanged is what first reads the path.
void TonalRangeCurveWidget::SetEffect(const std::shared_ptr<ledra::EffectInstance>& effect) { m_effect = effect; }

// Falls back to channel 0 without an effect or a channel property. The property must hold an int,
// since this form of boost::get throws for another type.
int TonalRangeCurveWidget::Channel() const
{
    const auto effect = m_effect.lock();
    if (!effect || !effect->Properties()->HasProperty("channels"))
        return 0;
    return boost::get<int>(effect->Properties()->StaticValue("channels"));
}

// Looked up on each call instead of cached, so that it follows the channel. Null without an effect
// or when its data is not curve data; the editing methods then do nothing.
std::shared_ptr<ledra::MotionPath> TonalRangeCurveWidget::CurvePath() const
{
    const auto effect = m_effect.lock();
    if (!effect)
        return nullptr;
    const auto curves = std::dynamic_pointer_cast<ledra::Curves2DInstanceData>(effect->EffectInstanceData());
    return curves ? curves->CurvePath(Channel()) : nullptr;
}

int TonalRangeCurveWidget::Frame(const TimelineModel& model) const
{
    const auto effect = m_effect.lock();
    return effect ? model.ObjectTimeRange(effect->ID()).playheadTime : 0;
}

void TonalRangeCurveWidget::EnableChannel(const std::shared_ptr<TimelineModel>& model)
{
    const auto effect = m_effect.lock();
    if (!effect || !model)
        return;
    const std::string name = ledra::Curves2DInstanceData::PropertyNameForChannel(Channel());
    const ledra::PropertyManagerPtr& properties = effect->Properties();
    if (!properties->HasProperty(name))
        return;
    // A value that is not a bool, or a switch already on, ends here, so repeated edits of a
    // channel do not notify the model again.
    const auto* on = boost::get<bool>(&properties->StaticValue(name));
    if (!on || *on)
        return;
    // Written straight to the property and not through a command, which keeps it out of the undo
    // steps; the message below tells the model's observers. When it comes back to OnMessage it
    // carries the effect's id but a property other than "channels", so it starts no refresh.
    properties->SetStaticValue(name, ledra::PropertyValue(true));
    PropertyChangeMsg message;
    message.type = TypeVisualEffect;
    message.id = DataUtilities::ObjectID(TypeVisualEffect, effect);
    message.object = effect;
    message.property = name;
    model->Notify(message);
}

void TonalRangeCurveWidget::InsertPoint(const std::shared_ptr<ledra::PathPoint>& point)
{
    const auto model = Model();
    const auto path = CurvePath();
    if (!model || !path)
        return;
    // With the count as its index a new point goes to the end of the path, so a caller that adds
    // several, such as ApplyPreset, keeps their order.
    CommonModel::Push(model, new InsertCurvePointCmd(model, point, path, path->Points().Count()));
}

void TonalRangeCurveWidget::MovePoint(const std::shared_ptr<ledra::PathPoint>& point, const QPointF& target)
{
    // The point must not be null. One that belongs to another path, for instance because the
    // channel changed during the gesture, is left alone.
    const auto model = Model();
    if (!model || !CurvePath() || point->ParentPathID() != CurvePath()->ID())
        return;
    auto* command = new MoveCurvePointCmd(model, point, float(target.x()), float(target.y()));
    // Read at the frame the plot shows, and before the push, so that it is the place the point had
    // ahead of the move.
    command->SetOldPosition(boost::get<qvtl::matl::QvPoint<2, float>>(
        point->Properties()->ValueAtTime("position", false, m_curvesWidget->Time())));
    CommonModel::Push(model, command);
}

void TonalRangeCurveWidget::RemovePoint(const std::shared_ptr<ledra::PathPoint>& point)
{
    const auto model = Model();
    if (!model || !CurvePath() || point->ParentPathID() != CurvePath()->ID())
        return;
    CommonModel::Push(model, new RemoveCurvePointCmd(model, point));
}

void TonalRangeCurveWidget::ApplyPreset(const QString& text, const std::vector<qvtl::matl::QvPoint<2, float>>& points)
{
    const auto model = Model();
    const auto path = CurvePath();
    if (!model || !path)
        return;
    // Opened after the checks, so that a preset without a model or path starts no transaction. It
    // spans all removals and insertions: the S-curve over a curve of three points takes 3 + 4 = 7
    // commands.
    CommandTransaction transaction(model, text);
    // A copy, because removing points would disturb a walk over the path's own list; its shared
    // pointers also keep the points alive meanwhile.
    const std::vector<ledra::PathPointPtr> snapshot(path->Points().begin(), path->Points().end());
    for (const ledra::PathPointPtr& point : snapshot)
        RemovePoint(point);
    for (const auto& position : points)
        InsertPoint(ledra::PathPoint::Create(position.x, position.y, qvtl::QvID::Null()));
}

void TonalRangeCurveWidget::ApplyDefaultPreset() { ApplyPreset(tr("Curve Preset 1"), m_defaultPreset); }

void TonalRangeCurveWidget::ApplySCurvePreset() { ApplyPreset(tr("Curve Preset 2"), m_sCurvePreset); }

void TonalRangeCurveWidget::ModelChanged(const std::shared_ptr<TimelineModel>&,
                                         const std::shared_ptr<TimelineModel>& newModel)
{
    // Only the plot's path is dropped. The effect stays set, so attaching a model again brings the
    // curve back if the effect still exists.
    if (!newModel) {
        m_curvesWidget->SetPath(nullptr);
        return;
    }
    m_curvesWidget->SetPath(CurvePath());
    m_curvesWidget->SetTime(Frame(*newModel));
    m_curvesWidget->UpdatePoints();
    m_curvesWidget->update();
}

void TonalRangeCurveWidget::RefreshCurve()
{
    ++m_refreshes;
    m_curvesWidget->SetPath(CurvePath());
}

// A new frame leaves the path alone: the same points are read again, as their positions may be
// animated.
void TonalRangeCurveWidget::RefreshTime()
{
    ++m_refreshes;
    if (const auto model = Model())
        m_curvesWidget->SetTime(Frame(*model));
    m_curvesWidget->UpdatePoints();
    m_curvesWidget->update();
}

void TonalRangeCurveWidget::OnMessage(const Message& message)
{
    const BlockGuard guard(this);
    const auto model = Model();
    const auto effect = m_effect.lock();
    const auto path = CurvePath();
    // Tested before the general return below, which would otherwise leave the old curve on show.
    // Clearing the path makes the condition false, so later messages do not repeat this.
    if (!effect && m_curvesWidget->Path()) {
        // The effect was deleted under the editor: an empty plot, and gestures that do nothing.
        m_curvesWidget->SetPath(nullptr);
        return;
    }
    if (!model || !effect || !path)
        return;
    // True only for a point whose parent is the curve of the selected channel; edits to another
    // channel's curve neither refresh the plot nor turn a switch on.
    const auto onCurve = [&](int type, const boost::any& object) {
        if (type != TypePathPoint)
            return false;
        const auto point = PointIn(object);
        return point && point->ParentPathID() == path->ID();
    };
    switch (message.Type()) {
    case MsgInsert:
    case MsgRemove: {
        const bool insert = message.Type() == MsgInsert;
        const int type =
            insert ? static_cast<const InsertMsg&>(message).type : static_cast<const RemoveMsg&>(message).type;
        // Insert and remove messages name the parent path themselves, so the point need not be
        // unpacked as in onCurve.
        const qvtl::QvID& parent =
            insert ? static_cast<const InsertMsg&>(message).parentId : static_cast<const RemoveMsg&>(message).parentId;
        if (type == TypePathPoint && parent == path->ID()) {
            RefreshCurve();
            EnableChannel(model);
        }
        break;
    }
    case MsgFieldChange:
        if (MovesTheFrame(static_cast<const FieldChangeMsg&>(message).field))
            RefreshTime();
        break;
    case MsgPropertyChange: {
        const auto& change = static_cast<const PropertyChangeMsg&>(message);
        // Of the effect's own properties only the channel matters here, as it decides which path
        // is shown.
        if (change.id == effect->ID()) {
            if (change.property == "channels")
                RefreshCurve();
        } else if (onCurve(change.type, change.object)) {
            RefreshCurve();
            EnableChannel(model);
        }
        break;
    }
    case MsgInsertKeyFrame:
    case MsgRemoveKeyFrame:
    case MsgMoveKeyFrame: {
        const auto& change = static_cast<const KeyFrameMsg&>(message);
        // Adding or removing a key frame also turns the channel on, while moving one only
        // refreshes the plot.
        if (onCurve(change.type, change.object)) {
            RefreshCurve();
            if (message.Type() != MsgMoveKeyFrame)
                EnableChannel(model);
        }
        break;
    }
    case MsgKeyFrameFieldChange: {
        const auto& change = static_cast<const KeyFrameFieldChangeMsg&>(message);
        if (onCurve(change.type, change.object)) {
            RefreshCurve();
            EnableChannel(model);
        }
        break;
    }
    default: break;
    }
}

} // namespace kesp::ui::common
