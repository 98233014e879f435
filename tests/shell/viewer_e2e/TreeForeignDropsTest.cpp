// Drops on the composite-shot panel's tree of payloads no widget of this editor makes, in the real
// main window, each carried by the window system's own drag and drop from a window of the test or
// of another process: another edition's format, the layers of a shot of no project here, a damaged
// count and an asset of no project here end with no drop and change nothing; another process's
// drag of this edition's bin payload inserts a layer, the sibling edition's format drops nothing.

#include "TreeDropsProject.h"

#include "common/MimeFormat.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "support/DragDriver.h"

#include <QDataStream>
#include <QMimeData>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <cstdio>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

/// The bin's drag payload naming these assets.
QByteArray MediaDocument(const QList<qvtl::QvID>& ids)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><MediaData><Folders/><Assets>");
    for (const auto& id : ids)
        xml += QStringLiteral("<Asset Type=\"2\" ID=\"%1\"/>").arg(Text(id));
    return (xml + QStringLiteral("</Assets></MediaData>")).toUtf8();
}

TEST(TreeForeignDrops, PayloadsOfAnotherEditionOrProjectAndDamagedOnesDropNothing)
{
    OpenedProject opened;
    TreeDropStart start;
    ASSERT_NO_FATAL_FAILURE(StartTreeDrop(opened, start));
    Editor& editor = opened.editor;
    common::TimelinePropertyTree* tree = opened.tree;
    const auto& shot = start.shot;
    ASSERT_EQ(shot->Layers().size(), 1u);
    const QPoint lower = start.lower;
    QUndoStack* undo = editor.Undo();
    const int steps = undo->count();

    // Another edition's format, another project's shot's text, a damaged count, an asset of no
    // project here.
    QByteArray damaged;
    {
        QDataStream out(&damaged, QIODevice::WriteOnly);
        out << qint32(1508) << qint32(100000) << Text(opened.ids.layer);
    }
    const struct {
        const char* what;
        QString format;
        QByteArray bytes;
        QString text;
    } foreign[] = {
        {"another edition", QStringLiteral("application/kesp-media-tree-corvel"), MediaDocument({opened.ids.blue}),
         QString()},
        {"another shot's layers", common::MimeFormat::CompositionLayer(),
         common::MimeFormat::WriteIdentifierDragList(1508, {Text(opened.ids.layer)}), Text(qvtl::QvID::Generate())},
        {"a damaged count", common::MimeFormat::CompositionLayer(), damaged, Text(opened.ids.shot)},
        {"an unknown asset", common::MimeFormat::MediaTree(), MediaDocument({qvtl::QvID::Generate()}), QString()},
    };
    for (const auto& drag : foreign) {
        SCOPED_TRACE(drag.what);
        auto* mime = new QMimeData;
        mime->setData(drag.format, drag.bytes);
        if (!drag.text.isNull())
            mime->setText(drag.text);
        EXPECT_EQ(zdtest::RealDrag(tree->viewport(), lower, mime), Qt::IgnoreAction);
        EXPECT_EQ(undo->count(), steps);
        EXPECT_EQ(shot->Layers().size(), 1u);
    }

    EXPECT_FALSE(tree->IsDropIndicatorShown());
}

// Run as a child process by AnotherProcessesDrag...: drags the payload it is given to a global
// point and prints the drop action the drag ended with.
TEST(TreeForeignDrops, ChildDragSource)
{
    if (!qEnvironmentVariableIsSet("ZD_DRAG_CHILD_FORMAT"))
        GTEST_SKIP() << "run by AnotherProcessesDragOfThisEditionInsertsAndTheSiblingEditionsDropsNothing";
    const QPoint global(qEnvironmentVariableIntValue("ZD_DRAG_CHILD_X"),
                        qEnvironmentVariableIntValue("ZD_DRAG_CHILD_Y"));
    auto* mime = new QMimeData;
    mime->setData(qEnvironmentVariable("ZD_DRAG_CHILD_FORMAT"),
                  QByteArray::fromHex(qEnvironmentVariable("ZD_DRAG_CHILD_PAYLOAD").toLatin1()));
    const Qt::DropAction action = zdtest::RealDragToGlobal(global, mime);
    fprintf(stdout, "dropped %d\n", int(action));
    fflush(stdout);
}

TEST(TreeForeignDrops, AnotherProcessesDragOfThisEditionInsertsAndTheSiblingEditionsDropsNothing)
{
    OpenedProject opened;
    TreeDropStart start;
    ASSERT_NO_FATAL_FAILURE(StartTreeDrop(opened, start));
    common::TimelinePropertyTree* tree = opened.tree;
    const auto& shot = start.shot;
    const QPoint lower = start.lower;
    const QPoint global = tree->viewport()->mapToGlobal(lower);
    QUndoStack* undo = opened.editor.Undo();
    const int steps = undo->count();

    // The child drags from its own window; this process only answers the window system's drag
    // messages while it waits.
    const auto dragFromChild = [&](const QString& format, const QByteArray& payload) -> int {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ZD_DRAG_CHILD_FORMAT"), format);
        environment.insert(QStringLiteral("ZD_DRAG_CHILD_PAYLOAD"), QString::fromLatin1(payload.toHex()));
        environment.insert(QStringLiteral("ZD_DRAG_CHILD_X"), QString::number(global.x()));
        environment.insert(QStringLiteral("ZD_DRAG_CHILD_Y"), QString::number(global.y()));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=TreeForeignDrops.ChildDragSource")});
        EXPECT_TRUE(child.waitForStarted(60000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return child.state() == QProcess::NotRunning; }, 60000));
        const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
        EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
        const int at = out.indexOf(QStringLiteral("dropped "));
        return at < 0 ? -1 : out.mid(at + 8).section(QLatin1Char('\n'), 0, 0).toInt();
    };

    // The sibling edition's own format: refused, nothing changes.
    EXPECT_EQ(dragFromChild(QStringLiteral("application/kesp-media-tree-corvel"), MediaDocument({opened.ids.blue})),
              int(Qt::IgnoreAction));
    EXPECT_EQ(undo->count(), steps);
    EXPECT_EQ(shot->Layers().size(), 1u);

    // This edition's bin payload from the other process: the second layer, one step.
    EXPECT_EQ(dragFromChild(common::MimeFormat::MediaTree(), MediaDocument({opened.ids.blue})), int(Qt::CopyAction));
    ASSERT_EQ(shot->Layers().size(), 2u);
    const auto added = std::dynamic_pointer_cast<AssetLayer>(shot->Layers().At(1));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->AssetID(), opened.ids.blue);
    ASSERT_EQ(undo->count(), steps + 1);
    EXPECT_EQ(undo->text(steps), QStringLiteral("Insert Layer(s)"));
    ASSERT_TRUE(opened.editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_EQ(shot->Layers().size(), 1u);
}

} // namespace
