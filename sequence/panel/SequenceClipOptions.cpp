// The clip option handlers of the sequence panel: blend mode, motion blur, proxy use and colour
// label of the selected clips, and the selection of the clips that show a label.

#include "sequence/SequenceActions.h"

#include "commands/SetFieldCmd.h"
#include "common/ColorLabelManager.h"
#include "common/CommandTransaction.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/SelectionChangedMsg.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/ledra/sequence/VisualObject.h"
#include "sequence/SequenceModel.h"
#include "sequence/SequenceTools.h"

#include <QCoreApplication>

#include <algorithm>
#include <stdexcept>

namespace kesp::ui::sequence {

namespace {

// This must stay the class name under which the QT_TR_NOOP texts in the SequenceActions methods
// are collected; for an unknown context translate() hands back the source text.
const char* const kContext = "kesp::ui::sequence::SequenceActions";

QString Translated(const char* text) { return QCoreApplication::translate(kContext, text); }

using ObjectPtr = std::shared_ptr<ledra::AbstractSequenceObject>;

/// The data type a clip's commands name it by.
int ClipDataType(const ledra::AbstractSequenceObject& clip)
{
    // With no default case, a value outside both kinds falls through the switch to the throw, so
    // no command is built with a wrong data type.
    switch (clip.ObjectKind()) {
    case ledra::AbstractSequenceObject::Visual: return common::TypeVisualClip;
    case ledra::AbstractSequenceObject::Audio: return common::TypeAudioClip;
    }
    throw std::invalid_argument("Unknown object type");
}

// Wraps the clip as an ObjectPtr, whatever its concrete class. boost::any keeps the exact type it
// is given, so callers must pass `value` in the type that belongs to the field: an enum, not its
// number.
void PushField(const std::shared_ptr<common::CommonModel>& model, const ObjectPtr& clip, int kind, int field,
               const boost::any& value)
{
    common::CommonModel::Push(
        model, new common::SetFieldCmd(model, kind, boost::any(clip), field, value, boost::any(), nullptr));
}

/// One step of `text` setting `field` to `value` on the selected visual clips for which
/// `differs` holds.
template <class Value, class Differs>
void SetVisualField(const std::shared_ptr<SequenceModel>& model, const char* text, int field, Value value,
                    Differs differs)
{
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    // The step is opened before the clips are checked, and `text` is translated here, so callers
    // pass the untranslated literal marked with QT_TR_NOOP.
    const common::CommandTransaction step(self, Translated(text));
    for (const ObjectPtr& clip : SequenceTools::SelectedVisualObjects(*model)) {
        const auto* visual = dynamic_cast<const ledra::VisualObject*>(clip.get());
        // Clips that already have the value get no command. With three selected clips of which one
        // has the new blend mode, two commands are pushed.
        if (!visual || !differs(*visual))
            continue;
        PushField(self, clip, ClipDataType(*clip), field, boost::any(value));
    }
}

/// A clip of listed media that has a picture: the clips "Use Proxy" acts on.
bool ShowsListedVideo(const ledra::AbstractSequenceObject& clip, const ledra::AssetList& assets)
{
    // The checks run from cheap to costly: the content type first, then the instance, and the
    // lookup in the asset list last.
    if (clip.ContentType() != ledra::AbstractSequenceObject::Content_Asset)
        return false;
    const auto* assetClip = dynamic_cast<const ledra::AssetVisualObject*>(&clip);
    if (!assetClip || !assetClip->AssetInstance())
        return false;
    const auto asset = assetClip->Asset(assets);
    // The lookup may find nothing, so the pointer is tested before the asset is asked for its
    // type. Media with sound alone and hidden assets are turned down as well.
    return asset && asset->Type() == ledra::AssetType_Media && asset->HasVideo() && !asset->IsHidden();
}

} // namespace

void SequenceActions::SetClipBlendMode(ledra::Blend blendMode)
{
    const auto model = ModelOrNull();
    if (!model)
        return;
    // The lambda captures the mode by value and decides per clip whether a command is needed;
    // SetVisualField does the rest, including the undo step.
    SetVisualField(model, QT_TR_NOOP("Set Clip Blend Mode(s)"), common::FieldClipBlendMode, blendMode,
                   [blendMode](const ledra::VisualObject& clip) { return clip.BlendMode() != blendMode; });
}

void SequenceActions::SetClipMotionBlur(bool motionBlur)
{
    const auto model = ModelOrNull();
    if (!model)
        return;
    SetVisualField(model, QT_TR_NOOP("Set Clip(s) Motion Blur"), common::FieldClipMotionBlur, motionBlur,
                   [motionBlur](const ledra::VisualObject& clip) { return clip.IsMotionBlurEnabled() != motionBlur; });
}

void SequenceActions::SetClipUseProxies(bool useProxy)
{
    const auto model = ModelOrNull();
    // A missing model and a missing project end in the same null, so one test covers both. The
    // project is needed for its asset list, which ShowsListedVideo searches.
    const auto project = model ? model->Project() : nullptr;
    if (!project)
        return;
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    const common::CommandTransaction step(self, Translated(QT_TR_NOOP("Set Clip(s) Use Proxies")));
    for (const ObjectPtr& clip : SequenceTools::SelectedVisualObjects(*model)) {
        // The current value is not compared: every such clip gets its command.
        if (ShowsListedVideo(*clip, project->Assets()))
            PushField(self, clip, common::TypeVisualClip, common::FieldClipUseProxyMedia, boost::any(useProxy));
    }
}

void SequenceActions::SetClipLabel(const common::ColorLabelPtr& label)
{
    const auto model = ModelOrNull();
    const auto document = model ? model->Document() : nullptr;
    if (!model)
        return;
    // The number stored in a clip is the label's position in the manager's list. It stays
    // LabelNumber_None for a null label, for a label that is not in the list, and when there is no
    // document or manager. The third label of the list gives 2.
    int number = ledra::LabelNumber_None;
    if (label && document && document->ColorLabelManager()) {
        const auto& labels = document->ColorLabelManager()->Labels();
        // The search compares the pointers, so a different label object with equal contents is not
        // found and the clips end up with no label.
        const auto found = std::find(labels.begin(), labels.end(), label);
        if (found != labels.end())
            number = int(found - labels.begin());
    }
    // Unlike the blend mode and motion blur handlers, this one also takes audio clips, so each
    // command gets its data type from ClipDataType. The number is cast to LabelNumber because
    // boost::any would otherwise hold a plain int.
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    const common::CommandTransaction step(self, Translated(QT_TR_NOOP("Set Clip Label(s)")));
    // The current label is not compared: choosing the label a clip has is still a step.
    for (const ObjectPtr& clip : SequenceTools::SelectedSequenceObjects(*model))
        PushField(self, clip, ClipDataType(*clip), common::FieldClipLabel, boost::any(ledra::LabelNumber(number)));
}

// Builds a new selection from all unlocked tracks, whatever was selected before. When no clip
// matches, or there is no label manager, the message still goes out with an empty selection.
void SequenceActions::SelectClipsWithLabel(const common::ColorLabelPtr& label)
{
    const auto model = ModelOrNull();
    const auto document = model ? model->Document() : nullptr;
    const auto manager = document ? document->ColorLabelManager() : nullptr;
    const auto sequence = model ? model->Sequence() : nullptr;
    if (!sequence)
        return;
    QHash<int, QList<qvtl::QvID>> selection;
    // A generic lambda, because video and audio tracks come in lists of different types; `kind` is
    // the data type under which the identifiers are filed in the message.
    const auto collect = [&](const auto& tracks, int kind) {
        for (const auto& track : tracks) {
            if (!track || track->IsLocked())
                continue;
            // The label is asked of the manager per object and compared by pointer. A null `label`
            // therefore matches the objects for which the manager returns null.
            for (const auto& object : track->Objects())
                if (object && manager && manager->LabelForSequenceObject(object) == label)
                    selection[kind].append(object->ID());
        }
    };
    collect(sequence->VideoTracks(), common::TypeVisualClip);
    collect(sequence->AudioTracks(), common::TypeAudioClip);
    common::SelectionChangedMsg message(selection, 1000, qvtl::QvID::Null(), 0, 0);
    message.broadcast = true;
    model->Notify(message);
}

} // namespace kesp::ui::sequence
