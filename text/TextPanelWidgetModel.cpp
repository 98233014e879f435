/*
 * Keeps the panel's values in one struct and exposes them as rows of a flat Qt list model. Reads
 * go through data, which scales stored fractions for display; writes go through setData, which
 * converts the variant, stores it and reports the row with dataChanged. The two switches mirror
 * each other, so a new row needs a case in both. LoadBackground and Reset bypass that path and
 * replace fields directly inside a model reset.
 */
#include "text/TextPanelWidgetModel.h"

#include "engines/ledra/text/TextBox.h"

#include <cmath>

namespace kesp::ui::common {

namespace {

// Falls back to 0 when the variant does not convert, so text such as "abc" stores 0 instead of
// failing the write.
int ToInt(const QVariant& value)
{
    if (value.type() == QVariant::Int)
        return value.toInt();
    bool ok = false;
    const int result = value.toInt(&ok);
    return ok ? result : 0;
}

double ToDouble(const QVariant& value)
{
    bool ok = false;
    const double result = value.toDouble(&ok);
    return ok ? result : 0.0;
}

float ToFloat(const QVariant& value)
{
    bool ok = false;
    const float result = value.toFloat(&ok);
    return ok ? result : 0.0f;
}

bool ToBool(const QVariant& value) { return value.canConvert<bool>() && value.toBool(); }

// Stores a value that differs (a NaN always differs); true when it was stored.
template <typename T>
bool Store(T& stored, T value)
{
    if (!(stored != value))
        return false;
    stored = value;
    return true;
}

// Alpha is fixed at 1.0: opacity has a row of its own, so the colour row shows the opaque colour.
QColor BoxColor(const ledra::KespColor& color)
{
    return QColor::fromRgbF(color.R(false), color.G(false), color.B(false), 1.0);
}

} // namespace

TextPanelWidgetModel::TextPanelWidgetModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

TextPanelWidgetModel::~TextPanelWidgetModel() = default;

int TextPanelWidgetModel::rowCount(const QModelIndex&) const { return RowCount; }

// Scaling happens on the way out and setData undoes it, so both must use matching factors: a line
// spacing stored as 1.2 is shown as 120. An invalid index has row -1 and yields an empty variant.
QVariant TextPanelWidgetModel::data(const QModelIndex& index, int) const
{
    const Values& v = m_values;
    switch (index.row()) {
    case RowFamily: return v.family;
    case RowFace: return v.face;
    case RowSize: return v.size;
    case RowLineSpacing: return v.lineSpacing * 100.0;
    case RowCharacterSpacing: return v.characterSpacing * 1000.0;
    case RowColor: return v.color;
    case RowJustification: return v.justification;
    case RowVerticalAlignment: return v.verticalAlignment;
    case RowTopIndent: return v.topIndent;
    case RowBottomIndent: return v.bottomIndent;
    case RowLeftIndent: return v.leftIndent;
    case RowRightIndent: return v.rightIndent;
    case RowFirstLineIndent: return v.firstLineIndent;
    case RowSpaceBefore: return v.spaceBefore;
    case RowSpaceAfter: return v.spaceAfter;
    case RowCapitalization: return v.capitalization;
    case RowScript: return v.script;
    case RowUnderline: return v.underline;
    case RowStrikethrough: return v.strikethrough;
    case RowVerticalScale: return v.verticalScale * 100.0;
    case RowHorizontalScale: return v.horizontalScale * 100.0;
    case RowBaselineShift: return v.baselineShift * 100.0;
    case RowStrokeLocation: return v.strokeLocation;
    case RowBackgroundEnabled: return v.backgroundEnabled;
    case RowBackgroundOpacity: return v.backgroundOpacity;
    case RowExpansionX: return v.expansionX;
    case RowExpansionY: return v.expansionY;
    case RowExpansionLinked: return !v.expansionUnlinked;
    case RowBackgroundRoundness: return v.backgroundRoundness;
    case RowBackgroundColor: return v.backgroundColor;
    default: return {};
    }
}

void TextPanelWidgetModel::Report(int row)
{
    const QModelIndex at = index(row);
    emit dataChanged(at, at);
}

// True means the row exists, not that something changed: an equal value rejected by Store still
// returns true, but without a signal, which keeps a control and the model from echoing one edit
// back and forth.
bool TextPanelWidgetModel::setData(const QModelIndex& index, const QVariant& value, int)
{
    const int row = index.row();
    if (row < 0 || row >= RowCount)
        return false;
    Values& v = m_values;
    bool changed = false;
    // A percentage row stores the fraction and compares the fraction.
    const auto storePercent = [&](double& stored) { return Store(stored, ToDouble(value) * 0.01); };
    switch (row) {
    case RowFamily: changed = Store(v.family, ToInt(value)); break;
    case RowFace: changed = Store(v.face, ToInt(value)); break;
    case RowSize: changed = Store(v.size, ToInt(value)); break;
    case RowLineSpacing: changed = storePercent(v.lineSpacing); break;
    case RowCharacterSpacing: {
        const double shown = ToDouble(value);
        // Compared on the shown scale, with the same product that data returns, so writing back a
        // value just read matches exactly and reports nothing. A shown 50 is stored as 0.05.
        changed = shown != v.characterSpacing * 1000.0;
        if (changed)
            v.characterSpacing = shown * 0.001;
        break;
    }
    case RowColor: changed = Store(v.color, value.value<QColor>()); break;
    case RowJustification: changed = Store(v.justification, ToInt(value)); break;
    case RowVerticalAlignment: changed = Store(v.verticalAlignment, ToInt(value)); break;
    case RowTopIndent: changed = Store(v.topIndent, ToFloat(value)); break;
    case RowBottomIndent: changed = Store(v.bottomIndent, ToFloat(value)); break;
    case RowLeftIndent: changed = Store(v.leftIndent, ToFloat(value)); break;
    case RowRightIndent: changed = Store(v.rightIndent, ToFloat(value)); break;
    case RowFirstLineIndent: changed = Store(v.firstLineIndent, ToFloat(value)); break;
    case RowSpaceBefore: changed = Store(v.spaceBefore, ToFloat(value)); break;
    case RowSpaceAfter: changed = Store(v.spaceAfter, ToFloat(value)); break;
    case RowCapitalization: changed = Store(v.capitalization, ToInt(value)); break;
    case RowScript: changed = Store(v.script, ToInt(value)); break;
    case RowUnderline: changed = Store(v.underline, ToBool(value)); break;
    case RowStrikethrough: changed = Store(v.strikethrough, ToBool(value)); break;
    case RowVerticalScale: changed = storePercent(v.verticalScale); break;
    case RowHorizontalScale: changed = storePercent(v.horizontalScale); break;
    case RowBaselineShift: changed = storePercent(v.baselineShift); break;
    case RowStrokeLocation: changed = Store(v.strokeLocation, ToInt(value)); break;
    case RowBackgroundEnabled:
        // Stored and reported without a comparison, so listeners also hear of a write that repeats
        // the current state.
        v.backgroundEnabled = ToBool(value);
        changed = true;
        break;
    case RowBackgroundOpacity: changed = Store(v.backgroundOpacity, ToFloat(value)); break;
    case RowExpansionX: {
        const float x = ToFloat(value);
        if (!(v.expansionX != x))
            return true;
        // While linked, Y follows X through the ratio and is rounded to a whole number: with ratio
        // 2, X 31 gives 15.5, stored as 16. The ratio is not recomputed from the rounded pair, so
        // rounding does not build up over several edits. A ratio of 0 or less leaves Y alone.
        if (!v.expansionUnlinked && v.expansionRatio > 0.0f) {
            v.expansionY = std::round(x / v.expansionRatio);
            // Sent before X is stored, so a listener that reads row X during this signal still
            // gets the previous X.
            Report(RowExpansionY);
        }
        v.expansionX = x;
        changed = true;
        break;
    }
    case RowExpansionY: {
        const float y = ToFloat(value);
        if (!(v.expansionY != y))
            return true;
        // The inverse of the X case: with ratio 2, Y 15 gives X 30. X is written directly because
        // going through setData would send the change back to this axis.
        if (!v.expansionUnlinked && v.expansionRatio > 0.0f) {
            v.expansionX = std::round(y * v.expansionRatio);
            Report(RowExpansionX);
        }
        v.expansionY = y;
        changed = true;
        break;
    }
    case RowExpansionLinked: {
        const bool linked = ToBool(value);
        v.expansionUnlinked = !linked;
        // Linking captures the current proportion: X 40 and Y 20 give 2. Unlinking leaves the
        // ratio in place, but the axis cases do not use it while unlinked.
        if (linked)
            v.expansionRatio = v.expansionX / v.expansionY;
        changed = true;
        break;
    }
    case RowBackgroundRoundness: changed = Store(v.backgroundRoundness, ToFloat(value)); break;
    case RowBackgroundColor: changed = Store(v.backgroundColor, value.value<QColor>()); break;
    default: break;
    }
    if (changed)
        Report(row);
    return true;
}

// Fields are assigned directly: through setData, a linked X would rescale Y before the box's own Y
// arrives.
void TextPanelWidgetModel::LoadBackground(const ledra::TextBox& box)
{
    beginResetModel();
    m_values.backgroundEnabled = box.BackgroundEnable();
    m_values.backgroundOpacity = box.BackgroundOpacity();
    m_values.expansionX = box.BackgroundExpansionX();
    m_values.expansionY = box.BackgroundExpansionY();
    m_values.expansionUnlinked = box.BackgroundExpandUnlinked();
    m_values.backgroundRoundness = box.BackgroundRoundness();
    m_values.backgroundColor = BoxColor(box.BackgroundColor());
    endResetModel();
}

void TextPanelWidgetModel::Reset(const Values& values)
{
    // The assignment has to sit between the begin and end calls, which make views drop their
    // cached state and read again. Equal values reset the views too.
    beginResetModel();
    m_values = values;
    endResetModel();
}

} // namespace kesp::ui::common
