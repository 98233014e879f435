/*
 * Builds the undoable edits of a camera layer, a text box and the sequence settings. Each
 * constructor validates its input, compares the current state with the requested one and adds a
 * child command for each field that differs. New values are worked out in the constructor, before
 * any child has run, so they all derive from the same old state. A changed frame rate also retimes
 * the clips and transitions. After redo and undo, the affected frames are marked dirty through
 * FrameDirtying.
 */
#include "commands/LayerEditCommands.h"

#include "commands/ClipReferences.h"
#include "commands/FrameDirtying.h"
#include "commands/RefreshReferencesStep.h"
#include "commands/ResizeObjectCmd.h"
#include "commands/SetFieldCmd.h"
#include "commands/ValidatedParent.h"
#include "common/CommonModel.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/AbstractSequenceTrack.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/ledra/text/TextBox.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace kesp::ui::common {

namespace {

// Never returns null: a missing model, project or sequence throws, so callers use the result
// unchecked.
std::shared_ptr<ledra::EditorSequence> SequenceOf(const std::shared_ptr<CommonModel>& model)
{
    const auto project = model ? model->Project() : nullptr;
    auto sequence = project ? project->Sequence() : nullptr;
    if (!sequence)
        throw std::logic_error("The project has no editing sequence.");
    return sequence;
}

bool PositiveRate(double rate) { return std::isfinite(rate) && rate > 0.0; }

// NaN counts as a change, so a NaN rate reaches the validity check instead of passing as equal.
bool RateChanges(double from, double to) { return std::isnan(from) || std::isnan(to) || !FuzzyEqual(from, to); }

// Rates are checked only when they differ, so other settings can be edited without the rate being
// looked at. Both must be positive and finite, since the constructor divides by the old one and
// scales by the new one.
void CheckSequence(const std::shared_ptr<CommonModel>& model, const ledra::AudioVideoSettings& settings)
{
    const auto sequence = SequenceOf(model);
    const double from = sequence->Settings().FrameRate();
    if (RateChanges(from, settings.FrameRate()) && (!PositiveRate(from) || !PositiveRate(settings.FrameRate())))
        throw std::invalid_argument("The frame rate must be a positive number.");
}

/// Rounds to the nearest integer, halves away from zero.
int Nearest(double value) { return static_cast<int>(std::lround(value)); }

} // namespace

EditCameraLayerCmd::EditCameraLayerCmd(const std::shared_ptr<CommonModel>& model,
                                       const std::shared_ptr<ledra::AbstractLayer>& layer, const CameraLayerInfo& info)
    : CommonModelCmd(model,
                     ValidatedParent(nullptr,
                                     [&] {
                                         // The check sits in the arguments of the base
                                         // constructor, so a null or wrong layer throws before the
                                         // body runs. The static_cast below depends on it.
                                         if (!layer || layer->Type() != ledra::LayerType_Camera)
                                             throw std::invalid_argument("A camera layer is needed.");
                                     }))
    , m_layer(layer)
{
    setText(tr("Edit Camera Layer"));
    const auto& camera = static_cast<const ledra::CameraLayer&>(*layer);
    const boost::any object(layer);
    // NaN is treated as different, so a NaN clip distance on either side still produces a field
    // command.
    const auto differs = [](float a, float b) { return std::isnan(a) || std::isnan(b) || !FuzzyEqual(a, b); };
    if (layer->Name() != info.name)
        new SetFieldCmd(model, TypeCameraLayer, object, FieldLayerName, info.name, boost::any(), this);
    if (differs(camera.NearClip(), info.nearClipDistance))
        new SetFieldCmd(model, TypeCameraLayer, object, FieldCameraLayerNearClipDistance, info.nearClipDistance,
                        boost::any(), this);
    if (differs(camera.FarClip(), info.farClipDistance))
        new SetFieldCmd(model, TypeCameraLayer, object, FieldCameraLayerFarClipDistance, info.farClipDistance,
                        boost::any(), this);
}

// The tolerance is relative, one part in 100000 of the smaller magnitude. Widths of 500 and
// 500.004 match, as 400 is at most 500, while 500 and 500.01 do not, as 1000 is more. Zero matches
// only zero, and NaN matches nothing.
bool SizeNearlyEqual(const TextBoxInfo& info, const ledra::TextBox& box)
{
    const auto equal = [](float a, float b) {
        return std::fabs(a - b) * 100000.0f <= std::min(std::fabs(a), std::fabs(b));
    };
    return equal(info.width, box.Width()) && equal(info.height, box.Height());
}

EditTextLayerCmd::EditTextLayerCmd(const std::shared_ptr<CommonModel>& model,
                                   const std::shared_ptr<ledra::TextBox>& box, const TextBoxInfo& info)
    : CommonModelCmd(model,
                     ValidatedParent(nullptr,
                                     [&] {
                                         if (!box)
                                             throw std::invalid_argument("A text box is needed.");
                                     }))
    , m_box(box)
{
    setText(tr("Edit Text Box"));
    const boost::any object(box);
    const auto differs = [](float a, float b) { return std::isnan(a) || std::isnan(b) || !FuzzyEqual(a, b); };
    // The box stores edges, not a size. The width moves the maximum X and the height moves the
    // minimum Y, so the other two edges stay put. With a minimum X of 10, a width of 200 gives a
    // maximum X of 210; with a maximum Y of 50, a height of 80 gives a minimum Y of -30.
    if (differs(box->Width(), info.width))
        new SetFieldCmd(model, TypeTextBox, object, FieldTextBoxMaxX, box->MinX() + info.width, boost::any(), this);
    if (differs(box->Height(), info.height))
        new SetFieldCmd(model, TypeTextBox, object, FieldTextBoxMinY, box->MaxY() - info.height, boost::any(), this);
}

EditSequenceCmd::EditSequenceCmd(const std::shared_ptr<CommonModel>& model, const ledra::AudioVideoSettings& settings)
    : CommonModelCmd(model, ValidatedParent(nullptr, [&] { CheckSequence(model, settings); }))
{
    setText(tr("Edit Editor Settings"));
    const auto sequence = SequenceOf(model);
    const ledra::AudioVideoSettings old = sequence->Settings();
    const boost::any object(sequence);
    // Children take this command as their parent, which owns them and runs them in the order they
    // are created, and backwards on undo.
    const auto set = [&](int field, const boost::any& value) {
        new SetFieldCmd(model, TypeSequence, object, field, value, boost::any(), this);
    };
    if (old.Width() != settings.Width())
        set(FieldSequenceWidth, settings.Width());
    if (old.Height() != settings.Height())
        set(FieldSequenceHeight, settings.Height());

    const double from = old.FrameRate();
    const double to = settings.FrameRate();
    if (RateChanges(from, to)) {
        // CheckSequence has already rejected zero, negative, infinite and NaN rates for a changing
        // rate, so the divisions below are well defined.
        const int length = old.FrameCount();
        // Going from 30 to 24 frames per second, 300 frames become 240, and 101 frames give 80.8
        // and so 81.
        const int newLength = Nearest(length / from * to);
        if (newLength != length) {
            set(FieldSequenceLength, newLength);
            // The in point and the current frame are cut down while the out point is rounded: at
            // 30 to 24, frame 31 becomes 24 as an in point and 25 as an out point. All three are
            // capped at the new length.
            const int in = std::min(static_cast<int>(sequence->InPoint() / from * to), newLength);
            const int out = std::min(Nearest(sequence->OutPoint() / from * to), newLength);
            const int current = std::min(static_cast<int>(sequence->CurrentFrame() / from * to), newLength);
            if (in != sequence->InPoint())
                set(FieldSequenceInPoint, in);
            if (out != sequence->OutPoint())
                set(FieldSequenceOutPoint, out);
            if (current != sequence->CurrentFrame())
                set(FieldSequenceCTI, current);
        }
        set(FieldSequenceFrameRate, to);

        const double ratio = to / from;
        // Cuts towards zero, so at a ratio of 0.8 frame 101 becomes 80. Equal frames always give
        // equal results, so a clip that starts on the frame where another ends still does so
        // afterwards.
        const auto scaled = [ratio](int frame) { return static_cast<int>(frame * ratio); };
        using Entry = std::tuple<std::shared_ptr<ledra::AbstractSequenceTrack>,
                                 std::shared_ptr<ledra::AbstractSequenceObject>, int>;
        std::vector<Entry> clips;
        std::vector<std::shared_ptr<ledra::Transition>> transitions;
        // A transition between two clips is reached from both of them. The set keeps it to one
        // entry, so it gets its two field commands once.
        std::set<const ledra::Transition*> seen;
        // The kind travels with the clip because the field command for its instance start needs to
        // know whether it is a visual or an audio clip.
        const auto collect = [&](const std::shared_ptr<ledra::AbstractSequenceTrack>& track, int kind) {
            for (const auto& clip : track->Objects()) {
                clips.emplace_back(track, clip, kind);
                for (const auto& transition : {clip->IncomingTransition(), clip->OutgoingTransition()}) {
                    if (transition && seen.insert(transition.get()).second)
                        transitions.push_back(transition);
                }
            }
        };
        for (const auto& track : sequence->VideoTracks())
            collect(track, TypeVisualClip);
        for (const auto& track : sequence->AudioTracks())
            collect(track, TypeAudioClip);
        // The clips' resizes leave the references of behaviour effects to them alone: one step
        // refreshes them all after the redo, another after the undo.
        std::vector<std::shared_ptr<ledra::AbstractSequenceObject>> retimed;
        for (const auto& entry : clips)
            retimed.push_back(std::get<1>(entry));
        // The two refresh steps bracket the clip commands. Children undo in reverse, so this first
        // one comes after all the resizes on undo, and the one added last comes after them on
        // redo. Moving either would refresh references against half-resized clips.
        new RefreshReferencesStep(model, retimed, false, this);
        for (const auto& [track, clip, kind] : clips) {
            auto* resize = new ResizeObjectCmd(model, clip, track, scaled(clip->StartFrame()), scaled(clip->EndFrame()),
                                               false, this);
            resize->SetRefreshesReferences(false);
            // Only a clip whose content is an asset, and which has an instance, has an instance
            // start to scale; for others the pointer is null and no command is added.
            if (const auto instance = clip->SourceKind() == ledra::AbstractSequenceObject::Content_Asset
                    ? clip->AssetInstance()
                    : nullptr)
                new SetFieldCmd(model, kind, boost::any(clip), FieldClipInstanceStart,
                                scaled(instance->InstanceStart()), boost::any(), this);
        }
        // Start and length are scaled separately, and each is cut down on its own.
        for (const auto& transition : transitions) {
            const boost::any held(transition);
            new SetFieldCmd(model, TypeTransition, held, FieldTransitionRelativeStartFrame,
                            scaled(transition->RelativeStartFrame()), boost::any(), this);
            new SetFieldCmd(model, TypeTransition, held, FieldTransitionLength,
                            scaled(static_cast<int>(transition->Length())), boost::any(), this);
        }
        new RefreshReferencesStep(model, std::move(retimed), true, this);
    }

    if (old.PixelAspectRatio() != settings.PixelAspectRatio())
        set(FieldSequencePixelAspectRatio, settings.PixelAspectRatio());
    const double custom = old.CustomPixelAspectRatioValue();
    const double newCustom = settings.CustomPixelAspectRatioValue();
    // Compared exactly, unlike the frame rate, with NaN on either side counting as a change.
    if (std::isnan(custom) || std::isnan(newCustom) || custom != newCustom)
        set(FieldSequenceCustomPixelAspectRatio, settings.PixelAspectRatioValue());
    if (old.AudioSampleRate() != settings.AudioSampleRate())
        set(FieldSequenceAudioSampleRate, settings.AudioSampleRate());
}

void EditCameraLayerCmd::AfterRedo() { FrameDirtying::LayerChanged(model, *m_layer); }

void EditCameraLayerCmd::AfterUndo() { FrameDirtying::LayerChanged(model, *m_layer); }

void EditTextLayerCmd::AfterRedo() { FrameDirtying::TextBoxChanged(model, m_box.get()); }

void EditTextLayerCmd::AfterUndo() { FrameDirtying::TextBoxChanged(model, m_box.get()); }

namespace {

// Does nothing without a model, project or sequence, where SequenceOf would throw. The frame count
// is read at the time of the call, so the range follows the length that the redo or undo has left.
void DirtyWholeSequence(const std::shared_ptr<CommonModel>& model)
{
    const auto project = model ? model->Project() : nullptr;
    if (const auto sequence = project ? project->Sequence() : nullptr)
        FrameDirtying::SequenceChanged(model, ledra::FrameBlockList{{0, sequence->Settings().FrameCount()}});
}

} // namespace

void EditSequenceCmd::AfterRedo() { DirtyWholeSequence(model); }

void EditSequenceCmd::AfterUndo() { DirtyWholeSequence(model); }

} // namespace kesp::ui::common
