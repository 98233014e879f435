// The text panel's thirty rows: each row's type and scaling, conversions of foreign values, the
// change reports (a NaN always reports, the background switch always does), the linked
// background expansion and the silent background load.

#include "text/TextPanelWidgetModel.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/text/TextTokenFormat.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using kesp::ui::common::TextPanelWidgetModel;

namespace {

// The kind of a row picks both the variant type it must show and the way it is compared: within a
// tolerance for Double and Float, exactly for the others.
enum class Kind { Int, Double, Float, Bool, Color };

// Written, stored and shown values are kept apart because some rows transform them. Row 3 takes
// 150, stores 1.5 and shows 150 again, while row 27 takes false, stores true and shows false.
struct RowCase {
    int row;
    Kind kind;
    QVariant written;
    QVariant stored; // the raw stored value, read through `Stored()`
    QVariant shown; // what `data` gives back
};

// Reads the field directly instead of going through the model's row access. A scaling mistake made
// alike on writing and reading would cancel out in the shown value, but is caught here. An unknown
// row gives an invalid variant.
QVariant StoredValue(const TextPanelWidgetModel::Values& v, int row)
{
    switch (row) {
    case 0: return v.family;
    case 1: return v.face;
    case 2: return v.size;
    case 3: return v.lineSpacing;
    case 4: return v.characterSpacing;
    case 5: return v.color;
    case 6: return v.justification;
    case 7: return v.verticalAlignment;
    case 8: return v.topIndent;
    case 9: return v.bottomIndent;
    case 10: return v.leftIndent;
    case 11: return v.rightIndent;
    case 12: return v.firstLineIndent;
    case 13: return v.spaceBefore;
    case 14: return v.spaceAfter;
    case 15: return v.capitalization;
    case 16: return v.script;
    case 17: return v.underline;
    case 18: return v.strikethrough;
    case 19: return v.verticalScale;
    case 20: return v.horizontalScale;
    case 21: return v.baselineShift;
    case 22: return v.strokeLocation;
    case 23: return v.backgroundEnabled;
    case 24: return v.backgroundOpacity;
    case 25: return v.expansionX;
    case 26: return v.expansionY;
    case 27: return v.expansionUnlinked;
    case 28: return v.backgroundRoundness;
    case 29: return v.backgroundColor;
    default: return {};
    }
}

// Every row once: what is written, what the model keeps, and what it shows.
const RowCase kRows[] = {
    {0, Kind::Int, 7, 7, 7},
    {1, Kind::Int, 3, 3, 3},
    {2, Kind::Int, 72, 72, 72},
    {3, Kind::Double, 150, 1.5, 150.0},
    {4, Kind::Double, 50, 0.05, 50.0},
    {5, Kind::Color, QColor(10, 20, 30, 40), QColor(10, 20, 30, 40), QColor(10, 20, 30, 40)},
    {6, Kind::Int, 4, 4, 4},
    {7, Kind::Int, 2, 2, 2},
    {8, Kind::Float, 1.5f, 1.5f, 1.5f},
    {9, Kind::Float, 2.5f, 2.5f, 2.5f},
    {10, Kind::Float, 3.5f, 3.5f, 3.5f},
    {11, Kind::Float, 4.5f, 4.5f, 4.5f},
    {12, Kind::Float, -5.5f, -5.5f, -5.5f},
    {13, Kind::Float, 6.5f, 6.5f, 6.5f},
    {14, Kind::Float, 7.5f, 7.5f, 7.5f},
    {15, Kind::Int, 3, 3, 3},
    {16, Kind::Int, 2, 2, 2},
    {17, Kind::Bool, true, true, true},
    {18, Kind::Bool, true, true, true},
    {19, Kind::Double, 250, 2.5, 250.0},
    {20, Kind::Double, 50, 0.5, 50.0},
    {21, Kind::Double, -25, -0.25, -25.0},
    {22, Kind::Int, 2, 2, 2},
    {23, Kind::Bool, true, true, true},
    {24, Kind::Float, 80.0f, 80.0f, 80.0f},
    {25, Kind::Float, 10.0f, 10.0f, 10.0f},
    {26, Kind::Float, 20.0f, 20.0f, 20.0f},
    {27, Kind::Bool, false, true, false}, // the row shows linked, the model keeps "unlinked"
    {28, Kind::Float, 30.0f, 30.0f, 30.0f},
    {29, Kind::Color, QColor(200, 100, 50), QColor(200, 100, 50), QColor(200, 100, 50)},
};

// The type is checked separately because comparing variants converts between numeric types, so an
// int 3 would pass as equal to a double 3.0.
int ShownType(Kind kind)
{
    switch (kind) {
    case Kind::Int: return QMetaType::Int;
    case Kind::Double: return QMetaType::Double;
    case Kind::Float: return QMetaType::Float;
    case Kind::Bool: return QMetaType::Bool;
    case Kind::Color: return QMetaType::QColor;
    }
    return 0;
}

} // namespace

// Each row gets a fresh model, so its first write is measured against the defaults. A table entry
// must therefore write something other than the default, or no change is reported; only rows 23
// and 27 are exempt, as they report regardless.
TEST(TextPanelWidgetModelTest, EveryRowStoresItsTypeScaledAndShowsItBack)
{
    ASSERT_EQ(std::size(kRows), 30u);
    for (const RowCase& c : kRows) {
        TextPanelWidgetModel model;
        QSignalSpy changed(&model, &TextPanelWidgetModel::dataChanged);
        ASSERT_TRUE(model.SetRow(c.row, c.written)) << c.row;
        const QVariant stored = StoredValue(model.Stored(), c.row);
        // Scaled values such as 50 stored as 0.05 need not be exact in binary, hence the
        // tolerance.
        if (c.kind == Kind::Double || c.kind == Kind::Float)
            EXPECT_NEAR(stored.toDouble(), c.stored.toDouble(), 1e-9) << "row " << c.row;
        else
            EXPECT_EQ(stored, c.stored) << "row " << c.row;
        const QVariant shown = model.RowValue(c.row);
        EXPECT_EQ(int(shown.userType()), ShownType(c.kind)) << "row " << c.row;
        if (c.kind == Kind::Double || c.kind == Kind::Float)
            EXPECT_NEAR(shown.toDouble(), c.shown.toDouble(), 1e-9) << "row " << c.row;
        else
            EXPECT_EQ(shown, c.shown) << "row " << c.row;
        // Asserted rather than expected, because the next line reads the first recorded signal and
        // needs it to exist.
        ASSERT_EQ(changed.count(), 1) << "row " << c.row;
        EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), c.row);

        // The same value again reports nothing, except for the rows that always report.
        changed.clear();
        model.SetRow(c.row, c.written);
        // Row 23 is the background switch and row 27 the link switch; writing either one reports
        // even when its value stays the same.
        const bool alwaysReported = c.row == 23 || c.row == 27;
        EXPECT_EQ(changed.count(), alwaysReported ? 1 : 0) << "row " << c.row;
    }
}

// A failed conversion is still a write: the row ends at zero, false or an invalid colour instead
// of keeping its old value.
TEST(TextPanelWidgetModelTest, ForeignValuesConvertAndFailedConversionsStoreZero)
{
    struct Case {
        int row;
        QVariant written;
        QVariant shown;
    };
    const Case cases[] = {
        {2, QStringLiteral("36"), 36},    {2, QStringLiteral("big"), 0},    {2, 12.0, 12},
        {3, QStringLiteral("nope"), 0.0}, {8, QStringLiteral("2.5"), 2.5f}, {8, QColor(Qt::red), 0.0f},
        {17, QColor(Qt::red), false},     {17, QVariant(), false},          {5, 12, QColor()},
        {27, QColor(Qt::red), false},
    };
    for (const Case& c : cases) {
        TextPanelWidgetModel model;
        // The start values are nonzero, so a zero shown afterwards must come from the write. For
        // example, "big" turns size 9 into 0, and the number 12 replaces blue with an invalid
        // colour.
        TextPanelWidgetModel::Values start;
        start.size = 9;
        start.lineSpacing = 0.5;
        start.topIndent = 1.0f;
        start.underline = true;
        start.color = Qt::blue;
        model.Reset(start);
        model.SetRow(c.row, c.written);
        EXPECT_EQ(model.RowValue(c.row), c.shown) << "row " << c.row << " " << c.written.toString().toStdString();
    }
}

TEST(TextPanelWidgetModelTest, RowsOutsideTheTableAreRefused)
{
    TextPanelWidgetModel model;
    EXPECT_EQ(model.rowCount(), 30);
    // The row count ignores its parent argument, so asking below a row gives 30 as well.
    EXPECT_EQ(model.rowCount(model.index(3)), 30);
    // Valid rows run from 0 to 29, so 30 is the first one refused for both writing and reading.
    EXPECT_FALSE(model.setData(model.index(30), 1));
    EXPECT_FALSE(model.data(model.index(30)).isValid());
    EXPECT_FALSE(model.data(QModelIndex()).isValid());
}

// NaN never equals itself, so a comparison of old and new value sees a change on each write, even
// when NaN is already stored. The rows cover doubles scaled by 100 and by 1000 as well as plain
// floats, and NaN survives the scaling both ways.
TEST(TextPanelWidgetModelTest, NaNAlwaysReportsAChange)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int row : {3, 4, 8, 19, 24}) {
        TextPanelWidgetModel model;
        QSignalSpy changed(&model, &TextPanelWidgetModel::dataChanged);
        model.SetRow(row, nan);
        model.SetRow(row, nan);
        EXPECT_EQ(changed.count(), 2) << "row " << row;
        EXPECT_TRUE(std::isnan(model.RowValue(row).toDouble())) << "row " << row;
    }
}

TEST(TextPanelWidgetModelTest, LinkedExpansionReportsTheOtherAxisFirst)
{
    TextPanelWidgetModel model;
    TextPanelWidgetModel::Values start;
    start.expansionX = 100.0f;
    start.expansionY = 50.0f;
    start.expansionUnlinked = true;
    model.Reset(start);
    // Switching the link on captures the ratio of the current expansions, X over Y: 100 / 50 = 2.
    // Later linked edits derive the other axis from it.
    model.SetRow(TextPanelWidgetModel::RowExpansionLinked, true);
    EXPECT_FLOAT_EQ(model.Stored().expansionRatio, 2.0f);

    QList<std::pair<int, float>> reports;
    // The row is read inside the handler, so each entry records what the model held at the moment
    // of that report, along with the order of the reports.
    QObject::connect(&model, &TextPanelWidgetModel::dataChanged, [&](const QModelIndex& at) {
        reports.append({at.row(), model.RowValue(at.row()).toFloat()});
    });
    model.SetRow(TextPanelWidgetModel::RowExpansionX, 101.0f);
    // 101 / 2 = 50.5 rounds away from zero.
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reports[0], std::make_pair(26, 51.0f));
    EXPECT_EQ(reports[1], std::make_pair(25, 101.0f));

    reports.clear();
    // Y drives X by multiplying: 30 * 2 = 60. This also shows that the ratio stayed at 2 after the
    // rounded edit before; a ratio taken anew from 101 / 51 would have given 59.
    model.SetRow(TextPanelWidgetModel::RowExpansionY, 30.0f);
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reports[0], std::make_pair(25, 60.0f));
    EXPECT_EQ(reports[1], std::make_pair(26, 30.0f));

    // Unlinked, each axis moves alone.
    model.SetRow(TextPanelWidgetModel::RowExpansionLinked, false);
    // Drops the report of the link switch itself, leaving only those of the following edit.
    reports.clear();
    model.SetRow(TextPanelWidgetModel::RowExpansionX, 10.0f);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0], std::make_pair(25, 10.0f));
    EXPECT_FLOAT_EQ(model.Stored().expansionY, 30.0f);
}

// Loading a box's background announces one model reset and no row changes, so a listener that
// turns row changes into edits is not triggered by a mere load.
TEST(TextPanelWidgetModelTest, LoadBackgroundResetsWithoutReportingRows)
{
    auto box = kesp::ledra::TextBox::Create(std::make_shared<kesp::ledra::TextTokenFormat>());
    box->SetBackgroundEnabled(true);
    box->SetBackgroundOpacity(40.0f);
    box->SetBackgroundExpansionX(12.0f);
    box->SetBackgroundExpansionY(6.0f);
    box->SetBackgroundExpandLink(true);
    box->SetBackgroundRoundness(25.0f);
    box->SetBackgroundColor(kesp::ledra::KespColor(0.0f, 0.5f, 1.0f, 0.25f, false));

    TextPanelWidgetModel model;
    TextPanelWidgetModel::Values start;
    // Differs on purpose from the box's own 12 / 6 = 2, so the last check can tell that loading
    // leaves the captured ratio alone instead of recomputing it.
    start.expansionRatio = 3.0f;
    model.Reset(start);
    QSignalSpy changed(&model, &TextPanelWidgetModel::dataChanged);
    QSignalSpy reset(&model, &TextPanelWidgetModel::modelReset);
    model.LoadBackground(*box);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model.RowValue(23).toBool(), true);
    EXPECT_FLOAT_EQ(model.RowValue(24).toFloat(), 40.0f);
    EXPECT_FLOAT_EQ(model.RowValue(25).toFloat(), 12.0f);
    EXPECT_FLOAT_EQ(model.RowValue(26).toFloat(), 6.0f);
    // The box's flag was set to true and the row shows false, so the value comes out inverted
    // here.
    EXPECT_EQ(model.RowValue(27).toBool(), false);
    EXPECT_FLOAT_EQ(model.RowValue(28).toFloat(), 25.0f);
    const QColor color = model.RowValue(29).value<QColor>();
    // The tolerance is one step of an 8-bit colour channel.
    EXPECT_NEAR(color.greenF(), 0.5, 1.0 / 255);
    EXPECT_DOUBLE_EQ(color.alphaF(), 1.0); // the background colour is always opaque here
    EXPECT_FLOAT_EQ(model.Stored().expansionRatio, 3.0f);
}
