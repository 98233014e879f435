/*
 * Observes the application's destructor from outside, by running this same test program as a child
 * process. The parent test sets an environment variable and starts only the child test, which
 * fills a document and hooks up messages. Those messages appear on standard output as the child
 * shuts down, and the parent compares them in order.
 */
#include "common/CommandProcessor.h"
#include "common/application/KespApplication.h"
#include "common/application/KespDocument.h"
#include "viewer/FullScreenPreviewWidget.h"

#include <QProcess>
#include <QUndoCommand>
#include <QUndoStack>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

using namespace kesp::ui::common;

namespace {

const char kChildVariable[] = "ZD_TEARDOWN_CHILD";

// Outlives the application object of the child, as the start-up sequence's reference does.
std::shared_ptr<KespDocument>& LastingDocument()
{
    // Allocated with new and not freed, so no static destructor releases the document at exit.
    // What gets printed is then the work of the application's destructor on a document that is
    // still alive.
    static auto* document = new std::shared_ptr<KespDocument>();
    return *document;
}

// Gives the application a document with a full-screen preview and one undo step, then
// reports on standard output what the application's destructor does with them.
TEST(TeardownChild, DISABLED_EndWithADocument)
{
    // Running all disabled tests by hand also reaches this one; without the variable it only
    // skips.
    if (qEnvironmentVariableIsEmpty(kChildVariable))
        GTEST_SKIP();
    auto* app = qobject_cast<KespApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    LastingDocument() = std::make_shared<KespDocument>();
    KespDocument& document = *LastingDocument();
    document.SetFullScreenPreview(new FullScreenPreviewWidget(LastingDocument(), nullptr));
    QObject::connect(document.FullScreenPreview(), &QObject::destroyed,
                     [] { std::printf("TEARDOWN: preview deleted\n"); });
    QUndoStack* stack = document.CommandProcessor().UndoStack();
    stack->push(new QUndoCommand(QStringLiteral("Move Layer")));
    // Connected after the push, so the push itself prints nothing and the first message comes from
    // the steps being dropped.
    QObject::connect(stack, &QUndoStack::indexChanged, [stack](int) {
        std::printf("TEARDOWN: %d steps left\n", stack->count());
        std::fflush(stdout);
    });
    app->SetDocument(LastingDocument());
    std::printf("TEARDOWN: ready\n");
    std::fflush(stdout);
}

TEST(KespApplicationTeardown, DropsThePreviewAndTheUndoStepsOfALiveDocument)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildVariable, QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=TeardownChild.DISABLED_EndWithADocument")});
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    QList<QByteArray> lines;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        // The child's output also holds GoogleTest's own lines, which the prefix filters out. The
        // prefix is 10 characters long, and trimmed() removes a carriage return at the line's end.
        if (line.startsWith("TEARDOWN: "))
            lines.append(line.mid(10).trimmed());
    }
    const QList<QByteArray> expected{"ready", "preview deleted", "0 steps left"};
    EXPECT_EQ(lines, expected) << child.readAllStandardError().toStdString();
}

} // namespace
