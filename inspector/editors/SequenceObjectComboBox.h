#pragma once

#include "inspector/editors/EditorMetaTypes.h"

#include <QAbstractListModel>
#include <QComboBox>
#include <QFont>
#include <QPointer>
#include <QSortFilterProxyModel>

#include <map>
#include <memory>
#include <set>
#include <string>

namespace kesp::ledra {
class AbstractSequenceObject;
class AbstractSequenceTrack;
class EditorSequence;
} // namespace kesp::ledra

namespace kesp::ui::common {

struct SequenceObjectListEditor;

/// The clips of an editing sequence that meet a time range, grouped by track: after "None",
/// the video tracks from the last in the sequence's list to the first, then the audio tracks,
/// each with a header row and one row per clip in the range (a track without such clips has no
/// rows). Roles: the user role the clip, 257 the track, 258 the identifier (the clip's, the
/// track's for a header, null for "None").
class SequenceObjectModel : public QAbstractListModel {
    Q_OBJECT

public:
    static constexpr int TrackRole = Qt::UserRole + 1;
    static constexpr int IDRole = Qt::UserRole + 2;

    /// What row r >= 1 shows: a track, and a clip unless the row is the track's header.
    struct Entry {
        std::weak_ptr<ledra::AbstractSequenceTrack> track;
        std::weak_ptr<ledra::AbstractSequenceObject> clip;
        bool isHeader = true;
    };

    explicit SequenceObjectModel(const QFont& font, QObject* parent = nullptr);
    ~SequenceObjectModel() override;

    void SetFilter(const SequenceObjectListEditor& descriptor);
    /// Binds the sequence and the range and resets the model.
    void SetSequence(std::shared_ptr<ledra::EditorSequence> sequence, int rangeStart, int rangeEnd);
    const std::shared_ptr<ledra::EditorSequence>& Sequence() const { return m_sequence; }
    /// Resets the model and forgets the rows.
    void Reload();
    /// The entry of row r >= 1 (an empty entry for rows outside the list).
    Entry EntryAt(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    std::set<int> visualKinds{0, 1, 2};
    std::set<int> audioKinds;
    std::set<int> trackKinds;
    bool gradeOnlyOnOwnerTrackOrBelow = false;

private:
    /// Walks the tracks once and keeps every row.
    void Walk() const;

    int m_rangeStart = 0;
    int m_rangeEnd = 0;
    std::shared_ptr<ledra::EditorSequence> m_sequence;
    mutable std::map<int, Entry> m_entries;
    mutable int m_rowCount = -1;
    QFont m_font;
};

/// Hides the rows the edited property may not name (see `filterAcceptsRow`).
class SequenceObjectFilterProxyModel : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit SequenceObjectFilterProxyModel(SequenceObjectModel* model, QObject* parent = nullptr);
    ~SequenceObjectFilterProxyModel() override;

    /// Invalidates the filter when the owner changes.
    void SetContext(const std::shared_ptr<ledra::EditorSequence>& sequence,
                    const std::shared_ptr<ledra::AbstractSequenceObject>& owner);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    SequenceObjectModel* m_model;
    std::weak_ptr<ledra::AbstractSequenceObject> m_owner;
    std::weak_ptr<ledra::EditorSequence> m_sequence;
};

/// The row editor of a clip-reference property of a clip: picks another clip (or a track) of
/// the editing sequence within the owner clip's range, or "None". Programmatic changes never
/// emit `SequenceObjectChanged`.
class SequenceObjectComboBox : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(qvtl::QvID sequenceObjectID READ SequenceObjectID WRITE SetSequenceObjectID)

public:
    explicit SequenceObjectComboBox(QWidget* parent = nullptr);
    ~SequenceObjectComboBox() override;

    void SetFilter(const SequenceObjectListEditor& descriptor);
    /// Binds the sequence and the clip whose property is edited; keeps the chosen row number.
    void Populate(std::shared_ptr<ledra::EditorSequence> sequence,
                  std::shared_ptr<ledra::AbstractSequenceObject> owner);
    /// Chooses the row of that identifier; an identifier that is not listed leaves no row
    /// chosen and shows "track - clip" when the clip is still in the sequence.
    void SetSequenceObjectID(const qvtl::QvID& id);
    /// The chosen row's identifier; null when none is chosen.
    qvtl::QvID SequenceObjectID() const;
    /// Rebuilds the rows and chooses the same identifier again.
    void Refresh();
    /// The text the closed combo shows, before it is elided.
    QString ShownText() const;

signals:
    void SequenceObjectChanged(qvtl::QvID sequenceObjectID);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void OnCurrentIndexChanged(int index);

    QPointer<SequenceObjectModel> m_model;
    QPointer<SequenceObjectFilterProxyModel> m_proxy;
    std::wstring m_missingLabel;
};

} // namespace kesp::ui::common
