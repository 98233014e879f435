/*
 * Keeps the Track panel's state as one value a row and tells the bound widgets when a row changes.
 * SetTracker and Reset replace everything inside a model reset, while setData changes one setting
 * and announces it together with related rows. Reads pass through data to Row, which works out
 * derived rows afresh each time, so a change in what they depend on reaches the widgets only when
 * their row is announced. The shot, layers and tracker are held weakly, so each may vanish between
 * two reads.
 */
#include "editors/TrackingPanelWidgetModel.h"

#include "composition/CompositionModel.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/tracking/TrackingPoint.h"

#include <QCoreApplication>

namespace kesp::ui::composition {

namespace {

constexpr int kLayerLookupType = 1000;

/// The key of the first entry whose text is `text`; 0 when none is.
int KeyOf(const std::map<int, QString>& names, const QString& text)
{
    for (const auto& [key, name] : names) {
        if (name == text)
            return key;
    }
    // The text rows in setData cast this straight to an enum, so an unknown text selects the value
    // 0 and is not refused.
    return 0;
}

QString NameOf(const std::map<int, QString>& names, int key)
{
    const auto it = names.find(key);
    // A key missing from the table gives a null string, so an enum value without a name reads as
    // blank text.
    return it != names.end() ? it->second : QString();
}

// Accepts either the exact enum type or anything QVariant can turn into an int, so 1 and the
// string "1" give the same result. A value that does not convert becomes 0, and the number is not
// checked against the enumerators.
template <class T>
T EnumOf(const QVariant& value)
{
    if (value.userType() == qMetaTypeId<T>())
        return value.value<T>();
    bool ok = false;
    const int number = value.toInt(&ok);
    return static_cast<T>(ok ? number : 0);
}

} // namespace

TrackingPanelWidgetModel::TrackingPanelWidgetModel(QObject* parent)
    : QAbstractListModel(parent)
{
    // Registration under the full name lets these types be found by name at run time, as queued
    // connections need.
    qRegisterMetaType<ledra::Tracker::TrackerType>("kesp::ledra::Tracker::TrackerType");
    qRegisterMetaType<ledra::Tracker::TrackerMethod>("kesp::ledra::Tracker::TrackerMethod");
    qRegisterMetaType<ledra::Tracker::TrackerPurpose>("kesp::ledra::Tracker::TrackerPurpose");
    qRegisterMetaType<ledra::TrackerPtr>("kesp::ledra::TrackerPtr");
    qRegisterMetaType<ledra::LayerPtr>("kesp::ledra::LayerPtr");
    // The same texts, in the same context, as the panel's combo boxes.
    const auto tr = [](const char* text) { return QCoreApplication::translate("TrackingPanelWidget", text); };
    // The text rows are matched by plain string equality, so these strings must equal the combo
    // box entries in every language. They are translated once, here, and keep that language for
    // the life of the model.
    m_typeNames = {{ledra::Tracker::SinglePoint, tr("Single Point (Position Only)")},
                   {ledra::Tracker::DoublePoints, tr("Double Points (Position/Scale/Rotation)")}};
    m_methodNames = {{ledra::Tracker::OpticalFlow, tr("Optical Flow")},
                     {ledra::Tracker::TemplateMatch, tr("Template Match")}};
    m_purposeNames = {{ledra::Tracker::Stabilize, tr("Stabilize")}, {ledra::Tracker::Transform, tr("Transform")}};
}

TrackingPanelWidgetModel::~TrackingPanelWidgetModel() = default;

int TrackingPanelWidgetModel::rowCount(const QModelIndex&) const { return RowCount; }

// The role is ignored, so display and edit reads get the same value.
QVariant TrackingPanelWidgetModel::data(const QModelIndex& index, int) const
{
    return index.isValid() ? Row(index.row()) : QVariant();
}

QVariant TrackingPanelWidgetModel::Row(int row) const
{
    switch (row) {
    case RowType: return QVariant::fromValue(m_type);
    case RowTypeText: return NameOf(m_typeNames, m_type);
    case RowMethod: return QVariant::fromValue(m_method);
    case RowMethodText: return NameOf(m_methodNames, m_method);
    case RowPurpose: return QVariant::fromValue(m_purpose);
    case RowPurposeText: return NameOf(m_purposeNames, m_purpose);
    // An expired layer gives a valid variant holding a null LayerPtr, not a null variant; readers
    // must test the pointer.
    case RowDestinationLayer: return QVariant::fromValue(ledra::LayerPtr(m_destinationLayer.lock()));
    case RowTrackerLayer: return QVariant::fromValue(ledra::LayerPtr(m_trackerLayer.lock()));
    case RowApplyX: return m_applyX;
    case RowApplyY: return m_applyY;
    case RowApplyRotation: return m_applyRotation;
    case RowApplyScale: return m_applyScale;
    case RowApplyAllowed: return ApplyAllowed();
    case RowIsTransform: return m_purpose == ledra::Tracker::Transform;
    case RowIsDoublePoints:
    case RowIsDoublePointsToo: return m_type == ledra::Tracker::DoublePoints;
    case RowHasTrack: return HasTrack();
    case RowTracker: return QVariant::fromValue(ledra::TrackerPtr(m_tracker.lock()));
    case RowBreadcrumb: {
        const auto shot = m_compositeShot.lock();
        const auto layer = m_trackerLayer.lock();
        const auto tracker = m_tracker.lock();
        if (!shot || !layer || !tracker)
            return QString();
        // The three names are filled in by one arg call, which replaces all markers in a single
        // pass. A shot named "Take %2" therefore keeps its "%2", where chained arg calls would put
        // the layer name there.
        return QStringLiteral("%1 > %2 > %3")
            .arg(QString::fromStdWString(shot->Name()), QString::fromStdWString(layer->Name()),
                 QString::fromStdWString(tracker->Name()));
    }
    case RowHasTracker: return static_cast<bool>(m_tracker.lock());
    default: return QVariant();
    }
}

// Counts as tracked once the primary point's featurePosition is no longer static; a missing
// tracker or primary point counts as no track.
bool TrackingPanelWidgetModel::HasTrack() const
{
    const auto tracker = m_tracker.lock();
    return tracker && tracker->PrimaryTrackingPoint()
        && !tracker->PrimaryTrackingPoint()->Properties()->IsStatic("featurePosition");
}

// Options and purpose are read from the tracker itself, not from the copies kept here, so flipping
// an apply flag through setData alone does not alter the answer. The destination is this model's
// own reference: with a track and some option set, Stabilize passes without one, while Transform
// fails once that layer is gone.
bool TrackingPanelWidgetModel::ApplyAllowed() const
{
    const auto tracker = m_tracker.lock();
    if (!tracker || !HasTrack() || tracker->TransformationOptions() == 0)
        return false;
    return tracker->Purpose() != ledra::Tracker::Transform || !m_destinationLayer.expired();
}

void TrackingPanelWidgetModel::Announce(int row)
{
    const QModelIndex at = index(row, 0);
    // An empty role list tells views that every role may have changed.
    emit dataChanged(at, at, {});
}

// Changes only this model's copy; the caller must write the setting into the tracker itself. Rows
// without a case, such as the breadcrumb or the tracker, are refused with false.
bool TrackingPanelWidgetModel::setData(const QModelIndex& index, const QVariant& value, int)
{
    if (!index.isValid())
        return false;
    switch (index.row()) {
    case RowType:
        m_type = EnumOf<ledra::Tracker::TrackerType>(value);
        Announce(RowType);
        Announce(RowTypeText);
        // A single point gives position only, so rotation and scale are switched off. Going back
        // to double points does not restore them. Slots run by the two announcements above still
        // read the old flags.
        if (m_type == ledra::Tracker::SinglePoint) {
            m_applyRotation = false;
            m_applyScale = false;
        }
        Announce(RowApplyRotation);
        Announce(RowApplyScale);
        Announce(RowIsDoublePoints);
        Announce(RowIsDoublePointsToo);
        return true;
    case RowTypeText:
        return setData(
            this->index(RowType, 0),
            QVariant::fromValue(static_cast<ledra::Tracker::TrackerType>(KeyOf(m_typeNames, value.toString()))),
            Qt::EditRole);
    case RowMethodText:
        return setData(
            this->index(RowMethod, 0),
            QVariant::fromValue(static_cast<ledra::Tracker::TrackerMethod>(KeyOf(m_methodNames, value.toString()))),
            Qt::EditRole);
    case RowPurposeText:
        return setData(
            this->index(RowPurpose, 0),
            QVariant::fromValue(static_cast<ledra::Tracker::TrackerPurpose>(KeyOf(m_purposeNames, value.toString()))),
            Qt::EditRole);
    case RowMethod:
        m_method = EnumOf<ledra::Tracker::TrackerMethod>(value);
        Announce(RowMethod);
        Announce(RowMethodText);
        return true;
    case RowPurpose:
        m_purpose = EnumOf<ledra::Tracker::TrackerPurpose>(value);
        Announce(RowPurpose);
        Announce(RowPurposeText);
        // Stabilizing works on the tracker's own layer, so a destination is dropped. Returning to
        // Transform leaves it empty, and Apply stays barred for a Transform tracker until a layer
        // is chosen again.
        if (m_purpose == ledra::Tracker::Stabilize && !m_destinationLayer.expired()) {
            m_destinationLayer.reset();
            Announce(RowDestinationLayer);
        }
        Announce(RowApplyAllowed);
        Announce(RowIsTransform);
        return true;
    case RowDestinationLayer:
        // A value of another type clears the destination. Only a weak reference is kept, so the
        // layer must be owned elsewhere.
        m_destinationLayer = value.canConvert<ledra::LayerPtr>() ? value.value<ledra::LayerPtr>() : nullptr;
        Announce(RowDestinationLayer);
        Announce(RowApplyAllowed);
        return true;
    case RowApplyX:
    case RowApplyY:
    case RowApplyRotation:
    case RowApplyScale: {
        // The array order must follow the row numbers, and the four rows must stay consecutive:
        // RowApplyScale is 11, 11 - 8 = 3, which picks m_applyScale.
        bool* flags[] = {&m_applyX, &m_applyY, &m_applyRotation, &m_applyScale};
        *flags[index.row() - RowApplyX] = value.canConvert<bool>() && value.toBool();
        Announce(index.row());
        Announce(RowApplyAllowed);
        return true;
    }
    // The write is accepted but has no effect, since this row is worked out from m_tracker.
    case RowHasTracker: return true;
    default: return false;
    }
}

void TrackingPanelWidgetModel::Reset()
{
    beginResetModel();
    m_tracker.reset();
    m_compositeShot.reset();
    m_trackerLayer.reset();
    m_destinationLayer.reset();
    // These settings repeat the member initialisers in the header; change both together so that a
    // reset model equals a new one.
    m_type = ledra::Tracker::SinglePoint;
    m_method = ledra::Tracker::OpticalFlow;
    m_purpose = ledra::Tracker::Transform;
    m_applyX = true;
    m_applyY = true;
    m_applyRotation = false;
    m_applyScale = false;
    endResetModel();
}

// Both pointers must be non-null, as they are used without a check.
void TrackingPanelWidgetModel::SetTracker(const std::shared_ptr<ledra::Tracker>& tracker,
                                          const std::shared_ptr<CompositionModel>& model)
{
    beginResetModel();
    // The tracker stays empty until the other fields are filled, so a read in between reports no
    // tracker and no breadcrumb instead of mixing two trackers.
    m_tracker.reset();
    m_type = tracker->Type();
    m_method = tracker->Method();
    m_purpose = tracker->Purpose();
    m_compositeShot = model->Composition();
    // A damaged project may name something that is not a layer: it reads as no layer.
    const auto layerOf = [&model](const qvtl::QvID& id) -> ledra::LayerPtr {
        if (id.IsNull())
            return nullptr;
        const boost::any object = model->Object(id, kLayerLookupType);
        // The pointer form of any_cast returns null on a type mismatch, where the value form would
        // throw. The any must hold exactly a LayerPtr; a pointer to a derived layer class would
        // not match.
        const auto* layer = boost::any_cast<ledra::LayerPtr>(&object);
        return layer ? *layer : nullptr;
    };
    m_trackerLayer = layerOf(tracker->ParentLayerID());
    m_destinationLayer = layerOf(tracker->DestinationLayerID());
    const unsigned options = tracker->TransformationOptions();
    // Each flag is one bit of the mask: ApplyPositionX | ApplyRotation switches on X and rotation
    // and leaves Y and scale off. The bits are taken as stored, even for a single point tracker.
    m_applyX = options & ledra::Tracker::ApplyPositionX;
    m_applyY = options & ledra::Tracker::ApplyPositionY;
    m_applyRotation = options & ledra::Tracker::ApplyRotation;
    m_applyScale = options & ledra::Tracker::ApplyScale;
    m_tracker = tracker;
    endResetModel();
}

// The returned pointer shares ownership, so the tracker stays alive while the caller holds it;
// null once it has expired.
std::shared_ptr<ledra::Tracker> TrackingPanelWidgetModel::CurrentTracker() const
{
    const QVariant value = data(index(RowTracker, 0), Qt::DisplayRole);
    return value.canConvert<ledra::TrackerPtr>() ? value.value<ledra::TrackerPtr>() : nullptr;
}

// Gives the model's copy of the purpose, so after Reset it is Transform even though no tracker is
// shown.
int TrackingPanelWidgetModel::CurrentPurpose() const
{
    return EnumOf<ledra::Tracker::TrackerPurpose>(data(index(RowPurpose, 0), Qt::DisplayRole));
}

// Meant for the yes/no rows. A row number outside the list produces an invalid index, hence a null
// variant and false.
bool TrackingPanelWidgetModel::Flag(int row) const
{
    const QVariant value = data(index(row, 0), Qt::DisplayRole);
    return value.canConvert<bool>() && value.toBool();
}

} // namespace kesp::ui::composition
