#pragma once

#include <QMenu>

#include <memory>

namespace kesp::ledra {
class Mask;
}

namespace kesp::ui::composition {
class CompositionModel;
}

namespace kesp::ui::viewer {

/// The menu of a mask's origin: "Center Anchor Point". Holds the mask and the model weakly.
class MaskOriginControlMenu : public QMenu {
    Q_OBJECT

public:
    MaskOriginControlMenu(const std::shared_ptr<ledra::Mask>& mask,
                          const std::shared_ptr<composition::CompositionModel>& model);
    ~MaskOriginControlMenu() override;

    /// Puts the anchor point at the centre of the bounding rectangle of the mask's curve at the
    /// mask's playhead time and moves "position" by the same shift taken through the mask's
    /// transformation, so the mask stays where it is: two undo steps, "anchorPoint" first.
    /// Nothing for a mask without points, or once the mask or the model is gone.
    void CenterAnchorPoint();

private:
    std::weak_ptr<ledra::Mask> m_mask;
    std::weak_ptr<composition::CompositionModel> m_model;
};

} // namespace kesp::ui::viewer
