#pragma once

#include "commands/FrameDirtying.h"
#include "common/AssetInfo.h"
#include "common/CommonModelCmd.h"

#include <QCoreApplication>

#include <boost/any.hpp>

#include <memory>

namespace kesp::ledra {
class AbstractLayer;
class AudioVideoSettings;
class TextBox;
} // namespace kesp::ledra

namespace kesp::ui::common {

/// "Edit Camera Layer": the name and the near and far clip distances of a camera layer, one
/// field change per difference (floats compared fuzzily).
class EditCameraLayerCmd : public CommonModelCmd, public FrameDirtying::DirtiesWholeEdit {
    Q_DECLARE_TR_FUNCTIONS(EditCameraLayerCmd)

public:
    /// std::invalid_argument "A camera layer is needed." for anything else (nothing built).
    EditCameraLayerCmd(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::AbstractLayer>& layer,
                       const CameraLayerInfo& info);

    /// The layer's frames are dropped from the render caches after every redo and undo.
    void AfterRedo() override;
    void AfterUndo() override;

private:
    std::shared_ptr<ledra::AbstractLayer> m_layer;
};

/// Whether the size equals the box's width and height, each within a relative 1e-5 (0 equals
/// only 0).
bool SizeNearlyEqual(const TextBoxInfo& info, const ledra::TextBox& box);

/// "Edit Text Box": the width and height of a text layer's box; its left and top edges stay.
class EditTextLayerCmd : public CommonModelCmd, public FrameDirtying::DirtiesWholeEdit {
    Q_DECLARE_TR_FUNCTIONS(EditTextLayerCmd)

public:
    /// std::invalid_argument "A text box is needed." for an empty pointer (nothing built).
    EditTextLayerCmd(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::TextBox>& box,
                     const TextBoxInfo& info);

    /// The frames of the text layer that shows the box are dropped from the render caches after
    /// every redo and undo.
    void AfterRedo() override;
    void AfterUndo() override;

private:
    std::shared_ptr<ledra::TextBox> m_box;
};

/// "Edit Editor Settings": the editing sequence's settings; a change of frame rate retimes the
/// length, in and out points, current frame, every clip (resize and instance start) and every
/// transition once, so that they keep their place in seconds.
class EditSequenceCmd : public CommonModelCmd, public FrameDirtying::DirtiesWholeEdit {
    Q_DECLARE_TR_FUNCTIONS(EditSequenceCmd)

public:
    /// std::invalid_argument "The frame rate must be a positive number." when the rate changes
    /// and the sequence's or the new one is not a positive finite number; std::logic_error "The
    /// project has no editing sequence." (nothing built either way).
    EditSequenceCmd(const std::shared_ptr<CommonModel>& model, const ledra::AudioVideoSettings& settings);

    /// Every frame of the sequence is dropped from the render caches after every redo and undo.
    void AfterRedo() override;
    void AfterUndo() override;
};

} // namespace kesp::ui::common
