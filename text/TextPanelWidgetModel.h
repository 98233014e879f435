#pragma once

#include <QAbstractListModel>
#include <QColor>

#include <memory>

namespace kesp::ledra {
class TextBox;
} // namespace kesp::ledra

namespace kesp::ui::common {

/// The thirty values the text panel shows, one row each, bound to the panel's controls.
///
///   0 family index   1 face index     2 size           3 line spacing (x100)
///   4 char spacing (x1000)            5 colour         6 justification
///   7 vertical alignment              8 top indent     9 bottom indent
///  10 left indent   11 right indent  12 first-line    13 space before   14 space after
///  15 capitalization                 16 script        17 underline      18 strikethrough
///  19 vertical scale (x100)          20 horizontal scale (x100)         21 baseline shift (x100)
///  22 stroke location                23 background on 24 opacity        25 expansion X
///  26 expansion Y   27 expansion linked                28 roundness     29 background colour
///
/// Scaled rows store the fraction and show it scaled; nothing is clamped (the controls hold the
/// ranges). The item role is ignored.
class TextPanelWidgetModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Row : int {
        RowFamily = 0,
        RowFace,
        RowSize,
        RowLineSpacing,
        RowCharacterSpacing,
        RowColor,
        RowJustification,
        RowVerticalAlignment,
        RowTopIndent,
        RowBottomIndent,
        RowLeftIndent,
        RowRightIndent,
        RowFirstLineIndent,
        RowSpaceBefore,
        RowSpaceAfter,
        RowCapitalization,
        RowScript,
        RowUnderline,
        RowStrikethrough,
        RowVerticalScale,
        RowHorizontalScale,
        RowBaselineShift,
        RowStrokeLocation,
        RowBackgroundEnabled,
        RowBackgroundOpacity,
        RowExpansionX,
        RowExpansionY,
        RowExpansionLinked,
        RowBackgroundRoundness,
        RowBackgroundColor,
        RowCount
    };

    /// The values a new panel starts with.
    struct Values {
        int family = 0;
        int face = 0;
        int size = 0;
        double lineSpacing = 0.0;
        double characterSpacing = 0.0;
        QColor color;
        int justification = 0;
        int verticalAlignment = 0;
        float topIndent = 0.0f;
        float bottomIndent = 0.0f;
        float leftIndent = 0.0f;
        float rightIndent = 0.0f;
        float firstLineIndent = 0.0f;
        float spaceBefore = 0.0f;
        float spaceAfter = 0.0f;
        int capitalization = 0;
        int script = 0;
        bool underline = false;
        bool strikethrough = false;
        double verticalScale = 0.0;
        double horizontalScale = 0.0;
        double baselineShift = 0.0;
        int strokeLocation = 0;
        bool backgroundEnabled = false;
        float backgroundOpacity = 0.0f;
        float expansionX = 0.0f;
        float expansionY = 0.0f;
        bool expansionUnlinked = false;
        float backgroundRoundness = 0.0f;
        QColor backgroundColor;
        /// Expansion X over Y, kept while linked; 0 or less: none known.
        float expansionRatio = 0.0f;
    };

    explicit TextPanelWidgetModel(QObject* parent = nullptr);
    ~TextPanelWidgetModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    /// Converts the value to the row's type (0, 0.0 or false when it cannot) and reports every
    /// row it changes; a linked expansion reports its other axis first.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    /// Rows 23 to 29 from the box, inside one reset (no `dataChanged`); the ratio stays.
    void LoadBackground(const ledra::TextBox& box);
    /// Every row and the ratio at once, inside one reset.
    void Reset(const Values& values);

    /// Writes one row with the edit role; false for a row outside the table.
    bool SetRow(int row, const QVariant& value) { return setData(index(row), value, Qt::EditRole); }
    QVariant RowValue(int row) const { return data(index(row), Qt::EditRole); }

    const Values& Stored() const { return m_values; }

private:
    void Report(int row);

    Values m_values;
};

} // namespace kesp::ui::common
