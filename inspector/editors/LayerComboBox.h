#pragma once

#include "inspector/editors/EditorMetaTypes.h"

#include <QAbstractListModel>
#include <QComboBox>
#include <QFont>
#include <QPointer>
#include <QSortFilterProxyModel>

#include <memory>
#include <set>

namespace kesp::ledra {
class AssetList;
class CompositionAsset;
class Project;
} // namespace kesp::ledra

namespace kesp::ui::common {

struct LayerListEditor;
class LayerModel;
class LayerFilterProxyModel;

/// The row editor of a layer-reference property: picks one layer of a composite shot, or
/// "None". The rows are the shot's layers, live, numbered by their position; the filter of the
/// row's descriptor hides those the property may not name. The rows are installed 16 ms after
/// construction ("Loading..." until then); a layer chosen before that is chosen then, without
/// `LayerChanged`. Programmatic changes never emit `LayerChanged`. The filter is made when the
/// rows are first built: a combo whose list waits to be opened shows "None" alone straight from
/// the rows, which every filter keeps.
class LayerComboBox : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(kesp::ledra::LayerPtr layer READ Layer WRITE SetLayer)

public:
    explicit LayerComboBox(QWidget* parent = nullptr);
    ~LayerComboBox() override;

    void SetFilter(const LayerListEditor& descriptor);
    /// Binds the combo to a composite shot and to the layer whose property is edited.
    void Populate(std::shared_ptr<ledra::CompositionAsset> composition,
                  std::shared_ptr<ledra::AbstractLayer> ownerLayer);
    /// The project whose assets tell which asset layers show a composite shot (for the filter
    /// that hides them); without one no asset layer counts as one.
    void SetProject(std::weak_ptr<ledra::Project> project);
    /// Chooses the layer of that identifier ("None" for a null one); before initialisation the
    /// identifier is kept and chosen by the initialisation.
    void SelectLayerID(const qvtl::QvID& id);
    /// Chooses that layer ("None" for null); no row is current when the filter hides it.
    void SetLayer(std::shared_ptr<ledra::AbstractLayer> layer);
    /// The chosen layer; null for "None" or when it is gone.
    ledra::LayerPtr Layer() const;
    /// Rebuilds the rows and chooses the current layer again.
    void Refresh();
    bool IsInitialized() const { return m_initialized; }
    /// With `on`, `Populate` only binds the combo: the rows are built from the shot's layers when
    /// the list is opened, scrolled or stepped with the keys (a row of every layer of a shot holds
    /// one such combo, so filling them all at once would grow with the square of the layers).
    /// The closed combo shows the current layer all the same.
    void SetFillWhenOpened(bool on) { m_fillWhenOpened = on; }
    /// Builds the rows now when they wait for the list to be opened.
    void EnsureFilled();
    /// Opens the list, built first when it waits for that.
    void showPopup() override;
    /// The text the closed combo shows, before it is elided.
    QString ShownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void WasInitialized();
    void LayerChanged(kesp::ledra::LayerPtr layer);

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Initialize();
    void OnCurrentIndexChanged(int index);
    void ChooseRowOf(const ledra::AbstractLayer* layer);
    /// The filter, made and bound to the shot and the owner (and shown, past initialisation)
    /// when first asked for.
    LayerFilterProxyModel* Proxy();

    QPointer<LayerModel> m_model;
    QPointer<LayerFilterProxyModel> m_proxy;
    bool m_initialized = false;
    bool m_fillWhenOpened = false;
    /// The rows wait for the list to be opened.
    bool m_unfilled = false;
    std::weak_ptr<ledra::AbstractLayer> m_currentLayer;
    /// The layer whose property the combo edits, for the filter.
    std::weak_ptr<ledra::AbstractLayer> m_ownerLayer;
    qvtl::QvID m_pendingLayerID = qvtl::QvID::Null();
};

} // namespace kesp::ui::common
