// The composite-shot tree's delegate in a real tree under a real window: which row gets which
// widget, the key-frame state of property titles and the row colours.

#include "composition/CompositionTreeItemDelegate.h"
#include "commands/SetFieldCmd.h"
#include "common/DataType.h"
#include "common/InsertKeyFrameMsg.h"
#include "common/InsertMsg.h"
#include "common/application/KespApplication.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "composition/rows/GroupRowWidgets.h"
#include "composition/rows/LayerPropertyTreeEffect2DWidget.h"
#include "composition/rows/LayerPropertyTreeLayerWidget.h"
#include "composition/rows/MaskPropertyTreeWidget.h"
#include "composition/rows/ObjectRowWidgets.h"
#include "composition/rows/RowWidgets.h"
#include "engines/kivo/InLineEdit.h"
#include "engines/kivo/SlideToggleButton.h"
#include "engines/ledra/effects/BuiltIn2DPluginQvID.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/tracking/Tracker.h"
#include "inspector/PropertyTreeFilterProxyModel.h"
#include "inspector/PropertyTreeTitleWidget.h"
#include "inspector/TimelinePropertyTree.h"
#include "support/ShotModelFixture.h"
#include "widgets/MenuOnDemandToolButton.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using namespace kesp::ui::common;
using namespace kesp::ui::composition;
using namespace kesp::ledra;

namespace {

// Shows a real TimelinePropertyTree over a shot whose layer has one mask, one tracker and one
// Curves effect. The tests mostly call the delegate directly rather than through the view, so they
// decide when an editor is made, filled, painted or given back.
class CompositionTreeItemDelegateTest : public zdtest::ShotModelFixture {
protected:
    void SetUp() override
    {
        // The callback fills the layer with the objects whose rows the tests later look up by id.
        BuildShot(0, 100, [this] {
            mask = Mask::Create(layer->ID(), L"Mask 1");
            layer->Masks().PushBack(mask);
            tracker = Tracker::Create(layer->ID(), L"Tracker", 10.f, 20.f);
            layer->Trackers().PushBack(tracker);
            effect = EffectInstance::Create(BuiltIn2DPluginQvID::Curves2DPluginID, EffectInstance::VisualEffect, 1,
                                            L"Curves");
            effect->SetParent(layer->ID(), shot->ID(), 0);
            layer->Dazezov().PushBack(effect);
        });
        tree = std::make_unique<TimelinePropertyTree>();
        // The delegate fetched at the end of this method is the one the tree has once it knows its
        // model, so the model has to be set first.
        tree->SetTimelineModel(model);
        tree->resize(600, 800);
        tree->show();
        QApplication::setActiveWindow(tree.get());
        tree->expandAll();
        // Yields null if the tree carries a delegate of another class; the first test asserts on
        // that with an explanation.
        delegate = dynamic_cast<CompositionTreeItemDelegate*>(tree->itemDelegate());
    }

    // Destroys the tree, and its widgets with it, while the model and the rows they show are still
    // held by the fixture. The delegate pointer must not be used afterwards.
    void TearDown() override { tree.reset(); }

    /// The row's index in the tree's item model. (The tree's filter does not show layer rows yet:
    /// the item flag that marks the rows the viewer picks is also the filter's never-shown flag.)
    QModelIndex IndexOf(const std::shared_ptr<TreeItem>& row, int column = 0) const
    {
        // Finds the row in the source model, then moves sideways to the wanted column of the same
        // row. The result is an index of the item model, not of the filter proxy the tree
        // displays.
        const QModelIndex source = model->PropertyTreeModel().IndexFromItem(row);
        return source.sibling(source.row(), column);
    }

    // Makes an editor without the view knowing of it. The view will therefore not clean it up
    // while the test runs: the caller either deletes it or passes it to destroyEditor.
    QWidget* Editor(const std::shared_ptr<TreeItem>& row, int column = 0)
    {
        return delegate->createEditor(tree->viewport(), QStyleOptionViewItem(), IndexOf(row, column));
    }

    std::shared_ptr<Mask> mask;
    std::shared_ptr<Tracker> tracker;
    EffectInstancePtr effect;
    std::unique_ptr<TimelinePropertyTree> tree;
    // Borrowed from the tree, which has to be alive whenever this is used.
    CompositionTreeItemDelegate* delegate = nullptr;
};

} // namespace

TEST_F(CompositionTreeItemDelegateTest, EachRowGetsTheWidgetOfItsKind)
{
    ASSERT_TRUE(delegate) << "a composite shot's tree takes the composite shot's delegate";
    // Counts EditorWasCreated signals. It is set back to 0 before each step that is checked, so a
    // count of 1 means exactly one announcement from that step.
    int created = 0;
    QObject::connect(delegate, &PropertyTreeItemDelegate::EditorWasCreated,
                     [&](std::shared_ptr<TreeItem>, QWidget*) { ++created; });
    const auto layerRow = model->Rows().FindByID(layer->ID());
    // One row and what the delegate must do for it. announced tells whether the creation signal is
    // expected; it is false for the rows that get no widget.
    struct Case {
        const char* name;
        std::shared_ptr<TreeItem> row;
        std::function<bool(QWidget*)> expected;
        bool announced;
    };
    // Builds a predicate from a null pointer that serves only to carry a type: passing a
    // TrackerWidget* gives a check for TrackerWidget. A null widget fails the cast too, so a
    // missing editor does not pass as the right one.
    const auto is = [](auto* typed) {
        return [](QWidget* widget) { return dynamic_cast<decltype(typed)>(widget) != nullptr; };
    };
    const std::vector<Case> cases = {
        {"layer", layerRow, is(static_cast<LayerPropertyTreeLayerWidget*>(nullptr)), true},
        {"mask", model->Rows().FindByID(mask->ID()), is(static_cast<MaskPropertyTreeWidget*>(nullptr)), true},
        {"effect", model->Rows().FindByID(effect->ID()), is(static_cast<LayerPropertyTreeEffect2DWidget*>(nullptr)),
         true},
        {"tracker", model->Rows().FindByID(tracker->ID()), is(static_cast<TrackerWidget*>(nullptr)), true},
        {"effects group", TreeItem::FindByDataType(layerRow, TypeEffectGroup),
         is(static_cast<LayerPropertyTreeEffect2DGroupWidget*>(nullptr)), true},
        {"tracks group", TreeItem::FindByDataType(layerRow, TypeTracksGroup),
         is(static_cast<TrackerGroupWidget*>(nullptr)), true},
        {"tracking point", model->Rows().FindByID(tracker->PrimaryTrackingPoint()->ID()),
         [](QWidget* widget) { return widget == nullptr; }, false},
        {"masks group", TreeItem::FindByDataType(layerRow, TypeMasksGroup),
         [](QWidget* widget) { return widget == nullptr; }, false},
        {"plain group", TreeItem::FindByDataType(layerRow, TypePropertyGroup),
         [](QWidget* widget) { return widget == nullptr; }, false},
    };
    for (const Case& each : cases) {
        // Stops at a row that was not found, naming the case, before the row is used to make an
        // index.
        ASSERT_TRUE(each.row) << each.name;
        created = 0;
        QWidget* widget = Editor(each.row);
        EXPECT_TRUE(each.expected(widget)) << each.name;
        EXPECT_EQ(created, each.announced ? 1 : 0) << each.name;
        // Also right for the cases that expect no widget, since deleting null does nothing.
        delete widget;
    }

    // Column 1, also of a layer row, and property rows get the base's editor.
    QWidget* second = Editor(layerRow, 1);
    EXPECT_FALSE(dynamic_cast<PropertyTreeWidget*>(second));
    delete second;
    // The opacity row is animatable: the base gives it its title widget, nothing of the shot's.
    QWidget* property = Editor(model->Rows().FindByKey(TreeItem::MakePropertyKey(layer->ID(), "opacity")));
    EXPECT_TRUE(dynamic_cast<PropertyTreeTitleWidget*>(property));
    delete property;

    // A widget parked while a search hides its row is handed out again, and announced.
    QLineEdit search;
    tree->FilterProxyModel()->SetSearchText(&search);
    // Typed after the filter has been given the line edit, so that a search is under way when the
    // editor is handed back below.
    search.setText(QStringLiteral("zzz"));
    // Made without a parent, so the later check that its parent is the viewport proves that the
    // delegate put it into the tree.
    auto* kept = new TrackerWidget(model, model->Rows().FindByID(tracker->ID()), nullptr);
    delegate->destroyEditor(kept, IndexOf(model->Rows().FindByID(tracker->ID())));
    EXPECT_EQ(delegate->ParkedEditorCount(), 1);
    created = 0;
    // The same row is asked for again while the search is still on, and the very same widget has
    // to come back, with one announcement.
    QWidget* again = Editor(model->Rows().FindByID(tracker->ID()));
    EXPECT_EQ(again, kept);
    EXPECT_EQ(again->parentWidget(), tree->viewport());
    EXPECT_EQ(created, 1);
    delete again;
}

// The widget of a layer row that went is kept out of the tree, showing nothing, and handed to the
// next layer row opened, announced as a new one; one being edited is not kept, nor more than the
// delegate keeps.
TEST_F(CompositionTreeItemDelegateTest, ALayerRowWidgetOfARowThatWentShowsTheNextLayerRowOpened)
{
    int created = 0;
    QObject::connect(delegate, &PropertyTreeItemDelegate::EditorWasCreated,
                     [&](std::shared_ptr<TreeItem>, QWidget*) { ++created; });
    const auto camera = AddLayer(CameraLayer::Create(L"Camera", 0, 100));
    // Locked so that the recycled widget has a state to take over from its new layer, which the
    // lock button is checked for below.
    camera->SetLocked(true);
    const auto layerRow = model->Rows().FindByID(layer->ID());
    // Counted before the first editor is made, so an equal count later means that the spare widget
    // is no longer among the tree's descendants.
    const int inTree = tree->findChildren<LayerPropertyTreeLayerWidget*>().size();
    // A QPointer turns null when its widget is deleted, which lets the test tell a kept widget
    // from a destroyed one.
    QPointer<QWidget> first = Editor(layerRow);
    ASSERT_TRUE(qobject_cast<LayerPropertyTreeLayerWidget*>(first));
    // As the view lets go of the editor of a row that has gone.
    first->hide();
    // The invalid index stands for the row that is gone; the delegate has only the widget itself
    // to go by.
    delegate->destroyEditor(first, QModelIndex());
    // Carries out pending deleteLater calls now. Without it, a widget merely scheduled for
    // deletion would still look alive, and the next check would prove nothing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(first);
    EXPECT_EQ(delegate->SpareLayerRowCount(), 1);
    // The spare widget must have let go of its layer. The static cast relies on the qobject_cast
    // asserted above.
    EXPECT_FALSE(static_cast<LayerPropertyTreeLayerWidget*>(first.data())->Layer());
    EXPECT_FALSE(tree->isAncestorOf(first)) << "kept out of the tree";
    EXPECT_EQ(tree->findChildren<LayerPropertyTreeLayerWidget*>().size(), inTree);

    created = 0;
    QWidget* second = Editor(model->Rows().FindByID(camera->ID()));
    // Same address, so the widget was reused and not made anew; the spare count falls back from 1
    // to 0.
    EXPECT_EQ(second, first.data());
    EXPECT_EQ(created, 1);
    EXPECT_EQ(delegate->SpareLayerRowCount(), 0);
    EXPECT_EQ(second->parentWidget(), tree->viewport());
    auto* shown = static_cast<LayerPropertyTreeLayerWidget*>(second);
    // This widget last showed another layer, so the checks from here on establish that layer,
    // name, prefix, lock and dimension button were all refreshed for the camera.
    EXPECT_EQ(shown->Layer(), camera);
    EXPECT_EQ(shown->NameEdit()->text(), QStringLiteral("Camera"));
    EXPECT_EQ(shown->NameEdit()->Prefix(), QStringLiteral("2."));
    EXPECT_TRUE(shown->Controls().lockButton->isChecked());
    EXPECT_FALSE(shown->Controls().dimensionButton->isEnabled()) << "a camera has no dimension";

    // One being renamed goes.
    shown->NameEdit()->SetState(kesp::ui::kivo::InLineEdit::StateEditing);
    shown->hide();
    delegate->destroyEditor(shown, QModelIndex());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // first and shown are the same widget, so shown is dangling from here on and may not be
    // touched.
    EXPECT_FALSE(first);
    EXPECT_EQ(delegate->SpareLayerRowCount(), 0);

    // No more are kept than the delegate keeps; the others go.
    std::vector<QPointer<QWidget>> made;
    // All are made before any is given back, so none of them can be a recycled one. The spare
    // store is empty at this point, as the check above shows.
    for (int i = 0; i < CompositionTreeItemDelegate::SpareLayerRows + 3; ++i)
        made.emplace_back(Editor(layerRow));
    for (const auto& each : made) {
        each->hide();
        delegate->destroyEditor(each, QModelIndex());
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(delegate->SpareLayerRowCount(), CompositionTreeItemDelegate::SpareLayerRows);
    // Of the SpareLayerRows + 3 widgets, exactly the 3 beyond the limit must be gone; their
    // QPointers read as null.
    EXPECT_EQ(std::count_if(made.begin(), made.end(), [](const QPointer<QWidget>& each) { return !each; }), 3);
}

// Walks one title widget through no key frame, a key frame elsewhere, a key frame under the
// playhead, a published row and a disabled row.
TEST_F(CompositionTreeItemDelegateTest, TitlesShowTheKeyFrameStateAtTheLayersPlayhead)
{
    // The property rows are not marked animatable by their factory yet; the title needs the mark
    // to show its key-frame toggle.
    const auto row = model->Rows().FindByKey(TreeItem::MakePropertyKey(layer->ID(), "opacity"));
    ASSERT_TRUE(row);
    // ORed into the present flags so that those the factory did set are kept.
    row->SetItemFlags(row->ItemFlags() | TreeItem::ItemAnimatable | TreeItem::ItemPublishable);
    const std::string property = row->PropertyKey();
    // Lives on the stack although it has a parent. It is destroyed at the end of the test, before
    // the tree, and takes itself off the viewport's children then, so it is not deleted twice.
    PropertyTreeTitleWidget title(row, tree->viewport());
    // Has the delegate refresh the title, then packs what it shows into bits: 1 for a checked
    // key-frame button, 2 for the full key icon, 4 for the published label. A single number thus
    // checks all three, and 3 means checked with the full icon but not published.
    const auto stateShown = [&] {
        delegate->setEditorData(&title, IndexOf(row));
        unsigned state = 0;
        if (title.KeyFrameButton() && title.KeyFrameButton()->isChecked())
            state |= 1;
        // Icons cannot be compared with ==, so their cache keys are compared; copies of one icon
        // share the key.
        if (title.KeyFrameButton()
            && title.KeyFrameButton()->icon().cacheKey() == PropertyTreeTitleWidget::FullKeyIcon().cacheKey())
            state |= 2;
        // isHidden reports whether the label itself was hidden, which does not depend on the title
        // being on screen.
        if (title.PublishedLabel() && !title.PublishedLabel()->isHidden())
            state |= 4;
        return state;
    };
    EXPECT_EQ(stateShown(), 0u);
    ASSERT_TRUE(title.KeyFrameButton());

    // Tells the model of a key frame on the opacity property at the given time in milliseconds.
    // The property key is the row's own, which ties the message to this title.
    const auto post = [&](int time) {
        InsertKeyFrameMsg insert;
        insert.type = TypeAssetLayer;
        insert.id = layer->ID();
        insert.object = std::static_pointer_cast<AbstractLayer>(layer);
        insert.property = property;
        insert.keyFrame = KeyFrame::Create(time, PropertyValue(0.5f), 1);
        model->Notify(insert);
    };
    // The playhead is not at 800 ms yet, so the button is checked but the icon is not the full
    // one: 1.
    post(800);
    EXPECT_EQ(stateShown(), 1u);
    // At 40 ms a frame, 20 * 40 = 800 ms meets the key frame exactly, which adds 2 to the 1 from
    // before.
    model->SetPlayheadFrame(20, false);
    EXPECT_EQ(stateShown(), 3u) << "the playhead is on the key frame (frame 20 is 800 ms)";
    // Turning this state flag on brings out the published label, so 4 is added to the 3 still
    // shown.
    row->SetStateFlags(0x40, true);
    EXPECT_EQ(stateShown(), 7u);
    row->SetStateFlags(0x8, false);
    delegate->setEditorData(&title, IndexOf(row));
    EXPECT_FALSE(title.isEnabled()) << "a disabled row disables its editor";
}

// Checks which brush wins: selection over hover, hover over the row's own colour, and the own
// colour whenever the row is disabled.
TEST_F(CompositionTreeItemDelegateTest, RowsArePaintedInTheTreesColours)
{
    // Four clearly different colours, so that one pixel is enough to tell which brush was used.
    tree->SetGroupItemBrush(QColor(10, 20, 30));
    tree->SetPropertyItemBrush(QColor(40, 50, 60));
    tree->SetItemSelectedBrush(QColor(200, 0, 0));
    tree->SetItemHoverBrush(QColor(0, 200, 0));
    const auto layerRow = model->Rows().FindByID(layer->ID());
    const auto propertyRow = model->Rows().FindByKey(TreeItem::MakePropertyKey(layer->ID(), "opacity"));
    // state is what the view would pass in the style option, while enabled is set on the row
    // itself, because the delegate learns of the two in different ways.
    struct Case {
        const char* name;
        std::shared_ptr<TreeItem> row;
        QStyle::State state;
        bool enabled;
        QColor expected;
    };
    const std::vector<Case> cases = {
        {"group", layerRow, QStyle::State_None, true, QColor(10, 20, 30)},
        {"property", propertyRow, QStyle::State_None, true, QColor(40, 50, 60)},
        {"hovered", propertyRow, QStyle::State_MouseOver, true, QColor(0, 200, 0)},
        {"selected over hover", propertyRow, QStyle::State_MouseOver | QStyle::State_Selected, true, QColor(200, 0, 0)},
        {"disabled keeps its own", propertyRow, QStyle::State_Selected, false, QColor(40, 50, 60)},
    };
    for (const Case& each : cases) {
        each.row->SetStateFlags(0x8, each.enabled);
        QImage image(40, 23, QImage::Format_ARGB32);
        // White is none of the expected colours, so a row left unpainted fails in every case.
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 40, 23);
        option.state = each.state;
        // The first column is painted only where no row widget sits; the colour is read at a
        // point left of any text.
        delegate->paint(&painter, option, IndexOf(each.row, 1));
        // Painting has to be finished before the image is read.
        painter.end();
        // Compared as names such as "#0a141e" for (10, 20, 30), so a failure prints colours that
        // can be read.
        EXPECT_EQ(QColor(image.pixel(38, 5)).name().toStdString(), each.expected.name().toStdString()) << each.name;
        // The property row is shared by several cases and the disabled one switches it off, so it
        // is enabled again after each case.
        each.row->SetStateFlags(0x8, true);
    }
}

// Building an animation widget on a layer row must throw from the constructor, as the row holds an
// object of another type. No widget comes into being, so there is nothing to delete.
TEST_F(CompositionTreeItemDelegateTest, AnAnimationRowRefusesARowOfAnotherKind)
{
    const auto layerRow = model->Rows().FindByID(layer->ID());
    EXPECT_THROW(Model3DAnimationAssetInstanceWidget(model, layerRow, nullptr), boost::bad_any_cast);
}

namespace {

// Relative luminance as WCAG defines it: each sRGB channel is made linear, then weighted. The
// weights add up to 1, so black gives 0 and white 1. Alpha plays no part.
double Luminance(QColor color)
{
    auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

// WCAG contrast ratio, the same whichever colour comes first. It runs from 1 for equal colours to
// (1 + 0.05) / (0 + 0.05) = 21 for black and white; the 0.05 also keeps the divisor above zero.
double Contrast(QColor a, QColor b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

// In the editor's style the names of group rows ("Masks", "Transform") stand out from the row they
// are drawn on as plainly as the style's text stands out from its panels.
TEST_F(CompositionTreeItemDelegateTest, GroupNamesAreReadableInTheEditorsStyle)
{
    tree->setStyleSheet(kesp::ui::common::KespApplication::StyleSheet(QString(), false));
    // Makes sure the style sheet has been applied before the palette colours are read below.
    tree->ensurePolished();
    std::vector<std::shared_ptr<TreeItem>> groups;
    // Depth-first walk with an explicit stack. Rows are only collected, so the order in which
    // children are visited does not matter.
    std::vector<std::shared_ptr<TreeItem>> pending{model->PropertyTreeModel().RootItem()};
    while (!pending.empty()) {
        // Copied, not referenced, because the pop on the next line destroys the element that
        // back() refers to.
        const auto row = pending.back();
        pending.pop_back();
        if (!row)
            continue;
        if (row->Label() == QLatin1String("Masks") || row->Label() == QLatin1String("Transform"))
            groups.push_back(row);
        pending.insert(pending.end(), row->Children().begin(), row->Children().end());
    }
    // Guards against a vacuous pass: with no groups found, the loop below would check nothing.
    ASSERT_GE(groups.size(), 2u);
    const QColor panel = tree->viewport()->palette().color(tree->viewport()->backgroundRole());
    const QColor text = tree->palette().color(QPalette::Text);
    // Group names may fall a tenth short of the style's own text contrast; if that is 10, at least
    // 9 is wanted here.
    const double wanted = Contrast(text, panel) * 0.9;
    for (const auto& group : groups) {
        SCOPED_TRACE(group->Label().toStdString());
        QImage image(200, 23, QImage::Format_ARGB32);
        // Starts from the panel colour, so where the delegate paints no background the name is
        // measured against what would lie behind it in the tree.
        image.fill(panel);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        // Comes before rect and state are set, since initFrom fills in both from the viewport and
        // would overwrite them.
        option.initFrom(tree->viewport());
        option.rect = QRect(0, 0, 200, 23);
        option.state = QStyle::State_Enabled;
        delegate->paint(&painter, option, IndexOf(group));
        painter.end();
        // The row's fill is what lies left of the text; the name is its farthest pixel from it.
        const QColor fill = image.pixelColor(1, 5);
        // 1.0 is the lowest ratio there can be, so an image without any visible text stays at 1.
        // The maximum is taken because the smoothed edges of letters lie between text and fill and
        // would understate the contrast.
        double best = 1.0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                best = std::max(best, Contrast(image.pixelColor(x, y), fill));
        }
        EXPECT_GE(best, wanted) << "fill " << fill.name().toStdString();
    }
}

// Rows a shown tree gains are laid out with their editors: with uniform row heights, as the
// composite-shot panel has them, a layer put on top, whose row the tree lays out before it opens
// the row's editors, does not leave its widgets over the next row's.
TEST_F(CompositionTreeItemDelegateTest, RowsAddedToAShownTreeDoNotOverlap)
{
    tree->SetOptions(11);
    tree->setUniformRowHeights(true);
    // Collapsed so that just the layer rows are laid out, which the row count and the geometry
    // checks below count on.
    tree->collapseAll();
    tree->OpenAllRowEditors();
    QApplication::processEvents();
    for (const wchar_t* name : {L"Second", L"Third"}) {
        const std::shared_ptr<AbstractLayer> added = AssetLayer::Create(qvtl::QvID::Null(), name, 0, 100, true, true);
        added->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
        // The layer is in the shot before the model is told, and the message carries the same
        // index 0 at which it was inserted.
        shot->Layers().Insert(0, added);
        InsertMsg insert(DataUtilities::LayerDataType(added->Type()), added, shot->ID(), 0);
        model->Notify(insert);
        // Handling one event can post others, such as a delayed layout that goes on to open
        // editors, so several rounds are run before anything is measured.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    // The fixture's layer and the two added ones, seen through the model the tree displays.
    ASSERT_EQ(tree->model()->rowCount(tree->rootIndex()), 3);
    std::vector<QRect> widgets;
    // Direct children only: a nested widget's geometry is relative to its own parent and could not
    // be compared with that of the row widgets.
    for (QWidget* child : tree->viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Hidden widgets take up no space on screen, and their old geometry could report a false
        // overlap.
        if (child->isVisible())
            widgets.push_back(child->geometry());
    }
    // At least one visible widget for each of the three rows; with fewer, the pairwise check could
    // pass for want of pairs.
    ASSERT_GE(widgets.size(), 3u);
    // Takes each pair once. Widgets with the same top count as columns of one row and are let
    // through. Otherwise, one at top 0 with height 23 ends at 22 and clears a neighbour at 23,
    // while a height of 40 would reach into it and fail.
    for (size_t i = 0; i < widgets.size(); ++i) {
        for (size_t j = i + 1; j < widgets.size(); ++j) {
            const bool sameRow = widgets[i].top() == widgets[j].top();
            EXPECT_TRUE(sameRow || !widgets[i].intersects(widgets[j]))
                << widgets[i].top() << "+" << widgets[i].height() << " and " << widgets[j].top() << "+"
                << widgets[j].height();
        }
    }
}
