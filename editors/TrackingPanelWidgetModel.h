#pragma once

#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/tracking/Tracker.h"
#include "inspector/editors/EditorMetaTypes.h"

#include <QAbstractListModel>
#include <QMetaType>

#include <map>
#include <memory>

namespace kesp::ledra {
class CompositionAsset;
} // namespace kesp::ledra

namespace kesp::ui::composition {

class CompositionModel;

/// The state of the Track panel as a flat list of twenty rows, one datum a row, that the
/// panel's widgets are bound to: the shown tracker's settings (type, method, purpose,
/// destination, the four transformation options), weak references to the objects around it,
/// and derived rows the panel uses as visibility and enable states. It never edits the project.
///
/// Rows: 0 type, 1 its text, 2 method, 3 its text, 4 purpose, 5 its text, 6 destination layer,
/// 7 tracker layer, 8 X, 9 Y, 10 rotation, 11 scale, 12 Apply is allowed, 13 purpose is
/// Transform, 14 and 15 type is double points, 16 tracked positions exist, 17 the tracker,
/// 18 the "shot > layer > tracker" text, 19 a tracker is shown.
class TrackingPanelWidgetModel : public QAbstractListModel {
public:
    enum Row : int {
        RowType = 0,
        RowTypeText = 1,
        RowMethod = 2,
        RowMethodText = 3,
        RowPurpose = 4,
        RowPurposeText = 5,
        RowDestinationLayer = 6,
        RowTrackerLayer = 7,
        RowApplyX = 8,
        RowApplyY = 9,
        RowApplyRotation = 10,
        RowApplyScale = 11,
        RowApplyAllowed = 12,
        RowIsTransform = 13,
        RowIsDoublePoints = 14,
        RowIsDoublePointsToo = 15,
        RowHasTrack = 16,
        RowTracker = 17,
        RowBreadcrumb = 18,
        RowHasTracker = 19,
        RowCount = 20,
    };

    explicit TrackingPanelWidgetModel(QObject* parent = nullptr);
    ~TrackingPanelWidgetModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    /// The row's datum, whatever the role and column; a null variant outside the rows.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    /// Back to no tracker and the initial settings.
    void Reset();
    /// Shows the tracker's settings. A destination id naming no layer reads as no destination.
    void SetTracker(const std::shared_ptr<ledra::Tracker>& tracker, const std::shared_ptr<CompositionModel>& model);

    std::shared_ptr<ledra::Tracker> CurrentTracker() const;
    int CurrentPurpose() const;
    bool Flag(int row) const;

private:
    void Announce(int row);
    QVariant Row(int row) const;
    bool ApplyAllowed() const;
    bool HasTrack() const;

    ledra::Tracker::TrackerType m_type = ledra::Tracker::SinglePoint;
    ledra::Tracker::TrackerMethod m_method = ledra::Tracker::OpticalFlow;
    ledra::Tracker::TrackerPurpose m_purpose = ledra::Tracker::Transform;
    std::weak_ptr<ledra::CompositionAsset> m_compositeShot;
    std::weak_ptr<ledra::AbstractLayer> m_trackerLayer;
    std::weak_ptr<ledra::AbstractLayer> m_destinationLayer;
    bool m_applyX = true;
    bool m_applyY = true;
    bool m_applyRotation = false;
    bool m_applyScale = false;
    std::weak_ptr<ledra::Tracker> m_tracker;
    std::map<int, QString> m_typeNames;
    std::map<int, QString> m_methodNames;
    std::map<int, QString> m_purposeNames;
};

} // namespace kesp::ui::composition

Q_DECLARE_METATYPE(kesp::ledra::Tracker::TrackerType)
Q_DECLARE_METATYPE(kesp::ledra::Tracker::TrackerMethod)
Q_DECLARE_METATYPE(kesp::ledra::Tracker::TrackerPurpose)
Q_DECLARE_METATYPE(kesp::ledra::TrackerPtr)
