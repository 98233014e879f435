// Workspaces chosen from the real window's Window > Workspaces menu, by mouse, from hand-written
// workspace files: a layout that reads and validates but holds a panel this edition does not show
// (the Editor panel) brings up the default layout instead, and Reset Workspace always brings the
// default layout back.

#include "MainAppWindowFixture.h"

#include "shell/AbstractPanel.h"
#include "shell/DazezovPanelManager.h"
#include "shell/DazezovScreen.h"
#include "shell/WindowHeaderWidget.h"
#include "shell/WindowMenu.h"
#include "shell/Workspaces.h"
#include "shell/WorkspacesMenu.h"
#include "shell/docking/Container.h"
#include "support/WorkspaceHomeTest.h"

#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace {

using kesp::ui::DazezovScreen;

/// A layout of the upper half's Media and Text panels and Viewer over a lower half that holds
/// `lower`.
QString LayoutOver(const QString& lower)
{
    return QStringLiteral(R"(<Screen Type="Dazezov" Version="2">
    <ScreenLayout Orientation="2" Spacing="0" MarginsLeft="5" MarginsTop="5" MarginsRight="5" MarginsBottom="5">
        <ContainerGroup Stretch="1.5">
            <ContainerLayout Orientation="1" Spacing="0" MarginsLeft="0" MarginsTop="0" MarginsRight="0" MarginsBottom="0">
                <Container IsUndocked="0" HasFocus="0" Stretch="1">
                    <Panel Type="1" Name="Media" IsActive="0" IsCurrentPanel="1" IsUndocked="0"/>
                    <Panel Type="128" Name="Text" IsActive="0" IsCurrentPanel="0" IsUndocked="0"/>
                </Container>
                <Container IsUndocked="0" HasFocus="0" Stretch="2">
                    <Panel Type="32" Name="Viewer" IsActive="0" IsCurrentPanel="1" IsUndocked="0"/>
                </Container>
            </ContainerLayout>
        </ContainerGroup>
        <Container IsUndocked="0" HasFocus="0" Stretch="1">%1
        </Container>
    </ScreenLayout>
</Screen>)")
        .arg(lower);
}

/// Writes a workspace file by hand into the user's workspace folder, as a user would.
void WriteWorkspaceFile(const QString& id, const QString& name, const QString& layout)
{
    const QString folder = kesp::ui::common::Workspaces::UserFolder();
    ASSERT_FALSE(folder.isEmpty());
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(folder + QLatin1Char('/') + id + QStringLiteral(".cvw"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("<Workspace Version=\"0\" Type=\"0\">\n    <Name>%1</Name>\n"
                              "    <Layout><![CDATA[%2]]></Layout>\n</Workspace>\n")
                   .arg(name, layout)
                   .toUtf8());
}

class WorkspaceFallbackEndToEndTest : public zdtest::WorkspaceHomeTest {
protected:
    void SetUp() override
    {
        zdtest::WorkspaceHomeTest::SetUp();
        // The Editor panel beside the Start panel in the lower half, the Editor panel current
        // and active: it reads and validates.
        WriteWorkspaceFile(QStringLiteral("5b0c6f0e-2a57-4d3e-9a11-0f3c2b7d9e41"), QStringLiteral("With Editor"),
                           LayoutOver(QStringLiteral(R"(
            <Panel Type="16" Name="Editor" IsActive="1" IsCurrentPanel="1" IsUndocked="0"/>
            <Panel Type="2056" Name="Start" IsActive="0" IsCurrentPanel="0" IsUndocked="0"/>)")));
        // A layout this edition shows: the Start panel alone in the lower half.
        WriteWorkspaceFile(QStringLiteral("0d7d1a52-93c4-4f7e-8d0b-6a2f0c1e5b39"), QStringLiteral("Compact"),
                           LayoutOver(QStringLiteral(R"(
            <Panel Type="2056" Name="Start" IsActive="1" IsCurrentPanel="1" IsUndocked="0"/>)")));
    }

    /// Opens the Window menu by a click on the menu bar and picks the Workspaces entry and the
    /// entry `text` of its submenu.
    static void ClickWorkspaceEntry(Editor& editor, const QString& text)
    {
        kesp::ui::common::WindowMenu* window = editor.window->Header()->menuWindow;
        ASSERT_TRUE(window);
        const QString workspaces = window->WorkspacesSubmenu()->title();
        ASSERT_TRUE(editor.PickFromMenuBar(window, {workspaces, text}))
            << "Window > " << workspaces.toStdString() << " > " << text.toStdString();
    }

    /// The types of the panels shown, by container, top-level containers in screen order.
    static std::vector<std::vector<int>> ShownPanels(DazezovScreen& screen)
    {
        std::vector<std::vector<int>> shown;
        for (kesp::ui::Container* container : screen.findChildren<kesp::ui::Container*>()) {
            if (!container->isVisible())
                continue;
            std::vector<int> types;
            for (kesp::ui::AbstractPanel* panel : container->PanelsInTabOrder())
                types.push_back(int(panel->Type()));
            shown.push_back(types);
        }
        std::sort(shown.begin(), shown.end());
        return shown;
    }

    /// Whether the shown containers cover the screen's lower half as well as its upper half.
    static bool BothHalvesCovered(DazezovScreen& screen)
    {
        bool upper = false;
        bool lower = false;
        const int middle = screen.height() / 2;
        for (kesp::ui::Container* container : screen.findChildren<kesp::ui::Container*>()) {
            if (!container->isVisible() || container->width() < 50 || container->height() < 50)
                continue;
            const QRect area(container->mapTo(&screen, QPoint(0, 0)), container->size());
            upper = upper || area.top() < middle;
            lower = lower || area.bottom() > middle;
        }
        return upper && lower;
    }
};

} // namespace

TEST_F(WorkspaceFallbackEndToEndTest, AWorkspaceThatCannotBeShownGivesTheDefaultAndResetRestoresIt)
{
    Editor editor;
    EXPECT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    auto* screen = qobject_cast<DazezovScreen*>(editor.CurrentScreen());
    ASSERT_TRUE(screen);
    QTRY_VERIFY_WITH_TIMEOUT(BothHalvesCovered(*screen), 5000);
    const auto defaults = ShownPanels(*screen);
    ASSERT_FALSE(defaults.empty());

    // This edition shows no Editor panel: the default layout comes up, both halves filled.
    ClickWorkspaceEntry(editor, QStringLiteral("With Editor"));
    QTest::qWait(50);
    EXPECT_FALSE(screen->PanelManager().Contains(kesp::ui::common::PanelTypeEditor));
    EXPECT_EQ(ShownPanels(*screen), defaults);
    EXPECT_TRUE(BothHalvesCovered(*screen));

    // A workspace it can show is shown as written...
    ClickWorkspaceEntry(editor, QStringLiteral("Compact"));
    QTest::qWait(50);
    EXPECT_EQ(ShownPanels(*screen), (std::vector<std::vector<int>>{{1, 128}, {32}, {2056}}));
    EXPECT_TRUE(BothHalvesCovered(*screen));

    // ...and Reset Workspace brings the default layout back after either.
    for (const char* workspace : {"Compact", "With Editor"}) {
        SCOPED_TRACE(workspace);
        ClickWorkspaceEntry(editor, QString::fromLatin1(workspace));
        QTest::qWait(50);
        ClickWorkspaceEntry(editor, QStringLiteral("Reset Workspace"));
        QTest::qWait(50);
        EXPECT_FALSE(screen->PanelManager().Contains(kesp::ui::common::PanelTypeEditor));
        EXPECT_EQ(ShownPanels(*screen), defaults);
        EXPECT_TRUE(BothHalvesCovered(*screen));
    }
}
