// The integer combo box: entries and value, silence of the setters, one signal per user choice,
// and the announcement before its list opens.

#include "engines/kivo/IntegerComboBox.h"

#include <QAbstractItemView>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using kesp::ui::kivo::IntegerComboBox;
using kesp::ui::kivo::IntegerListEditor;

namespace {

IntegerListEditor Entries(std::initializer_list<std::pair<const char*, int>> entries)
{
    IntegerListEditor list;
    for (const auto& entry : entries)
        list.entries.push_back({QString::fromLatin1(entry.first), entry.second});
    return list;
}

} // namespace

TEST(IntegerComboBox, SettersNeverEmitAndKeepTheValueAcrossNewEntries)
{
    IntegerComboBox combo;
    QSignalSpy changed(&combo, &IntegerComboBox::ValueChanged);
    EXPECT_EQ(combo.Value(), 0);
    combo.SetEditorData(Entries({{"Low", 10}, {"Mid", 20}, {"High", 30}}));
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(combo.Value(), 10);
    combo.SetValue(30);
    EXPECT_EQ(combo.currentText(), "High");
    combo.SetEditorData(Entries({{"High again", 30}, {"Low", 10}}));
    EXPECT_EQ(combo.currentText(), "High again");
    combo.SetValue(99);
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(combo.Value(), 0);
    combo.SetEditorData({});
    EXPECT_EQ(combo.count(), 0);
    EXPECT_EQ(changed.count(), 0);
}

TEST(IntegerComboBox, EveryUserChoiceEmitsOnceAndTheListIsAnnouncedBeforeItOpens)
{
    IntegerComboBox combo;
    combo.SetEditorData(Entries({{"A", 5}, {"B", 7}}));
    int opened = 0;
    QObject::connect(&combo, &IntegerComboBox::PopupWillBeShown, [&] {
        ++opened;
        // Receivers may still change the list.
        combo.SetEditorData(Entries({{"A", 5}, {"B", 7}, {"C", 9}}));
    });
    combo.resize(120, 22);
    combo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo));
    QSignalSpy changed(&combo, &IntegerComboBox::ValueChanged);
    combo.showPopup();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(combo.view()->model()->rowCount(), 3);
    combo.view()->setCurrentIndex(combo.view()->model()->index(2, 0));
    QTest::keyClick(combo.view(), Qt::Key_Return);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 9);
    combo.setFocus();
    QTest::keyClick(&combo, Qt::Key_Up);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(1).at(0).toInt(), 7);
}
