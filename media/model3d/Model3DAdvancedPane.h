#pragma once

#include <QAbstractListModel>
#include <QWidget>

#include <memory>

namespace kesp::ledra {
class Model3DAsset;
}

namespace kesp::ui::common {

class KespDocument;

/// The eleven values of the Advanced pane, one row each: the ten import options in the order
/// of the pane's form, then whether Update Preview is enabled. Rows outside 0..10 read false
/// and refuse writes.
class Model3DAdvancedPaneModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Row {
        FlipZYAxis,
        CenterAnchorPoint,
        AutoNormalize,
        ModelScale,
        ModelUnits,
        FlipNormals,
        UnifyNormals,
        NormalGenerationMode,
        AutoSmoothingAngle,
        FlipUVCoordinates,
        UpdatePreviewEnabled,
        RowCount
    };

    explicit Model3DAdvancedPaneModel(QObject* parent = nullptr);
    ~Model3DAdvancedPaneModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    /// Inside one reset: the defaults in every row (no asset).
    void ResetToDefaults();
    /// Inside one reset: takes the asset and copies its import options; Update Preview off.
    void SetAsset(const std::shared_ptr<ledra::Model3DAsset>& asset);
    const std::shared_ptr<ledra::Model3DAsset>& Asset() const { return m_asset; }

    /// The value of a row (false outside 0..10).
    QVariant Value(int row) const;

private:
    void Defaults();

    std::shared_ptr<ledra::Model3DAsset> m_asset;
    QVariant m_values[RowCount];
};

/// The "Advanced" tab of the 3D model dialog: the ten import options of the working asset,
/// bound to the form through a mapper; "Update Preview" writes them into the asset's options
/// and re-processes its geometry. While an existing asset is edited the options that act only
/// when a file is read are hidden and left out of the comparison.
class Model3DAdvancedPane : public QWidget {
    Q_OBJECT

public:
    Model3DAdvancedPane();
    ~Model3DAdvancedPane() override;

    void SetProject(const std::shared_ptr<KespDocument>& document, bool importMode);
    const std::shared_ptr<KespDocument>& Document() const;
    bool ImportMode() const;
    void SetAsset(const std::shared_ptr<ledra::Model3DAsset>& asset);

    /// Whether the pane's values differ from the asset's import options.
    bool OptionsDiffer() const;
    /// Writes the ten values into the asset's import options.
    void ApplyOptions();
    /// Rebuilds the asset's geometry from its options and has the renderer drop its copy.
    void ReprocessGeometry();

    Model3DAdvancedPaneModel* Model() const;

signals:
    void SignalUpdateView();

private:
    void Refresh();
    void UpdatePreview();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
