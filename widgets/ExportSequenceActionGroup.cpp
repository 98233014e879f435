/*
 * Keeps the editing sequence and the selected clips as weak pointers between an update and the
 * command that uses them. `Update` controls the two area commands by looking for a clip on the
 * tracks, and `UpdateObjects` controls "Add to Export" by filtering the selection. `Run` receives
 * the triggered action, locks what is remembered and emits one signal, or none when nothing is
 * alive any more.
 */
#include "widgets/ExportSequenceActionGroup.h"

#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "widgets/ExportAction.h"

#include <QPointer>

#include <vector>

namespace kesp::ui::common {

struct ExportSequenceActionGroup::Private {
    QPointer<QAction> contents;
    QPointer<QAction> inToOut;
    QPointer<QAction> addToExport;
    std::weak_ptr<ledra::EditorSequence> sequence;
    std::vector<std::weak_ptr<ledra::AbstractSequenceObject>> objects;
};

namespace {

// Serves both the video and the audio track list. Null tracks are skipped, and the first track
// with an object ends the search.
template <class Tracks>
bool AnyTrackHoldsClips(const Tracks& tracks)
{
    for (const auto& track : tracks) {
        if (track && !track->Objects().IsEmpty())
            return true;
    }
    return false;
}

} // namespace

ExportSequenceActionGroup::ExportSequenceActionGroup()
    : QActionGroup(nullptr)
    , d(std::make_unique<Private>())
{
    setExclusive(false);
    d->contents = AddExportAction(this, tr("Contents"), "exportContents");
    d->inToOut = AddExportAction(this, tr("In-to-Out Area"), "exportInOut");
    d->addToExport = AddExportAction(this, tr("Add to Export"), nullptr);
    connect(this, &QActionGroup::triggered, this, &ExportSequenceActionGroup::Run);
}

ExportSequenceActionGroup::~ExportSequenceActionGroup() = default;

bool ExportSequenceActionGroup::Update(const std::shared_ptr<ledra::EditorSequence>& sequence)
{
    // The null test comes first because the track lists are read through the pointer; audio tracks
    // are searched only if no video track holds a clip.
    const bool exportable =
        sequence && (AnyTrackHoldsClips(sequence->VideoTracks()) || AnyTrackHoldsClips(sequence->AudioTracks()));
    for (QAction* action : {d->contents.data(), d->inToOut.data()}) {
        if (action) {
            action->setVisible(exportable);
            action->setEnabled(exportable);
        }
    }
    // An empty sequence also clears the one remembered before, so a later trigger cannot export
    // the previous sequence.
    d->sequence = exportable ? sequence : nullptr;
    return exportable;
}

bool ExportSequenceActionGroup::UpdateObjects(const std::set<std::shared_ptr<ledra::AbstractSequenceObject>>& objects)
{
    d->objects.clear();
    for (const auto& object : objects) {
        if (object && object->Type() == ledra::AbstractSequenceObject::Visual
            && (object->ContentType() == ledra::AbstractSequenceObject::Content_Asset
                || object->ContentType() == ledra::AbstractSequenceObject::Content_Text))
            d->objects.push_back(object);
    }
    if (d->addToExport) {
        // Visibility follows the selection as given, enabling follows the filtered list: one
        // selected clip of an unsuitable kind shows the command disabled, and no selection hides
        // it.
        d->addToExport->setVisible(!objects.empty());
        d->addToExport->setEnabled(!d->objects.empty());
    }
    // Does not depend on the action, so the answer is right even after the action has been
    // deleted.
    return !d->objects.empty();
}

void ExportSequenceActionGroup::Run(QAction* action)
{
    if (action == d->contents || action == d->inToOut) {
        if (auto sequence = d->sequence.lock())
            emit ExportSequence(sequence, action == d->contents ? ExportArea_Contents : ExportArea_InToOut);
    } else if (action == d->addToExport) {
        std::set<ledra::SequenceObjectPtr> objects;
        for (const auto& weak : d->objects) {
            if (auto object = weak.lock())
                objects.insert(std::move(object));
        }
        if (!objects.empty())
            emit ExportObjects(objects);
    }
}

} // namespace kesp::ui::common
