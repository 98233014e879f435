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
#include <QClipboard>
#include <QDataStream>
#include <QGuiApplication>
#include <QMimeData>
#include <QUndoStack>
#include <QWidget>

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

} // namespace

TEST_F(EditActionSetTest, PasteAttributesIsOfferedOnlyForACopiedLayerWithAttributes)
{
    const auto copyOnClipboard = [](const QByteArray& bytes) {
        auto* mime = new QMimeData;
        mime->setData(MimeFormat::SingleLayer(), bytes);
        QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
    };
    const auto copied = [](const std::shared_ptr<kesp::ledra::AbstractLayer>& source) {
        kesp::ledra::XmlDocument copy;
        kesp::ledra::XmlNode holder = copy.AppendRootElementNode(QStringLiteral("Copy"));
        source->Serialize(holder);
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << holder.FirstChildNode().ToXmlString();
        return bytes;
    };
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
        {"a layer with an attribute", copied(faded), true, true},
        {"the same with no layer selected", copied(faded), false, false},
        {"a layer at its defaults", copied(plain), true, false},
        {"no layer inside", "not a stream", true, false},
        {"deep nesting", deep, true, false},
        {"a length beyond the data", overlong, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        copyOnClipboard(c.bytes);
        Select(c.layerSelected ? QHash<int, QList<qvtl::QvID>>{{TypeAssetLayer, {layer->ID()}}}
                               : QHash<int, QList<qvtl::QvID>>{});
        EXPECT_EQ(Edit().pasteAttributes->isEnabled(), c.offered);
        EXPECT_TRUE(Edit().pasteAttributes->isVisible());
    }
}
