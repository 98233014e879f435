#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace kesp::ledra {
class KeyFrame;
}

namespace kesp::ui::composition {

/// What edits an over-life property.
enum OverlifePropertyKind : int { Curve = 0, Gradient = 1 };

/// One over-life property of a particle system or a mobile emitter.
struct OverlifeProperty {
    QString key;
    QString label;
    int32_t kind = Curve;
    /// The curve's colour in the graph's background; invalid for gradient properties.
    QColor color;
    /// Whether the curve is drawn in the graph's background.
    bool shown = false;
};

/// The preset curves of the Lifetime panel's buttons.
enum OverlifePreset : int { Flat = 1000, Decline = 1001, CurveDown = 1002, CurveUp = 1003 };

/// The over-life properties as a list, sorted by label, with a check box per curve property
/// that puts the curve into the graph's background.
class OverlifeListModel : public QAbstractListModel {
public:
    explicit OverlifeListModel(QObject* parent);
    ~OverlifeListModel() override;

    /// The eighteen properties in their fixed order.
    static std::vector<OverlifeProperty> Properties();
    static bool IsOverlifeProperty(const std::string& key);
    /// True for the properties the gradient editor edits ("alphaOverlife", "colorOverlife").
    static bool IsColorProperty(const std::string& key);
    /// The keyframes of a preset in time order, scaled to the range between the bounds; empty
    /// for an unknown code.
    static std::vector<std::shared_ptr<ledra::KeyFrame>> PresetKeyFrames(int preset, float minimum, float maximum);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    /// A fresh copy of the properties (nothing shown), sorted by lower-cased label.
    void Reset();
    const std::vector<OverlifeProperty>& Rows() const;

private:
    bool IsRow(const QModelIndex& index) const;

    std::vector<OverlifeProperty> m_rows;
};

} // namespace kesp::ui::composition
