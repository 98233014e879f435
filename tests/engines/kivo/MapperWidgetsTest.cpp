#include "engines/kivo/ColorBlockWidget.h"
#include "engines/kivo/CursorUtilities.h"
#include "engines/kivo/DoubleScrubberSpinBox.h"
#include "engines/kivo/IntegerScrubberSpinBox.h"
#include "engines/kivo/WidgetMapperDelegate.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDataWidgetMapper>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <functional>

using namespace kesp::ui::kivo;

namespace {

TEST(ScrubberSpinBox, ShiftStepsLandOnMultiplesOfTheIncrement)
{
    struct Row {
        int start;
        Qt::Key key;
        int expected;
    };
    const Row rows[] = {
        {0, Qt::Key_Up, 25},   {10, Qt::Key_Up, 25},  {25, Qt::Key_Up, 50},    {30, Qt::Key_Down, 25},
        {25, Qt::Key_Down, 0}, {10, Qt::Key_Down, 0}, {990, Qt::Key_Up, 1000},
    };
    IntegerScrubberSpinBox box(nullptr);
    box.setRange(0, 1000);
    box.SetSnappingIncrement(25);
    for (const Row& row : rows) {
        box.setValue(row.start);
        QTest::keyClick(&box, row.key, Qt::ShiftModifier);
        EXPECT_EQ(box.value(), row.expected) << row.start;
    }
    box.setValue(10);
    QTest::keyClick(&box, Qt::Key_Up);
    EXPECT_EQ(box.value(), 11) << "without Shift one step";
    box.SetSnappingIncrement(0);
    EXPECT_EQ(box.SnappingIncrement(), 1);
}

TEST(MapperDelegate, ChoicesCommitAtOnceThroughTheUserProperty)
{
    QStandardItemModel model(2, 1);
    model.setData(model.index(0, 0), "b");
    model.setData(model.index(1, 0), true);
    QWidget form;
    auto* box = new QComboBox(&form);
    box->addItems({"a", "b", "c"});
    auto* button = new QToolButton(&form);
    button->setCheckable(true);
    QDataWidgetMapper mapper;
    mapper.setModel(&model);
    mapper.setOrientation(Qt::Vertical);
    mapper.setItemDelegate(new WidgetMapperDelegate(&mapper));
    mapper.addMapping(box, 0);
    mapper.addMapping(button, 1);
    mapper.toFirst();
    EXPECT_EQ(box->currentText(), "b");
    EXPECT_TRUE(button->isChecked());

    box->setCurrentIndex(2);
    emit box->activated(2);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "c");
    button->click();
    EXPECT_FALSE(model.data(model.index(1, 0)).toBool());
}

// A combo box mapped to its "currentIndex" (which the mapper writes without the delegate) and a
// colour swatch (which takes no focus, so never commits on a focus change) commit the user's
// choice at once.
TEST(MapperDelegate, PropertyMappedChoicesAndSwatchColoursCommitAtOnce)
{
    QStandardItemModel model(2, 1);
    model.setData(model.index(0, 0), 1);
    model.setData(model.index(1, 0), QColor(Qt::white));
    QWidget form;
    auto* box = new QComboBox(&form);
    box->addItems({"a", "b", "c"});
    auto* swatch = new ColorBlockWidget(&form);
    swatch->setGeometry(0, 40, 24, 24);
    QDataWidgetMapper mapper;
    mapper.setModel(&model);
    mapper.setOrientation(Qt::Vertical);
    mapper.setItemDelegate(new WidgetMapperDelegate(&mapper));
    mapper.addMapping(box, 0, "currentIndex");
    mapper.addMapping(swatch, 1);
    mapper.toFirst();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(box->currentIndex(), 1);
    EXPECT_EQ(swatch->Color(), QColor(Qt::white));

    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(box->currentIndex(), 2);
    EXPECT_EQ(model.data(model.index(0, 0)).toInt(), 2) << "the choice committed";

    // The swatch's dialog answered with a colour typed into its HTML field and OK.
    bool answered = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&answered, &poll] {
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll.stop();
        for (auto* field : dialog->findChildren<QLineEdit*>()) {
            if (qobject_cast<QAbstractSpinBox*>(field->parentWidget()) || !field->isVisible())
                continue;
            field->selectAll();
            QTest::keyClicks(field, QStringLiteral("#ff8000"));
            QTest::keyClick(field, Qt::Key_Tab);
        }
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        QPushButton* ok = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
        answered = ok != nullptr;
        if (ok)
            QTest::mouseClick(ok, Qt::LeftButton);
        else
            dialog->reject();
    });
    poll.start();
    QTest::mouseClick(swatch, Qt::LeftButton, Qt::NoModifier, QPoint(12, 12));
    ASSERT_TRUE(answered);
    EXPECT_EQ(swatch->Color(), QColor(255, 128, 0));
    EXPECT_EQ(model.data(model.index(1, 0)).value<QColor>(), QColor(255, 128, 0)) << "the colour committed";
}

TEST(MapperDelegate, SpinBoxStepsCommitEachAndTypedTextOnReturn)
{
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), 10.0);
    int commits = 0;
    QObject::connect(&model, &QStandardItemModel::dataChanged, [&commits] { ++commits; });
    QWidget form;
    auto* box = new DoubleScrubberSpinBox(&form);
    box->setRange(-1000, 1000);
    QDataWidgetMapper mapper;
    mapper.setModel(&model);
    mapper.setOrientation(Qt::Vertical);
    mapper.setItemDelegate(new WidgetMapperDelegate(&mapper));
    mapper.addMapping(box, 0);
    mapper.toFirst();
    EXPECT_EQ(commits, 0) << "filling the box is no change by the user";
    EXPECT_DOUBLE_EQ(box->value(), 10.0);

    struct Step {
        const char* name;
        std::function<void()> act;
        double value;
    };
    const Step steps[] = {
        {"arrow up", [box] { QTest::keyClick(box, Qt::Key_Up); }, 11.0},
        {"arrow down", [box] { QTest::keyClick(box, Qt::Key_Down); }, 10.0},
        {"scrub step", [box] { box->stepBy(5); }, 15.0},
    };
    int expected = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(commits, ++expected);
        EXPECT_DOUBLE_EQ(model.data(model.index(0, 0)).toDouble(), step.value);
    }
    // Typed digits wait for Return.
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("42"));
    EXPECT_EQ(commits, expected);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(model.data(model.index(0, 0)).toDouble(), 42.0);
    // A value written by the model does not come back as a commit.
    const int before = commits;
    model.setData(model.index(0, 0), 7.0);
    EXPECT_DOUBLE_EQ(box->value(), 7.0);
    EXPECT_EQ(commits, before + 1);
}

TEST(AutoRevertCursor, ShowsItsShapeForItsScopeOnly)
{
    ASSERT_FALSE(QApplication::overrideCursor());
    {
        const CursorUtilities::AutoRevertCursor busy(Qt::BusyCursor);
        ASSERT_TRUE(QApplication::overrideCursor());
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
        {
            const CursorUtilities::AutoRevertCursor wait(Qt::WaitCursor);
            EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor) << "the previous cursor again";
    }
    EXPECT_FALSE(QApplication::overrideCursor());
}

} // namespace
