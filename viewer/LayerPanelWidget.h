#pragma once

#include "viewer/ViewerPanelWidget.h"

namespace kesp::ui::viewer {

/// The layer viewer of a composite shot; its panel switches the reduced list of its actions.
class LayerPanelWidget : public ViewerPanelWidget {
    Q_OBJECT

public:
    explicit LayerPanelWidget(QWidget* parent);
    ~LayerPanelWidget() override;
};

} // namespace kesp::ui::viewer
