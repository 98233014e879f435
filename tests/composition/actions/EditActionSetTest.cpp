// The edit actions of a composite-shot panel run the tools on the panel's shot; an edit that
// fails is reported in the tools' warning box instead of leaving the action's slot.

#include "ActionsShotFixture.h"

#include "commands/InsertLayerCmd.h"
#include "common/CommandProcessor.h"
#include "common/MimeFormat.h"
#include "composition/actions/CompositionActions.h"
#include "composition/actions/EditActionSet.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/XmlNode.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <QWidget>

#include <functional>

using namespace kesp::ui;
using namespace kesp::ui::common;
namespace Tools = kesp::ui::composition::CompositionTools;

namespace {

class EditActionSetTest : public zdtest::ActionsShotFixture {
protected:
    QUndoStack& Stack() { return *document->CommandProcessor().UndoStack(); }
};

TEST_F(EditActionSetTest, AFailingCutIsShownInTheWarningBoxAndTheNextCutIsItsOwnStep)
{
    // A mask's identifier selected as a tracker: the lookup fails inside the slot.
    Select({{TypeTracker, {tracker->ID(), masks[0]->ID()}}});
    EXPECT_NO_THROW(Edit().cut->trigger());
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_FALSE(warnings[0].isEmpty());
    EXPECT_EQ(Stack().count(), 0);
    EXPECT_EQ(layer->Trackers().size(), 1u);

    Select({{TypeMask, {masks[0]->ID()}}});
    Edit().cut->trigger();
    EXPECT_EQ(warnings.size(), 1);
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Cut Mask(s)"));
    EXPECT_EQ(layer->Masks().size(), 1u);
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    ASSERT_TRUE(clip);
    EXPECT_TRUE(clip->hasFormat(MimeFormat::Mask()));
}

TEST_F(EditActionSetTest, EachActionRunsItsEditOnThePanelsShot)
{
    // Copy: the clipboard, no step.
    Select({{TypeMask, {masks[1]->ID()}}});
    Edit().copy->trigger();
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    ASSERT_TRUE(clip);
    EXPECT_TRUE(clip->hasFormat(MimeFormat::Mask()));
    EXPECT_EQ(Stack().count(), 0);
    // Duplicate, then Remove: one step each.
    Edit().duplicate->trigger();
    ASSERT_EQ(layer->Masks().size(), 3u);
    ASSERT_EQ(Stack().count(), 1);
    Select({{TypeMask, {masks[0]->ID()}}});
    Edit().remove->trigger();
    EXPECT_EQ(layer->Masks().size(), 2u);
    ASSERT_EQ(Stack().count(), 2);
    EXPECT_EQ(Stack().text(1), QStringLiteral("Remove Mask(s)"));
    // Remove Dazezov takes every effect of the selected layer in one step.
    Select({{TypeAssetLayer, {layer->ID()}}});
    Edit().removeDazezov->trigger();
    EXPECT_EQ(layer->Dazezov().size() + layer->BehaviorDazezov().size(), 0u);
    ASSERT_EQ(Stack().count(), 3);
    EXPECT_EQ(Stack().text(2), QStringLiteral("Remove Effect(s)"));
    // Select All: every layer.
    Edit().selectAll->trigger();
    EXPECT_EQ(Tools::SelectedLayers(*model).size(), shot->Layers().size());
    // Rename asks the panel through the collection's signal.
    int renames = 0;
    QObject::connect(actions.get(), &composition::CompositionActions::Rename, [&renames] { ++renames; });
    Edit().rename->trigger();
    EXPECT_EQ(renames, 1);
    EXPECT_TRUE(warnings.isEmpty());
}

// "Select All" follows the shot's layer list: a step that removes or brings back many layers
// leaves it right when the step returns, without a turn of the event loop; a layer inserted
// outside any step counts at once.
TEST_F(EditActionSetTest, SelectAllFollowsTheLayerListWhenEachStepReturns)
{
    ASSERT_FALSE(shot->Layers().empty());
    ASSERT_TRUE(Edit().selectAll->isEnabled());
    const std::vector<std::shared_ptr<kesp::ledra::AbstractLayer>> all(shot->Layers().begin(), shot->Layers().end());
    Tools::RemoveLayers(model, all);
    ASSERT_EQ(Stack().count(), 1);
    ASSERT_TRUE(shot->Layers().empty());
    EXPECT_FALSE(Edit().selectAll->isEnabled());
    Stack().undo();
    EXPECT_EQ(shot->Layers().size(), all.size());
    EXPECT_TRUE(Edit().selectAll->isEnabled());
    Stack().redo();
    EXPECT_FALSE(Edit().selectAll->isEnabled());
    // Outside a step.
    InsertLayerCmd::InsertLayer(all.front(), shot, 0, project, 1, model);
    EXPECT_TRUE(Edit().selectAll->isEnabled());
    EXPECT_TRUE(warnings.isEmpty());
}

/// A copied layer as the clipboard holds it: the layer's XML in a data stream.
QByteArray CopiedBytes(const std::shared_ptr<kesp::ledra::AbstractLayer>& source)
{
    kesp::ledra::XmlDocument copy;
    kesp::ledra::XmlNode holder = copy.AppendRootElementNode(QStringLiteral("Copy"));
    source->Serialize(holder);
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << holder.FirstChildNode().ToXmlString();
    return bytes;
}

/// A layer whose opacity differs from its default: it has attributes to paste.
std::shared_ptr<kesp::ledra::AbstractLayer> FadedLayer()
{
    const auto faded = kesp::ledra::AssetLayer::Create(qvtl::QvID::Null(), L"Faded", 0, 40, true, true);
    faded->Properties()->SetStaticValue("opacity", kesp::ledra::PropertyValue(0.25f));
    return faded;
}

void PutOnClipboard(const QByteArray& layerBytes)
{
    auto* mime = new QMimeData;
    mime->setData(MimeFormat::SingleLayer(), layerBytes);
    QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
}

/// What the context menu showed while it was open: each shown entry with its place, the
/// menu's height, and whether Paste Attributes was enabled.
struct OpenedMenu {
    bool opened = false;
    QHash<QString, QRect> shown;
    QHash<QAction*, QRect> hiddenPlaces;
    int height = 0;
    bool pasteAttributes = false;
};

OpenedMenu OpenMenu(const std::function<void()>& open, QAction* pasteAttributes)
{
    OpenedMenu seen;
    bool returned = false;
    QTimer::singleShot(0, [&] {
        QElapsedTimer waited;
        waited.start();
        while (!returned && !qobject_cast<QMenu*>(QApplication::activePopupWidget()) && waited.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        seen.opened = true;
        seen.height = menu->height();
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            if (action->isVisible())
                seen.shown.insert(action->text(), menu->actionGeometry(action));
            else
                seen.hiddenPlaces.insert(action, menu->actionGeometry(action));
        }
        seen.pasteAttributes = pasteAttributes->isEnabled();
        menu->close();
    });
    open();
    returned = true;
    return seen;
}

// Run as a child process: takes the clipboard with a copied layer that has attributes and
// holds it until killed.
TEST_F(EditActionSetTest, ChildLayerWriter)
{
    if (!qEnvironmentVariableIsSet("ZD_LAYER_CLIPBOARD_CHILD"))
        GTEST_SKIP() << "run by PasteAttributesFollowsCopiesOfThisAndOfAnotherProgram";
    PutOnClipboard(CopiedBytes(FadedLayer()));
    fputs("written\n", stdout);
    fflush(stdout);
    QTest::qWait(30000);
}

// The context menu offers Paste Attributes by what the clipboard holds when it opens: a copy
// made in this program and one another program takes the clipboard with both change the
// entry at the next opening.
TEST_F(EditActionSetTest, PasteAttributesFollowsCopiesOfThisAndOfAnotherProgram)
{
    panel.resize(300, 200);
    panel.show();
    const QPoint at = panel.mapToGlobal(QPoint(20, 20));
    Select({{TypeAssetLayer, {layer->ID()}}});
    const auto plain = kesp::ledra::AssetLayer::Create(qvtl::QvID::Null(), L"Plain", 0, 40, true, true);
    const auto openMenu = [&] {
        return OpenMenu([&] { actions->BuildContextMenu(TypeAssetLayer, nullptr, at); }, Edit().pasteAttributes);
    };
    PutOnClipboard(CopiedBytes(plain));
    OpenedMenu menu = openMenu();
    ASSERT_TRUE(menu.opened);
    EXPECT_TRUE(menu.shown.contains(QStringLiteral("Paste Attributes")));
    EXPECT_FALSE(menu.pasteAttributes) << "a layer at its defaults";
    PutOnClipboard(CopiedBytes(FadedLayer()));
    EXPECT_TRUE(openMenu().pasteAttributes) << "this program's copy of a faded layer";
    PutOnClipboard(CopiedBytes(plain));
    ASSERT_FALSE(openMenu().pasteAttributes);

    QSignalSpy changed(QGuiApplication::clipboard(), &QClipboard::dataChanged);
    QProcess writer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZD_LAYER_CLIPBOARD_CHILD"), QStringLiteral("1"));
    writer.setProcessEnvironment(environment);
    writer.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=EditActionSetTest.ChildLayerWriter")});
    ASSERT_TRUE(writer.waitForStarted(10000));
    ASSERT_TRUE(writer.waitForReadyRead(20000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return changed.count() >= 1; }, 20000)) << "the clipboard was taken";
    EXPECT_TRUE(openMenu().pasteAttributes) << "the other program's copy of a faded layer";
    writer.kill();
    writer.waitForFinished(10000);
    EXPECT_TRUE(warnings.isEmpty());
}

// Each opening lays the menu out for the entries it shows: after a menu of other entries, the
// same entries stand at the same places again, none of them overlapping, and the menu is as
// tall as they need.
TEST_F(EditActionSetTest, TheContextMenuLaysOutTheEntriesOfEachOpening)
{
    panel.resize(300, 200);
    panel.show();
    const QPoint at = panel.mapToGlobal(QPoint(20, 20));
    Select({{TypeAssetLayer, {layer->ID()}}});
    const auto open = [&](int kind) {
        return OpenMenu([&] { actions->BuildContextMenu(kind, nullptr, at); }, Edit().pasteAttributes);
    };
    const OpenedMenu layerMenu = open(TypeAssetLayer);
    const OpenedMenu shotMenu = open(1000);
    const OpenedMenu again = open(TypeAssetLayer);
    ASSERT_TRUE(layerMenu.opened && shotMenu.opened && again.opened);
    ASSERT_GT(layerMenu.shown.size(), shotMenu.shown.size());
    EXPECT_LT(shotMenu.height, layerMenu.height);
    EXPECT_EQ(again.height, layerMenu.height);
    EXPECT_EQ(again.shown, layerMenu.shown);
    for (const OpenedMenu* menu : {&layerMenu, &shotMenu}) {
        QList<QRect> places = menu->shown.values();
        for (int i = 0; i < places.size(); ++i) {
            EXPECT_FALSE(places[i].isEmpty());
            EXPECT_LE(places[i].bottom(), menu->height);
            for (int j = i + 1; j < places.size(); ++j)
                EXPECT_FALSE(places[i].intersects(places[j]));
        }
        for (const QRect& place : menu->hiddenPlaces)
            EXPECT_TRUE(place.isEmpty()) << "a hidden entry takes no place";
    }
    // An entry's text changed between openings is laid out anew.
    Select({{TypeAssetLayer, {layer->ID()}}});
    Edit().rename->setText(QStringLiteral("Rename this layer with a much longer entry text than before"));
    const OpenedMenu renamed = open(TypeAssetLayer);
    ASSERT_TRUE(renamed.opened);
    ASSERT_TRUE(renamed.shown.contains(Edit().rename->text()));
    EXPECT_GT(renamed.shown.value(Edit().rename->text()).width(),
              layerMenu.shown.value(QStringLiteral("Rename")).width());
}

} // namespace

TEST_F(EditActionSetTest, PasteAttributesIsOfferedOnlyForACopiedLayerWithAttributes)
{
    const auto plain = kesp::ledra::AssetLayer::Create(qvtl::QvID::Null(), L"Plain", 0, 40, true, true);
    const auto faded = kesp::ledra::AssetLayer::Create(qvtl::QvID::Null(), L"Faded", 0, 40, true, true);
    faded->Properties()->SetStaticValue("opacity", kesp::ledra::PropertyValue(0.25f));
    QByteArray deep;
    {
        QDataStream stream(&deep, QIODevice::WriteOnly);
        stream << QString(QStringLiteral("<a>").repeated(100000));
    }
    QByteArray overlong;
    {
        QDataStream stream(&overlong, QIODevice::WriteOnly);
        stream << quint32(0x7ffffff0) << quint16(0x3c);
    }
    struct Case {
        const char* what;
        QByteArray bytes;
        bool layerSelected;
        bool offered;
    };
    const Case cases[] = {
        {"a layer with an attribute", CopiedBytes(faded), true, true},
        {"the same with no layer selected", CopiedBytes(faded), false, false},
        {"a layer at its defaults", CopiedBytes(plain), true, false},
        {"no layer inside", "not a stream", true, false},
        {"deep nesting", deep, true, false},
        {"a length beyond the data", overlong, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutOnClipboard(c.bytes);
        Select(c.layerSelected ? QHash<int, QList<qvtl::QvID>>{{TypeAssetLayer, {layer->ID()}}}
                               : QHash<int, QList<qvtl::QvID>>{});
        EXPECT_EQ(Edit().pasteAttributes->isEnabled(), c.offered);
        EXPECT_TRUE(Edit().pasteAttributes->isVisible());
    }
}
