/*
 * Lets the user point a clip's property at another clip or a track of the sequence. The source
 * model numbers its rows lazily: a reset only forgets them, and the next row count or entry lookup
 * walks the tracks and stores weak pointers per row. The proxy then hides rows by owner, kind and
 * track position, reading the kind sets straight from the model's public fields. The combo box
 * works in identifiers, so `Refresh` can find a choice again after row numbers change. Its own
 * signals are blocked during programmatic changes, which leaves the change handler to user
 * choices.
 */
#include "inspector/editors/SequenceObjectComboBox.h"

#include "common/rows/EditorDescriptors.h"
#include "engines/ledra/core/TimeCode.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/AbstractSequenceTrack.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "inspector/editors/ElidedComboBoxPainter.h"

#include <QSignalBlocker>

#include <algorithm>

namespace kesp::ui::common {

namespace {

/// The position of the track in the sequence's video-track list; -1 when it is not there.
int VideoTrackPosition(const ledra::EditorSequence& sequence, const qvtl::QvID& trackID)
{
    const auto& tracks = sequence.VideoTracks();
    for (std::size_t i = 0; i < tracks.size(); ++i)
        if (tracks[i]->ID() == trackID)
            return static_cast<int>(i);
    return -1;
}

QString TimeCodeText(int frame, double rate)
{
    return QString::fromStdString(ledra::TimeCode::FromFrame(frame, rate).ToString());
}

} // namespace

SequenceObjectModel::SequenceObjectModel(const QFont& font, QObject* parent)
    : QAbstractListModel(parent)
    , m_font(font)
{
    m_font.setBold(true);
}

SequenceObjectModel::~SequenceObjectModel() = default;

// Only stores the sets; rows already filtered stay as they were until the model is reset, which
// the combo box does through `Refresh`. Of `options` only the low byte counts: 0x01 turns the
// grade rule on, 0x100 leaves it off.
void SequenceObjectModel::SetFilter(const SequenceObjectListEditor& descriptor)
{
    visualKinds = std::set<int>(descriptor.visualClipKinds.begin(), descriptor.visualClipKinds.end());
    audioKinds = std::set<int>(descriptor.audioClipKinds.begin(), descriptor.audioClipKinds.end());
    trackKinds = std::set<int>(descriptor.trackKinds.begin(), descriptor.trackKinds.end());
    gradeOnlyOnOwnerTrackOrBelow = (descriptor.options & 0xFF) != 0;
}

void SequenceObjectModel::SetSequence(std::shared_ptr<ledra::EditorSequence> sequence, int rangeStart, int rangeEnd)
{
    m_sequence = std::move(sequence);
    m_rangeStart = rangeStart;
    m_rangeEnd = rangeEnd;
    Reload();
}

void SequenceObjectModel::Reload()
{
    beginResetModel();
    m_entries.clear();
    // -1 means not walked yet. It has to be in place before `endResetModel`, because listeners to
    // that signal ask for the row count again.
    m_rowCount = -1;
    endResetModel();
}

void SequenceObjectModel::Walk() const
{
    m_entries.clear();
    // Row 0 is "None" and has no entry, so numbering starts at 1 and the final `row` is also the
    // total. Take video tracks A (one clip in range) and B (two clips), in that list order, and an
    // audio track with none: B's header gets row 1, its clips 2 and 3, A's header 4, its clip 5,
    // and the count becomes 6.
    int row = 1;
    if (m_sequence) {
        const auto visit = [&](const std::shared_ptr<ledra::AbstractSequenceTrack>& track) {
            const std::vector<ledra::SequenceObjectPtr> clips = track->Objects().FindInRange(m_rangeStart, m_rangeEnd);
            if (clips.empty())
                return;
            m_entries[row++] = Entry{track, {}, true};
            for (const ledra::SequenceObjectPtr& clip : clips)
                m_entries[row++] = Entry{track, clip, false};
        };
        const auto& video = m_sequence->VideoTracks();
        for (auto it = video.rbegin(); it != video.rend(); ++it)
            visit(*it);
        for (const auto& track : m_sequence->AudioTracks())
            visit(track);
    }
    m_rowCount = row;
}

SequenceObjectModel::Entry SequenceObjectModel::EntryAt(int row) const
{
    // A row not stored yet, or one whose track has been destroyed, triggers a fresh walk. If the
    // row is still not found, the result has no track, which callers notice when `lock` gives
    // null.
    auto it = m_entries.find(row);
    if (it == m_entries.end() || it->second.track.expired()) {
        Walk();
        it = m_entries.find(row);
    }
    return it == m_entries.end() ? Entry{} : it->second;
}

int SequenceObjectModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    if (!m_sequence)
        return 1;
    if (m_rowCount < 0)
        Walk();
    return m_rowCount;
}

QVariant SequenceObjectModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    if (index.row() == 0) {
        switch (role) {
        case Qt::DisplayRole: return tr("None");
        case Qt::FontRole: return m_font;
        case Qt::UserRole: return QVariant::fromValue(ledra::SequenceObjectPtr());
        case TrackRole: return QVariant::fromValue(ledra::SequenceTrackPtr());
        case IDRole: return QVariant::fromValue(qvtl::QvID::Null());
        default: return {};
        }
    }
    // Entries hold weak pointers, so a track or clip may have gone since the walk; such a row then
    // answers with an empty value whatever the role.
    const Entry entry = EntryAt(index.row());
    const auto track = entry.track.lock();
    if (!track)
        return {};
    const auto clip = entry.clip.lock();
    if (!entry.isHeader && !clip)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        if (entry.isHeader)
            return QString::fromStdWString(track->Name());
        return QString::fromStdWString(track->Name() + L" - " + clip->Name());
    case Qt::ToolTipRole: {
        if (entry.isHeader)
            return QString();
        // Rows from 1 up pass the row check above only while a sequence is bound, so `m_sequence`
        // is not null here.
        const double rate = m_sequence->Settings().FrameRate();
        return QStringLiteral("[%1 - %2] %3")
            .arg(TimeCodeText(clip->StartFrame(), rate), TimeCodeText(clip->EndFrame(), rate),
                 QString::fromStdWString(clip->Name()));
    }
    case Qt::UserRole: return QVariant::fromValue(entry.isHeader ? ledra::SequenceObjectPtr() : clip);
    case TrackRole: return QVariant::fromValue(track);
    case IDRole: return QVariant::fromValue(entry.isHeader ? track->ID() : clip->ID());
    default: return {};
    }
}

SequenceObjectFilterProxyModel::SequenceObjectFilterProxyModel(SequenceObjectModel* model, QObject* parent)
    : QSortFilterProxyModel(parent)
    , m_model(model)
{
}

SequenceObjectFilterProxyModel::~SequenceObjectFilterProxyModel() = default;

void SequenceObjectFilterProxyModel::SetContext(const std::shared_ptr<ledra::EditorSequence>& sequence,
                                                const std::shared_ptr<ledra::AbstractSequenceObject>& owner)
{
    m_sequence = sequence;
    if (owner != m_owner.lock() || (!owner && !m_owner.expired())) {
        m_owner = owner;
        invalidateFilter();
    }
}

// Without a live owner nothing is hidden. Otherwise a clip must not be the owner itself, and its
// content type must be in the visual or audio set; a header must name a track other than the
// owner's and of a listed type. With the sets' initial values no audio clip and no header passes.
bool SequenceObjectFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (sourceRow == 0)
        return true;
    const auto owner = m_owner.lock();
    if (!owner)
        return true;
    const SequenceObjectModel::Entry entry = m_model->EntryAt(sourceRow);
    const auto track = entry.track.lock();
    if (!track)
        return false;
    const auto clip = entry.clip.lock();
    if (!entry.isHeader) {
        if (!clip)
            return false;
        const auto sequence = m_sequence.lock();
        if (m_model->gradeOnlyOnOwnerTrackOrBelow && sequence && clip->Type() == ledra::AbstractSequenceObject::Visual
            && clip->ContentType() == ledra::AbstractSequenceObject::Content_Grade) {
            // An owner at position 1 keeps grade clips at 0 and 1 and loses those at 2. An owner
            // on no video track has position -1, which hides the grade clips of every video track.
            const int ownerPosition = VideoTrackPosition(*sequence, owner->ParentTrackID());
            const int clipPosition = VideoTrackPosition(*sequence, track->ID());
            if (ownerPosition < clipPosition)
                return false;
        }
        if (clip == owner)
            return false;
        const std::set<int>& kinds =
            clip->Type() == ledra::AbstractSequenceObject::Visual ? m_model->visualKinds : m_model->audioKinds;
        if (!kinds.count(clip->ContentType()))
            return false;
    } else {
        if (owner->ParentTrackID() == track->ID())
            return false;
        if (!m_model->trackKinds.count(track->Type()))
            return false;
    }
    return QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
}

SequenceObjectComboBox::SequenceObjectComboBox(QWidget* parent)
    : QComboBox(parent)
{
    RegisterEditorMetaTypes();
    m_model = new SequenceObjectModel(font(), this);
    m_proxy = new SequenceObjectFilterProxyModel(m_model, this);
    m_proxy->setSourceModel(m_model);
    setModel(m_proxy);
    // Connected after `setModel`, so the automatic choice of the first row there does not reach
    // the handler.
    connect(this, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &SequenceObjectComboBox::OnCurrentIndexChanged);
}

SequenceObjectComboBox::~SequenceObjectComboBox() = default;

void SequenceObjectComboBox::SetFilter(const SequenceObjectListEditor& descriptor)
{
    m_model->SetFilter(descriptor);
    Refresh();
}

void SequenceObjectComboBox::Populate(std::shared_ptr<ledra::EditorSequence> sequence,
                                      std::shared_ptr<ledra::AbstractSequenceObject> owner)
{
    const QSignalBlocker blocker(this);
    // The reset drops the current row, so its number is read first. If row 5 was chosen and 4 rows
    // remain, the choice becomes -1.
    const int index = currentIndex();
    m_model->SetSequence(sequence, owner ? owner->StartFrame() : 0, owner ? owner->EndFrame() : 0);
    m_proxy->SetContext(sequence, owner);
    setCurrentIndex(index < count() ? index : -1);
}

void SequenceObjectComboBox::SetSequenceObjectID(const qvtl::QvID& id)
{
    const QSignalBlocker blocker(this);
    // A null identifier matches the "None" row. The label is built only when a non-null identifier
    // has no visible row, for example a clip the filter hides, and is cleared on each call so that
    // an older one does not linger.
    const int row = findData(QVariant::fromValue(id), SequenceObjectModel::IDRole, Qt::MatchExactly);
    m_missingLabel.clear();
    if (row < 0 && !id.IsNull() && m_model->Sequence()) {
        const ledra::EditorSequence& sequence = *m_model->Sequence();
        if (const ledra::SequenceObjectPtr clip = sequence.FindObjectByID(id))
            if (const auto track = sequence.FindSequenceTrackByID(clip->ParentTrackID()))
                m_missingLabel = track->Name() + L" - " + clip->Name();
    }
    setCurrentIndex(row);
}

// Null stands both for "None" and for no chosen row; `currentIndex` tells them apart.
qvtl::QvID SequenceObjectComboBox::SequenceObjectID() const
{
    if (currentIndex() < 0)
        return qvtl::QvID::Null();
    return currentData(SequenceObjectModel::IDRole).value<qvtl::QvID>();
}

void SequenceObjectComboBox::Refresh()
{
    const QSignalBlocker blocker(this);
    const qvtl::QvID id = SequenceObjectID();
    m_model->Reload();
    SetSequenceObjectID(id);
}

QString SequenceObjectComboBox::ShownText() const
{
    return ClosedComboBoxText(*this, QString::fromStdWString(m_missingLabel));
}

void SequenceObjectComboBox::paintEvent(QPaintEvent*) { PaintElidedComboBox(*this, ShownText()); }

void SequenceObjectComboBox::OnCurrentIndexChanged(int index)
{
    // Clearing the choice gives index -1 and is not reported; "None" is row 0 and emits a null
    // identifier.
    if (index >= 0)
        emit SequenceObjectChanged(SequenceObjectID());
}

} // namespace kesp::ui::common
