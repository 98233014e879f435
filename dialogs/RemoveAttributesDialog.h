#pragma once

#include "dialogs/AttributeDialog.h"

#include <memory>
#include <set>

namespace kesp::ledra {
class AbstractLayer;
class AbstractPluginManager;
class AbstractSequenceObject;
class CompositionAsset;
class EditorSequence;
} // namespace kesp::ledra

namespace kesp::ui::common {

class CommonModel;

/// "Remove Attributes": the effects, masks and changed transform and audio properties of the
/// selected layers of a composite shot or clips of the editing sequence, each checked; "Reset / Remove" removes the
/// checked effects and masks and resets the checked properties of every layer listed, as one undo step "Remove
/// Attribute(s)". A command that fails ends the step with what was done and shows its reason in a warning.
class RemoveAttributesDialog : public AttributeDialog {
    Q_OBJECT

public:
    RemoveAttributesDialog(std::shared_ptr<CommonModel> model, std::shared_ptr<ledra::CompositionAsset> composition,
                           const std::set<std::shared_ptr<ledra::AbstractLayer>>& targets, QWidget* parent);
    /// The sequence form: "Video Dazezov", "Masks", "Video Transforms", "Audio Dazezov" and
    /// "Audio Properties" of visual (kind 0) and audio (kind 1) clips.
    RemoveAttributesDialog(std::shared_ptr<CommonModel> model, std::shared_ptr<ledra::EditorSequence> sequence,
                           const std::set<std::shared_ptr<ledra::AbstractSequenceObject>>& targets, QWidget* parent);
    ~RemoveAttributesDialog() override;

    /// The accepted handler of the layer form.
    void RemoveFromLayers();
    /// The accepted handler of the sequence form.
    void RemoveFromObjects();

private:
    /// The skeleton both forms share: texts, model and plug-ins.
    RemoveAttributesDialog(std::shared_ptr<CommonModel> model, QWidget* parent);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
