#pragma once

#include "dialogs/AttributeDialog.h"
#include "engines/ledra/properties/KeyFrame.h"

#include <boost/any.hpp>

#include <memory>
#include <set>
#include <string>

namespace kesp::ledra {
class AbstractLayer;
class AbstractSequenceObject;
class PropertyManager;
} // namespace kesp::ledra

namespace kesp::ui::common {

class CommonModel;
class TimelineModel;

/// "Paste Attributes": the effects, masks and changed transform and audio properties of a copied
/// layer, to paste onto the selected layers. Rows that no selected layer can take are disabled
/// and unchecked. "Paste" copies every checked attribute to each selected layer that takes it
/// (tested again per layer), as one undo step "Paste Attribute(s)"; the source layer itself is
/// pasted onto only when it is selected and "Paste to Source" is checked. A command that fails
/// ends the step with what was done and shows its reason in a warning.
class PasteAttributesDialog : public AttributeDialog {
    Q_OBJECT

public:
    PasteAttributesDialog(std::shared_ptr<CommonModel> model, std::shared_ptr<ledra::AbstractLayer> sourceLayer,
                          const std::set<std::shared_ptr<ledra::AbstractLayer>>& targets, QWidget* parent);
    /// The sequence form: the attributes of a visual source clip and an audio source clip (either
    /// may be null) onto the selected clips; video groups need a visual clip among the targets,
    /// audio groups an audio clip, and a property goes only to clips of its source's kind.
    PasteAttributesDialog(std::shared_ptr<CommonModel> model,
                          std::shared_ptr<ledra::AbstractSequenceObject> visualSource,
                          std::shared_ptr<ledra::AbstractSequenceObject> audioSource,
                          const std::set<std::shared_ptr<ledra::AbstractSequenceObject>>& targets, QWidget* parent);
    ~PasteAttributesDialog() override;

    /// The accepted handler of the layer form.
    void PasteToLayers();
    /// The accepted handler of the sequence form.
    void PasteToObjects();

    /// Inserts a copy of `keyFrame` (of the source's property `key`) into the target's property,
    /// its temporal control points recalculated against the target's previous keyframe (or the
    /// source's keyframe at that time, when the source has one there).
    static void PasteKeyFrame(const std::shared_ptr<CommonModel>& model, const ledra::KeyFramePtr& keyFrame,
                              const ledra::AbstractLayer& source, const std::shared_ptr<ledra::AbstractLayer>& target,
                              const std::string& key);

private:
    /// The skeleton both forms share: texts, model and plug-ins.
    PasteAttributesDialog(std::shared_ptr<CommonModel> model, QWidget* parent);
    std::shared_ptr<TreeItem> AddPasteGroup(const char* title, int dataType, bool enabled);
    /// Finishes the tree, shows "Paste to Source" only when a target is a source and enables
    /// the action button.
    void FinishForm();
    /// `PasteKeyFrame` for any owner: the target's properties, its kind and its payload.
    static void PasteKeyFrameInto(const std::shared_ptr<CommonModel>& model, const ledra::KeyFramePtr& keyFrame,
                                  const ledra::PropertyManager& source, ledra::PropertyManager& target, int kind,
                                  const boost::any& object, const std::string& key);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
