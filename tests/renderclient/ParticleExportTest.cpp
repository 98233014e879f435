// A particle shot exported by the built render client as the export queue runs it: the client
// reads the snapshot the editor writes and draws the plume the editor showed (the shot of
// ParticlePlumeShot.h).

#include "exporter/presets/ImageSequenceExportPreset.h"
#include "exporter/protocol/ErrorMsg.h"
#include "exporter/protocol/StartMsg.h"
#include "exporter/protocol/StateChangedMsg.h"

#include "ClientShot.h"

#include "support/ParticlePlumeShot.h"
#include "support/TempFolder.h"
#include "support/ThisProgram.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

using namespace kesp::ui::exporter;
using namespace kesp::ledra;
using namespace zdtest::plume;

namespace {

class ParticleExportTest : public zdtest::OwnRuntimeFolderTest {
protected:
    // The manager goes before the base class cleans up and while messages still exists. Members
    // are destroyed in reverse order, so without the reset messages would be gone before manager,
    // whose signal handler appends to it.
    void TearDown() override
    {
        manager.reset();
        OwnRuntimeFolderTest::TearDown();
    }

    QString WriteStillsPreset()
    {
        ImageSequenceExportPreset preset;
        // With both flags the stills take the size of the source, which the size check at the end
        // of the test depends on.
        for (const char* flag : {"width_useSource", "height_useSource"})
            preset.Properties()->SetStaticValue(flag, PropertyValue(true));
        XmlDocument document;
        document.AppendXmlDeclaration();
        XmlNode root = document.AppendRootElementNode(QStringLiteral("Preset"));
        preset.WriteXml(root);
        const QString path = folder.Path("stills.cvxp");
        // EXPECT, because ASSERT needs a function that returns void.
        EXPECT_EQ(document.WriteFile(path), XmlDocument::WriteOk);
        return path;
    }

    // State of the latest StateChangedMsg since messages was last cleared, or 0 if none came. The
    // type is compared before the static_cast, which does no check of its own.
    int LastState() const
    {
        int state = 0;
        for (const MsgPtr& msg : messages)
            if (msg->Type() == StateChangedMsg::TypeId)
                state = static_cast<const StateChangedMsg&>(*msg).state;
        return state;
    }
    std::string Errors() const
    {
        QStringList texts;
        for (const MsgPtr& msg : messages)
            if (msg->Type() == ErrorMsg::TypeId)
                texts << static_cast<const ErrorMsg&>(*msg).text;
        return texts.join('\n').toStdString();
    }

    zdtest::TempFolder folder;
    std::shared_ptr<ClientProcessManager> manager;
    std::vector<MsgPtr> messages;
};

} // namespace

TEST_F(ParticleExportTest, TheClientExportsTheSnapshotsPlumeAsTheEditorShowedIt)
{
    const auto project = PlumeProject();
    const std::vector<QByteArray> shown = RenderShown(project);
    // The editor's own frames must show the plume first; otherwise two empty pictures could pass
    // as equal at the end.
    for (std::size_t i = 0; i < shown.size(); ++i)
        ExpectPlume(shown[i], kLeastPlume[i]);
    const QString snapshot = folder.Path("shot_abc123.cvxs");
    {
        XmlDocument document;
        document.AppendXmlDeclaration();
        XmlNode root = document.AppendRootElementNode(QStringLiteral("ExportProject"));
        project->Serialize(document, root);
        // The snapshot has to be on disk before the start message goes out, as that carries only
        // its path.
        ASSERT_EQ(document.WriteFile(snapshot, XmlDocument::ScratchFile), XmlDocument::WriteOk);
    }

    const QUuid name = QUuid::createUuid();
    manager = ClientProcessManager::Create(5000, name, std::make_shared<zdtest::clientshot::BuiltClientDelegate>(name));
    QObject::connect(manager.get(), &ClientProcessManager::MessageWasReceived,
                     [this](const MsgPtr& msg) { messages.push_back(msg); });
    // The spy is in place before Start, so a Started sent during that call is counted. wait would
    // then miss it and return false, hence the second condition on the count.
    QSignalSpy started(manager.get(), &ClientProcessManager::Started);
    manager->Start(nullptr);
    ASSERT_TRUE(started.wait(30000) || started.count() == 1) << manager->LastError().toStdString();
    // Drops what arrived during startup, so that LastState and Errors speak of the export alone.
    messages.clear();

    StartMsg start;
    start.taskId = QUuid::createUuid();
    start.projectPath = snapshot;
    start.timelineId = QUuid(QString::fromStdString(ShotOf(*project)->ID().ToStdString()));
    start.outputPath = folder.Path("stills");
    start.presetPath = WriteStillsPreset();
    start.startFrame = 0;
    start.endFrame = -1;
    ASSERT_TRUE(manager->Send(start));
    QElapsedTimer clock;
    clock.start();
    // qWait keeps the event loop running so that messages can arrive, for at most two minutes.
    // State 4 is the one the export has to end in.
    while (LastState() != 4 && clock.elapsed() < 120000)
        QTest::qWait(20);
    ASSERT_EQ(LastState(), 4) << Errors();
    EXPECT_EQ(Errors(), "");

    // Sorted by name, so the place in the list serves as the frame number; the count is asserted
    // before anything is indexed.
    const QStringList pngs = QDir(folder.Path("stills")).entryList({"*.png"}, QDir::Files, QDir::Name);
    ASSERT_EQ(pngs.size(), kFrames);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(kShownFrames[i]);
        QImage image(QDir(folder.Path("stills")).filePath(pngs[kShownFrames[i]]));
        ASSERT_EQ(image.size(), QSize(kWidth, kHeight));
        image = image.convertToFormat(QImage::Format_RGB888);
        QByteArray exported;
        // QImage pads its rows to a multiple of four bytes, so only the kWidth * 3 picture bytes
        // of each are copied, to match the tightly packed editor frame.
        for (int y = 0; y < kHeight; ++y)
            exported.append(reinterpret_cast<const char*>(image.constScanLine(y)), kWidth * 3);
        ExpectPlume(exported, kLeastPlume[i]);
        // The client renders with the same renderer and particle engine on the same OpenGL as
        // the editor: its 8-bit frames are the editor's.
        ExpectSameFrame(exported, shown[i]);
    }
}
