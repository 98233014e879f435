#include "engines/kivo/ElidedLabel.h"

#include <QFontMetrics>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using kesp::ui::kivo::ElidedLabel;

TEST(ElidedLabel, ShowsWhatFitsAndKeepsTheFullText)
{
    const QString title = QStringLiteral("A rather long panel title for a narrow tab");
    auto label = std::make_unique<ElidedLabel>(title);
    label->setMaximumWidth(200);
    const int full = QFontMetrics(label->font()).horizontalAdvance(title);
    EXPECT_EQ(label->sizeHint().width(), std::min(full, 200));
    struct Row {
        int width;
        bool elided;
    };
    // Exactly its size hint wide, as a tab lays it out when there is room: the whole text.
    const Row rows[] = {{full + 10, false}, {full, false}, {full - 1, true}, {full / 2, true}, {30, true}};
    for (const Row& row : rows) {
        label->setMaximumWidth(QWIDGETSIZE_MAX);
        label->resize(row.width, 20);
        EXPECT_EQ(label->text(), title);
        const QString shown = label->ElidedText();
        EXPECT_EQ(shown != title, row.elided) << row.width;
        EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(shown), row.width) << row.width;
        if (row.elided) {
            EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << row.width;
        }
    }
}
