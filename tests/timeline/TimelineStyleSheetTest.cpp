// The application style sheet reaches the timeline views: the handle images of every timeline,
// the ruler's colours and the small label font of the time bars.

#include "common/application/KespApplication.h"
#include "timeline/TimebarGraphicsView.h"
#include "timeline/TreeItemTimelineGraphicsView.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

using namespace kesp::ui::common;

namespace {

/// The least concrete timeline, to read the base class's properties.
class PlainView : public AbstractTimelineGpxView {
public:
    PlainView()
        : AbstractTimelineGpxView(0, nullptr)
    {
        SetContentItem();
    }
};

// Uses the same format as the icons below, because images of different formats do not compare
// equal.
QImage ImageOf(const QString& path) { return QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied); }

} // namespace

TEST(TimelineStyleSheetTest, TheApplicationSheetSetsHandleImagesRulerColoursAndLabelFont)
{
    const QString sheet = KespApplication::StyleSheet(QString(), false);
    PlainView plain;
    TimebarGraphicsView timebar;
    ControlPanelTimebarGraphicsView panelTimebar;
    // Keeps the built-in values as a reference. The sheet is set on single widgets and not on the
    // application, so it does not reach this one; a value that differs from it must come from the
    // sheet.
    const TimebarGraphicsView unstyled;
    for (QWidget* view : std::initializer_list<QWidget*>{&plain, &timebar, &panelTimebar}) {
        view->setStyleSheet(sheet);
        // Qt applies the qproperty values of a style sheet when a widget is polished, which
        // normally happens on its first show. These views are not shown, so the polish is forced
        // before the properties are read.
        view->ensurePolished();
    }

    for (const AbstractTimelineGpxView* view :
         std::initializer_list<const AbstractTimelineGpxView*>{&plain, &timebar, &panelTimebar}) {
        // Two null images compare equal, so without this check a missing icon could match a
        // missing file.
        ASSERT_FALSE(view->KeyframeHandleIcon().isNull()) << view->metaObject()->className();
        EXPECT_EQ(view->KeyframeHandleIcon().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  ImageOf(QStringLiteral(":/images/images/mask-bezier-handle.png")));
        EXPECT_EQ(view->KeyframeHandleHoverIcon().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  ImageOf(QStringLiteral(":/images/images/mask-bezier-handle-checked.png")));
    }

    // Both time bars draw their labels in the small font and carry colours of their own.
    for (const AbstractTimebarGpxView* view :
         std::initializer_list<const AbstractTimebarGpxView*>{&timebar, &panelTimebar}) {
        // pixelSize() is -1 for a font sized in points, so this also shows that the sheet sets the
        // size in pixels.
        EXPECT_EQ(view->font().pixelSize(), 10) << view->metaObject()->className();
        EXPECT_NE(view->RulerBackGroundColor(), unstyled.RulerBackGroundColor());
        EXPECT_NE(view->RulerMajorMarkerColor(), unstyled.RulerMajorMarkerColor());
        EXPECT_NE(view->RulerMinorMarkerColor(), unstyled.RulerMinorMarkerColor());
        EXPECT_NE(view->RulerColor(), unstyled.RulerColor());
    }
    // The two bars must also differ from each other, which comparing both with the unstyled bar
    // would not show.
    EXPECT_NE(timebar.RulerBackGroundColor(), panelTimebar.RulerBackGroundColor());
    EXPECT_NE(timebar.RulerCacheColor(), unstyled.RulerCacheColor());
}

TEST(TimelineStyleSheetTest, KeyFrameRowsTakeTheirFillsAndEdgesFromTheApplicationSheet)
{
    TreeItemTimelineGraphicsView rows;
    const TreeItemTimelineGraphicsView unstyled;
    rows.setStyleSheet(KespApplication::StyleSheet(QString(), false));
    rows.ensurePolished();
    // Comparing with the unstyled view proves that the sheet sets these colours without fixing
    // their exact values here.
    EXPECT_NE(rows.PropertyItemBorderColor(), unstyled.PropertyItemBorderColor());
    EXPECT_NE(rows.PropertyItemBrush(), unstyled.PropertyItemBrush());
    EXPECT_EQ(rows.GroupItemBorderColor(), rows.PropertyItemBorderColor()) << "one line colour";
    // The alpha is what counts: a colour with alpha 0 paints nothing, whatever its red, green and
    // blue are.
    EXPECT_EQ(rows.GroupItemBrush().color().alpha(), 0) << "groups are transparent";
}
