#pragma once

#include "engines/ledra/layers/LightLayer.h"

#include <QActionGroup>

#include <boost/noncopyable.hpp>

#include <memory>

namespace kesp::ui::common {

class CommonModel;

/// The light type of the selected light layers, with a hidden none entry checked when they
/// share no type. Choosing an entry emits SignalLightTypeChanged; the group changes no layer.
class LightTypeActionGroup : public QActionGroup, private boost::noncopyable {
    Q_OBJECT

public:
    LightTypeActionGroup();
    ~LightTypeActionGroup() override;

    /// Reads the selected light layers of a composite-shot model; true when there is one.
    bool Update(const std::shared_ptr<CommonModel>& model);
    void SetCheckedValue(int value);

signals:
    void SignalLightTypeChanged(ledra::LightLayer::LightType blendMode);

private slots:
    void SlotLightTypeChanged();

private:
    QAction* m_none = nullptr;
};

} // namespace kesp::ui::common
