/*
 * Reduces a sequence to one clip and its linked partner, for instance a picture and its sound.
 * Transitions at both objects go first, then the tracks that hold neither, then the other objects
 * on the remaining tracks. Instances of discarded picture and sound objects are taken off their
 * assets along the way, so the asset list must be the one those objects draw from. The sequence is
 * changed in place.
 */
#include "renderclient/SequenceUtilities.h"

#include "common/AssetUtilities.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/ledra/sequence/VideoTrack.h"

#include <QCoreApplication>

#include <stdexcept>
#include <vector>

namespace kesp::ui::sequence {

namespace {

// Only visual and audio objects are handled; other types and objects without an instance are
// passed over.
void GiveBackInstance(const ledra::AssetList& assets, const ledra::SequenceObjectPtr& object)
{
    if (object->Type() != ledra::AbstractSequenceObject::Visual
        && object->Type() != ledra::AbstractSequenceObject::Audio)
        return;
    if (const auto instance = object->AssetInstance()) {
        try {
            common::AssetUtilities::RemoveAssetInstance(assets, instance);
        } catch (const std::logic_error&) {
            // Not listed by its asset: nothing to give back.
        }
    }
}

// A transition is removed from the track and from the object's own two references. If the track is
// not found, the references are still cleared.
void ClearTransitions(const ledra::EditorSequence& sequence, const ledra::SequenceObjectPtr& object)
{
    const auto track = sequence.FindSequenceTrackByID(object->ParentTrackID());
    for (const auto& transition : {object->IncomingTransition(), object->OutgoingTransition()})
        if (transition && track)
            track->RemoveTransition(transition);
    object->SetIncomingTransition(nullptr);
    object->SetOutgoingTransition(nullptr);
}

QString Tr(const char* text) { return QCoreApplication::translate("SequenceUtilities", text); }

} // namespace

void SequenceUtilities::IsolateClip(const std::shared_ptr<ledra::EditorSequence>& sequence,
                                    const std::shared_ptr<ledra::AbstractSequenceObject>& clip,
                                    const ledra::AssetList& assets)
{
    ClearTransitions(*sequence, clip);
    ledra::SequenceObjectPtr linked;
    // A null ID means no link. An ID that finds no object also leaves this null, and the clip is
    // then isolated alone.
    if (clip->LinkedObjectID() != qvtl::QvID::Null())
        linked = sequence->FindSequenceObjectByID(clip->LinkedObjectID());
    if (linked)
        ClearTransitions(*sequence, linked);
    const qvtl::QvID keepA = clip->ParentTrackID();
    // Without a partner both IDs name the clip's track, so the tests below need no special case.
    const qvtl::QvID keepB = linked ? linked->ParentTrackID() : keepA;

    // The tracks are collected first because removing them while looping over the sequence's lists
    // would disturb the iteration.
    std::vector<std::shared_ptr<ledra::AbstractSequenceTrack>> removed;
    for (const auto& track : sequence->VideoTracks())
        if (track->ID() != keepA && track->ID() != keepB)
            removed.push_back(track);
    for (const auto& track : sequence->AudioTracks())
        if (track->ID() != keepA && track->ID() != keepB)
            removed.push_back(track);
    for (const auto& track : removed) {
        // Instances are given back while the track still lists its objects.
        for (const auto& object : track->Objects().Items())
            GiveBackInstance(assets, object);
        sequence->RemoveTrack(track->ID());
    }
    // At least one track of each kind remains: a picture clip without linked sound loses every
    // audio track and gets an empty "Audio 1".
    if (sequence->VideoTracks().empty())
        sequence->InsertVideoTrack(0, ledra::VideoTrack::Create(Tr("Video 1").toStdWString()));
    if (sequence->AudioTracks().empty())
        sequence->InsertAudioTrack(0, ledra::AudioTrack::Create(Tr("Audio 1").toStdWString()));

    std::vector<std::shared_ptr<ledra::AbstractSequenceTrack>> kept;
    for (const auto& track : sequence->VideoTracks())
        kept.push_back(track);
    for (const auto& track : sequence->AudioTracks())
        kept.push_back(track);
    for (const auto& track : kept) {
        // A copy, because RemoveObject changes the track's list during the loop.
        const std::vector<ledra::SequenceObjectPtr> objects = track->Objects().Items();
        for (const auto& object : objects) {
            if (object == clip || object == linked)
                continue;
            track->RemoveObject(object);
            // Clearing both IDs keeps the removed object from naming a sequence and track it no
            // longer belongs to.
            object->SetParentSequenceID(qvtl::QvID::Null());
            object->SetParentTrackID(qvtl::QvID::Null());
            GiveBackInstance(assets, object);
        }
    }
}

} // namespace kesp::ui::sequence
