#pragma once

#include "engines/ledra/core/FrameBlockList.h"

#include "qvtl/QvID.h"

#include <boost/any.hpp>
#include <boost/variant.hpp>

#include <memory>

class QUndoCommand;

namespace kesp::ledra {
class AbstractLayer;
class AbstractSequenceObject;
class AbstractSequenceTrack;
class TextBox;
class Transition;
} // namespace kesp::ledra

namespace kesp::ui::common {

class CommonModel;

/// Tells the project of the model's document which rendered frames an edit made stale, so the
/// render caches drop them (the project's dirty-frame receivers). Nothing happens without a
/// project.
namespace FrameDirtying {

/// Every frame that shows the asset: a composite shot over its own length and, through every
/// shot and the editing sequence that nest it, the spans of the layers and clips that show it;
/// for a 3D model or a 3D model animation also the spans of the 3D model layers whose model
/// instances use it.
void AssetChanged(const std::shared_ptr<CommonModel>& model, const qvtl::QvID& asset);
/// The frames that `AssetChanged` dirties for an asset, found once, when the edit is made, and
/// dirtied after each of its steps: while the edit's commands run and undo, the project stands
/// as it stood then whenever the asset's users are still there or back.
class AssetFrames {
public:
    AssetFrames(const std::shared_ptr<CommonModel>& model, const qvtl::QvID& asset);
    ~AssetFrames();
    AssetFrames(const AssetFrames&) = delete;
    AssetFrames& operator=(const AssetFrames&) = delete;

    /// Dirties the frames found (nothing without a project).
    void Dirty(const std::shared_ptr<CommonModel>& model) const;

private:
    struct Users;
    qvtl::QvID m_asset;
    std::unique_ptr<Users> m_users;
};
/// Frames of the editing sequence.
void SequenceChanged(const std::shared_ptr<CommonModel>& model, const ledra::FrameBlockList& frames);
/// Frames of a composite shot, and with them the frames that show the shot.
void CompositionChanged(const std::shared_ptr<CommonModel>& model, const qvtl::QvID& shot,
                        const ledra::FrameBlockList& frames);
/// The span of a layer in its composite shot.
void LayerChanged(const std::shared_ptr<CommonModel>& model, const ledra::AbstractLayer& layer);
/// The span of a clip in the editing sequence.
void ClipChanged(const std::shared_ptr<CommonModel>& model, const ledra::AbstractSequenceObject& clip);
/// The layer of a composite shot or the clip of the editing sequence that holds an effect
/// instance or a mask.
using Holder = boost::variant<std::shared_ptr<ledra::AbstractLayer>, std::shared_ptr<ledra::AbstractSequenceObject>>;
/// The span of the holder: `LayerChanged` for a layer, `ClipChanged` for a clip; nothing without
/// a model.
void HolderChanged(const std::shared_ptr<CommonModel>& model, const Holder& holder);
/// The spans of every clip of a track of the editing sequence.
void TrackChanged(const std::shared_ptr<CommonModel>& model, const ledra::AbstractSequenceTrack& track);
/// The frames an edit of an object (given by kind and holder, as DataUtilities takes them) made
/// stale: a layer's span in its shot, a clip's or a transition's span in the editing sequence, a
/// composite shot over its own length; an effect instance, a mask or another part of a layer or
/// clip over the span of the layer or clip that holds it. A part whose holder is not found (or
/// whose span is not known) dirties every composite shot and the editing sequence over their
/// whole length: more is dropped rather than a stale frame kept. Kinds that do not show in a
/// picture (bin folders, key frames, the state of the user interface) dirty nothing.
void ObjectChanged(const CommonModel* model, int kind, const boost::any& object);
/// The frames `ObjectChanged` dirties for a transition as it stands: the spans of the clips it
/// joins and its own span.
ledra::FrameBlockList TransitionFrames(const ledra::Transition& transition);
/// Marks a command that dirties the frames of its whole edit itself: the field and clip commands
/// built as its children leave the dirtying to it.
class DirtiesWholeEdit {
public:
    virtual ~DirtiesWholeEdit() = default;
    /// Whether the children's frames are covered (a command can pass on its parent's answer).
    virtual bool CoversChildFrames() const { return true; }
};

/// Whether the command that a child is built under (null: none) covers the child's frames.
bool CoveredBy(const QUndoCommand* parent);

/// The frames gathered over one edit whose change may move what it dirties (a layer's or a clip's
/// span): gather the objects before the change and after it, then dirty the union once.
class Gathered {
public:
    explicit Gathered(const CommonModel* model);
    ~Gathered();
    Gathered(const Gathered&) = delete;
    Gathered& operator=(const Gathered&) = delete;

    /// Adds what `ObjectChanged` would dirty for the object now.
    void Add(int kind, const boost::any& object);
    /// Dirties what was gathered (nothing when nothing was) and starts over.
    void Dirty();

private:
    struct Frames;
    const CommonModel* m_model;
    std::unique_ptr<Frames> m_frames;
};

/// The span of the text layer that shows the box, when a composite shot of the project holds one.
void TextBoxChanged(const std::shared_ptr<CommonModel>& model, const ledra::TextBox* box);

} // namespace FrameDirtying

} // namespace kesp::ui::common
