#pragma once

#include <QMenu>

#include <functional>
#include <memory>
#include <vector>

namespace kesp::ledra {
class CompositionAsset;
using CompositionAssetPtr = std::shared_ptr<CompositionAsset>;
} // namespace kesp::ledra

namespace kesp::ui::common {

/// The "Pre-Render" submenu for composite shots: it sorts the given composite shots into those
/// that can get a pre-render and those whose pre-render can be removed, and emits the chosen
/// group (live composite shots only). Making and removing pre-renders is the receiver's work.
class AssetPreRenderMenu : public QMenu {
    Q_OBJECT

public:
    /// What the menu asks of a composite shot that the data model does not answer yet: whether
    /// it has a pre-render and whether its template can be edited. By default none has a
    /// pre-render and every template is editable.
    struct Facts {
        std::function<bool(const ledra::CompositionAsset&)> hasPreRender;
        std::function<bool(const ledra::CompositionAsset&)> isTemplateEditable;
    };

    explicit AssetPreRenderMenu(QWidget* parent);
    ~AssetPreRenderMenu() override;

    void SetFacts(Facts facts);
    /// True when at least one composite shot qualified (it has video, is not hidden and its
    /// template is editable).
    bool Update(const std::vector<std::shared_ptr<ledra::CompositionAsset>>& compositionAssets);

    QAction* MakeAction() const;
    QAction* RemoveAction() const;

signals:
    void CreatePreRenders(std::vector<ledra::CompositionAssetPtr> compositionAssets);
    void DeletePreRenders(std::vector<ledra::CompositionAssetPtr> compositionAssets);

private:
    void Run(QAction* action);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
