#pragma once

#include <QWidget>

#include <memory>

namespace kesp::ui::common {
class DazezovPropertyTree;
class KespDocument;
} // namespace kesp::ui::common

namespace kesp::ui::effects {

class EffectTreeItemModel;

/// The content of the effects browser panel: the tree of effects, transitions and presets
/// over its item model.
class DazezovPanelTreeWidget : public QWidget {
    Q_OBJECT

public:
    DazezovPanelTreeWidget(const std::shared_ptr<common::KespDocument>& document, QWidget* parent = nullptr);
    ~DazezovPanelTreeWidget() override;

    common::DazezovPropertyTree* Tree() const;
    EffectTreeItemModel* Model() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::effects
