#pragma once

#include <QObject>

#include <memory>

namespace kesp::ui::composition {

class CompositionModel;

/// Carries out the edits that dragging a layer's bar on the layer timeline makes, through the
/// composite shot's model. Each model holds one, made without a Qt parent; the model tells it
/// who it works for when it is created.
class LayerManager : public QObject {
    Q_OBJECT

public:
    LayerManager();
    ~LayerManager() override;

    /// The model the edits go through; empty once that model is gone.
    std::shared_ptr<CompositionModel> Model() const;
    void SetModel(const std::weak_ptr<CompositionModel>& model);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::composition
