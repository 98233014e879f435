#pragma once

#include "engines/ledra/core/Enumerations.h"

#include <QActionGroup>

#include <boost/noncopyable.hpp>

#include <memory>
#include <vector>

namespace kesp::ledra {
class AbstractLayer;
class VisualObject;
} // namespace kesp::ledra

namespace kesp::ui::common {

class CommonModel;

/// The blend mode of the selected layers of a composite shot or of the selected visual clips of
/// the editing sequence: "Normal" first, the others alphabetically, and a hidden none entry
/// that is checked when the selection shares no mode. Choosing an entry emits
/// SignalBlendModeChanged; the group changes no object.
class BlendModeActionGroup : public QActionGroup, private boost::noncopyable {
    Q_OBJECT

public:
    BlendModeActionGroup();
    ~BlendModeActionGroup() override;

    /// Reads the selection of a composite-shot (kind 3) or editing-sequence (kind 2) model;
    /// true when the group applies. Other models change nothing and give false.
    bool Update(const std::shared_ptr<CommonModel>& model);
    bool UpdateFromLayers(const std::vector<std::shared_ptr<ledra::AbstractLayer>>& layers);
    /// The same for visual clips already looked up; true when there is one.
    bool UpdateFromVisualClips(const std::vector<std::shared_ptr<ledra::VisualObject>>& clips);
    void SetCheckedValue(int value);

signals:
    void SignalBlendModeChanged(ledra::Blend blendMode);

private slots:
    void SlotBlendModeChanged();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
