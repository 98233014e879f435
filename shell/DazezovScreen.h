#pragma once

#include "qvtl/QvID.h"

#include <QWidget>

#include <memory>

namespace kesp::ui {

class DazezovPanelManager;
class WindowSystemModel;

/// The effects screen: the parent of every panel, holder of the panel factory. So far it has
/// no docking containers: panels are created on it and stay unplaced.
class DazezovScreen : public QWidget {
    Q_OBJECT

public:
    DazezovScreen(const std::shared_ptr<WindowSystemModel>& model, QWidget* parent);
    ~DazezovScreen() override;

    DazezovPanelManager& PanelManager() const;
    /// The position of a panel among the tabs of a container; -1 when the container does not
    /// hold it (or does not exist).
    int TabPosition(const qvtl::QvID& containerId, const qvtl::QvID& panelId) const;

private:
    std::shared_ptr<DazezovPanelManager> m_panelManager;
};

} // namespace kesp::ui
