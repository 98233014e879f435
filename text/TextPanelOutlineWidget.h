#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QWidget>

#include <memory>

class QDataWidgetMapper;
class QHBoxLayout;
class QLabel;
class QToolButton;

namespace kesp::ui::kivo {
class ColorBlockWidget;
class ColorPickerToolButton;
class DoubleScrubberSpinBox;
} // namespace kesp::ui::kivo

namespace kesp::ui::common {

/// The two values of one outline row: 0 the width (double), 1 the colour.
class TextOutlineWidgetModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit TextOutlineWidgetModel(QObject* parent = nullptr);
    ~TextOutlineWidgetModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    /// Stores a value that differs and reports that row alone.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    /// Both values at once, inside one model reset.
    void Load(double width, const QColor& color);
    double Width() const { return m_width; }
    const QColor& Color() const { return m_color; }

private:
    double m_width = 0.0;
    QColor m_color;
};

/// One row of the text panel's outline list: the outline's width, colour, a screen pipette and a
/// remove button. `OutlineChanged` follows every stored change and a click on remove.
class TextPanelOutlineWidget : public QWidget {
    Q_OBJECT

public:
    struct Private {
        QHBoxLayout* horizontalLayout = nullptr;
        kivo::DoubleScrubberSpinBox* doubleSpinBoxFontOutlineSize = nullptr;
        QWidget* horizontalWidget = nullptr;
        QHBoxLayout* horizontalLayout_2 = nullptr;
        QLabel* labelFontOutlineColor = nullptr;
        kivo::ColorBlockWidget* fontOutlineColor = nullptr;
        kivo::ColorPickerToolButton* toolButtonFontOutlineColorPipette = nullptr;
        QToolButton* toolButtonRemoveOutline = nullptr;
        TextOutlineWidgetModel* model = nullptr;
        QDataWidgetMapper* mapper = nullptr;
        /// Set once the user asked to remove this outline; never cleared.
        bool removeRequested = false;
    };

    explicit TextPanelOutlineWidget(QWidget* parent = nullptr);
    ~TextPanelOutlineWidget() override;

    Private& Controls() { return *m_d; }
    const Private& Controls() const { return *m_d; }

signals:
    void OutlineChanged();

private:
    void BuildForm();

    std::unique_ptr<Private> m_d;
};

} // namespace kesp::ui::common
