/*
 * Decides which asset the trimmer shows and which of the document's messages concern it.
 * OnBroadcastMessage filters incoming messages and hands the relevant ones to Notify; BeforeNotify
 * takes over a new asset so that observers already find it in place, while AfterNotify drops a
 * removed one once they have compared it with what they show. Source, asset and sequence object
 * form one state and change together. Playheads and view modes live apart from it, in stores that
 * survive a switch to another asset.
 */
#include "trimmer/TrimmerModel.h"

#include "common/DataField.h"
#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "common/RemoveMsg.h"
#include "common/SelectionChangedMsg.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "trimmer/TrimmerActions.h"

#include <boost/any.hpp>

#include <algorithm>
#include <unordered_map>

namespace kesp::ui::trimmer {

using ledra::AbstractAsset;
using ledra::AbstractSequenceObject;

namespace {

// The widget's source defines the same number for itself; both have to agree, as the model passes
// the message on and the widget reacts to it.
constexpr int FieldOpenInTrimmer = 2258;
constexpr int KindProjectNotice = 1150;
constexpr int KindOther = 2207;

/// A remembered value of an asset, keyed by the asset's address and holding it weakly; an
/// entry whose asset is gone is dropped on the next write.
struct Remembered {
    std::weak_ptr<AbstractAsset> asset;
    int value = 0;
};
using RememberedMap = std::unordered_map<const AbstractAsset*, Remembered>;

// An address can be reused by a new asset after the old one is gone, so a hit counts only if the
// weak pointer still leads to the very asset asked for. The returned pointer is good until the
// entry is erased.
const Remembered* Find(const RememberedMap& map, const std::shared_ptr<AbstractAsset>& asset)
{
    const auto it = map.find(asset.get());
    if (it == map.end() || it->second.asset.lock() != asset)
        return nullptr;
    return &it->second;
}

/// Expired entries are swept once the map has doubled since the last sweep, so that a write
/// costs a constant time on average however many assets were shown.
struct RememberedStore {
    RememberedMap map;
    std::size_t sweepAt = 16;

    void Store(const std::shared_ptr<AbstractAsset>& asset, int value)
    {
        // With 16 entries of which 10 have expired, 6 stay and the next sweep is again at 16; if
        // all 16 are alive, it moves to 32. Without moving the mark, a map full of live assets
        // would be walked on every write.
        if (map.size() >= sweepAt) {
            for (auto it = map.begin(); it != map.end();) {
                if (it->second.asset.expired())
                    it = map.erase(it);
                else
                    ++it;
            }
            sweepAt = std::max<std::size_t>(16, 2 * map.size());
        }
        map[asset.get()] = Remembered{asset, value};
    }
};

} // namespace

struct TrimmerModel::Private {
    // Not owned; the pointer turns null by itself when the actions are destroyed.
    QPointer<TrimmerActions> actions;
    int source = TrimmerSourceNone;
    std::shared_ptr<AbstractAsset> asset;
    std::shared_ptr<AbstractSequenceObject> sequenceObject;
    RememberedStore playheads;
    RememberedStore viewModes;
};

std::shared_ptr<TrimmerModel> TrimmerModel::Create(const std::shared_ptr<common::KespDocument>& document)
{
    return std::shared_ptr<TrimmerModel>(new TrimmerModel(document));
}

TrimmerModel::TrimmerModel(const std::shared_ptr<common::KespDocument>& document)
    : CommonModel(ModelTrimmer, document)
    , d(new Private)
{
}

TrimmerModel::~TrimmerModel() = default;

int TrimmerModel::Source() const { return d->source; }

std::shared_ptr<AbstractAsset> TrimmerModel::Asset() const { return d->asset; }

std::shared_ptr<AbstractSequenceObject> TrimmerModel::SequenceObject() const { return d->sequenceObject; }

// Gives 0 for images and for media with neither stream, so callers can take 0 to mean that there
// is no timeline. The type test has to come before the cast.
int TrimmerModel::FrameCount(const AbstractAsset& asset)
{
    if (asset.Type() != ledra::AssetType_Media || (!asset.HasVideo() && !asset.HasAudio()))
        return 0;
    return static_cast<const ledra::MediaAsset&>(asset).FrameCount();
}

int TrimmerModel::Playhead() const
{
    if (!d->asset)
        return 0;
    const Remembered* entry = Find(d->playheads.map, d->asset);
    const int stored = entry ? entry->value : 0;
    // The frame count may have shrunk since the frame was stored: with 120 remembered and 100
    // frames now, the playhead goes back to 0.
    return stored < FrameCount(*d->asset) ? stored : 0;
}

// Stores the frame as given; the comparison with the length is made in Playhead(), against the
// count at that time.
void TrimmerModel::SetPlayhead(int frame)
{
    if (d->asset)
        d->playheads.Store(d->asset, frame);
}

// Not const, since the first call for an asset also stores its answer. Later calls return the
// stored mode, even one set through SetViewMode.
int TrimmerModel::ViewMode()
{
    if (!d->asset)
        return TrimmerViewNone;
    if (const Remembered* entry = Find(d->viewModes.map, d->asset))
        return entry->value;
    const int mode = d->asset->HasVideo() ? Video : d->asset->HasAudio() ? Audio : TrimmerViewNone;
    // No mode is stored while the asset reports no streams, so it is decided afresh once they are
    // known.
    if (mode != TrimmerViewNone)
        d->viewModes.Store(d->asset, mode);
    return mode;
}

// Other values are ignored, which keeps TrimmerViewNone out of the store.
void TrimmerModel::SetViewMode(int mode)
{
    if (d->asset && (mode == Video || mode == Audio))
        d->viewModes.Store(d->asset, mode);
}

TrimmerActions* TrimmerModel::Actions() const { return d->actions; }

void TrimmerModel::SetActions(TrimmerActions* actions) { d->actions = actions; }

int TrimmerModel::RememberedCount() const
{
    return static_cast<int>(d->playheads.map.size() + d->viewModes.map.size());
}

// The message must be a selection change; the callers test that before the cast. The size counts
// kinds, not assets: three selected media give the first of them, while one image plus one clip
// gives none.
std::shared_ptr<AbstractAsset> TrimmerModel::SelectionCandidate(const common::Message& message) const
{
    const auto& selection = static_cast<const common::SelectionChangedMsg&>(message).selection;
    if (selection.size() != 1)
        return nullptr;
    const int kind = selection.begin().key();
    if (kind != common::TypeImageAsset && kind != common::TypeMediaAsset)
        return nullptr;
    const QList<qvtl::QvID>& ids = selection.begin().value();
    if (ids.isEmpty())
        return nullptr;
    const auto& project = Project();
    return project ? project->Assets().GetByID(ids.front()) : nullptr;
}

// The playhead goes first, because its key is the address of the asset released below. The view
// mode is kept and applies again if the same asset comes back.
void TrimmerModel::Forget()
{
    d->playheads.map.erase(d->asset.get());
    d->source = TrimmerSourceNone;
    d->asset.reset();
    d->sequenceObject.reset();
}

namespace {

std::shared_ptr<AbstractAsset> ClipAsset(const std::shared_ptr<AbstractSequenceObject>& clip,
                                         const ledra::AssetList& assets)
{
    // The casts below hold only for clips that draw on an asset, so other content is turned away
    // first.
    if (!clip || clip->SourceKind() != AbstractSequenceObject::Content_Asset)
        return nullptr;
    if (clip->ObjectKind() == AbstractSequenceObject::Visual)
        return static_cast<const ledra::AssetVisualObject&>(*clip).FindAsset(assets);
    if (clip->ObjectKind() == AbstractSequenceObject::Audio)
        return static_cast<const ledra::AssetAudioObject&>(*clip).FindAsset(assets);
    return nullptr;
}

} // namespace

void TrimmerModel::BeforeNotify(const common::Message& message)
{
    if (message.Type() == common::MsgSelectionChanged) {
        const auto candidate = SelectionCandidate(message);
        // A selection without a usable asset changes nothing: the trimmer keeps what it had.
        if (candidate && (candidate->Type() == ledra::AssetType_Image || candidate->Type() == ledra::AssetType_Media)) {
            d->asset = candidate;
            d->sequenceObject.reset();
            d->source = BinAsset;
        }
        return;
    }
    if (message.Type() != common::MsgFieldChange)
        return;
    const auto& change = static_cast<const common::FieldChangeMsg&>(message);
    if (change.type != common::TypeSequenceObject || change.field != FieldOpenInTrimmer)
        return;
    // A value that is no clip opens nothing.
    const auto* held = boost::any_cast<std::shared_ptr<AbstractSequenceObject>>(&change.object);
    const auto clip = held ? *held : nullptr;
    if (!clip)
        return;
    const auto& project = Project();
    const auto asset = project ? ClipAsset(clip, project->Assets()) : nullptr;
    if (!asset)
        return;
    // The three fields are set only after everything has been found, so a clip whose asset can't
    // be resolved leaves the shown one untouched.
    d->asset = asset;
    d->sequenceObject = clip;
    d->source = SequenceClip;
}

void TrimmerModel::AfterNotify(const common::Message& message)
{
    if (message.Type() != common::MsgRemove || !d->asset)
        return;
    const auto& remove = static_cast<const common::RemoveMsg&>(message);
    if (remove.type == common::TypeMediaAsset || remove.type == common::TypeImageAsset) {
        // This form of any_cast throws on a different type, so removal messages of these kinds
        // must carry exactly this pointer type, not one to a derived class.
        if (boost::any_cast<std::shared_ptr<AbstractAsset>>(remove.object) == d->asset)
            Forget();
    } else if (remove.type == common::TypeVisualClip || remove.type == common::TypeAudioClip) {
        // Removing the opened clip empties the trimmer although its asset may still be in the
        // project.
        if (d->sequenceObject
            && boost::any_cast<std::shared_ptr<AbstractSequenceObject>>(remove.object) == d->sequenceObject)
            Forget();
    }
}

void TrimmerModel::OnBroadcastMessage(const common::Message& message)
{
    bool takeUp = false;
    switch (message.Type()) {
    case common::MsgSelectionChanged: {
        const auto candidate = SelectionCandidate(message);
        // Picking the same asset in the bin still matters if it was opened from a clip, as the
        // source then has to change to BinAsset.
        takeUp = candidate && (candidate != d->asset || d->source == SequenceClip);
        break;
    }
    case common::MsgRemove: {
        // Removals pass by kind alone; whether the shown object is the one removed is compared
        // later by AfterNotify and the observers.
        const int kind = static_cast<const common::RemoveMsg&>(message).type;
        takeUp = kind == common::TypeMediaAsset || kind == common::TypeImageAsset || kind == common::TypeVisualClip
            || kind == common::TypeAudioClip;
        break;
    }
    case common::MsgFieldChange: {
        const auto& change = static_cast<const common::FieldChangeMsg&>(message);
        if (change.type == KindProjectNotice || change.type == common::TypeMediaAsset
            || change.type == common::TypeImageAsset || change.type == KindOther) {
            takeUp = true;
        } else if (change.field == FieldOpenInTrimmer) {
            const auto* clip = boost::any_cast<std::shared_ptr<AbstractSequenceObject>>(&change.object);
            // Opening the clip that is already shown is not passed on.
            takeUp = clip && *clip && *clip != d->sequenceObject;
        } else if (change.field == common::FieldClipStartFrame || change.field == common::FieldClipEnd
                   || change.field == common::FieldClipInstanceStart) {
            const auto* clip = boost::any_cast<std::shared_ptr<AbstractSequenceObject>>(&change.object);
            // Edits to a clip's range matter only for the clip opened here.
            takeUp = d->sequenceObject && clip && *clip == d->sequenceObject;
        }
        break;
    }
    default: break;
    }
    if (takeUp)
        Notify(const_cast<common::Message&>(message));
}

} // namespace kesp::ui::trimmer
