// The Scopes and 360 Viewer panels in the real main window, end to end: Window > Scopes shows two
// scopes whose counts are those of the viewer's rendered frame (read back and counted here), and
// Window > 360 Viewer shows the viewer's frame from inside a sphere, turned by "Back".

#include "ViewerE2EFixture.h"

#include "common/KespSignals.h"
#include "dialogs/Preview360VideoPanelWidget.h"
#include "dialogs/ScopesPanelWidget.h"
#include "engines/glarn/view/GlarnCanvas.h"
#include "engines/glarn/view/GlarnView.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/zelk/PluginManager.h"
#include "engines/zelk/ScopeEffects.h"
#include "engines/zelk/View360Effect.h"
#include "qvtl/gl/QvTexture.h"
#include "shell/Preview360Panel.h"
#include "shell/ScopesPanel.h"
#include "shell/WindowHeaderWidget.h"
#include "shell/WindowMenu.h"
#include "shell/docking/Container.h"
#include "shell/docking/Tab.h"
#include "shell/docking/TabBar.h"

#include "support/ComboBoxPick.h"
#include "support/GLTestContext.h"
#include "support/MenuPick.h"
#include "support/TempFolder.h"

#include <QAction>
#include <QComboBox>
#include <QToolButton>

#include <GL/gl.h>

#include <cmath>
#include <utility>
#include <vector>

using namespace kesp::ui;
namespace scopes = kesp::zelk::ScopeEffects;

namespace {

/// A 480 x 160 shot with a red 200 x 100 plane in the middle.
QString WritePlaneProject(zdtest::TempFolder& folder, qvtl::QvID& shotId)
{
    kesp::ledra::AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(50);
    settings.SetWidth(480);
    settings.SetHeight(160);
    const QString path = folder.Path("scopes.zavpx");
    shotId = SaveRedPlaneShotInBin(path, settings);
    return path;
}

/// The histogram of the RGBA bytes of `texture`, counted here: [channel * 256 + value] for R, G,
/// B and the luma 0.2126 R + 0.7152 G + 0.0722 B rounded.
std::vector<std::uint32_t> HistogramOf(const qvtl::gl::QvTexture& texture)
{
    glBindTexture(GL_TEXTURE_2D, texture.Name());
    GLint width = 0;
    GLint height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width * height * 4));
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    std::vector<std::uint32_t> bins(4 * 256, 0);
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        for (int c = 0; c < 3; ++c)
            ++bins[static_cast<std::size_t>(c * 256 + bytes[i + c])];
        const double luma = 0.2126 * bytes[i] + 0.7152 * bytes[i + 1] + 0.0722 * bytes[i + 2];
        ++bins[static_cast<std::size_t>(3 * 256 + std::lround(luma))];
    }
    return bins;
}

} // namespace

TEST(ScopesAnd360EndToEnd, TheWindowMenuOpensScopesOfTheViewersFrameAndA360ViewOfIt)
{
    zdtest::TempFolder folder;
    qvtl::QvID shotId;
    const QString path = WritePlaneProject(folder, shotId);

    // The viewer's view, not kept alive here: it goes with the viewer and its context. Made before
    // the editor, it outlives the editor's last announcement of a view.
    std::weak_ptr<kesp::glarn::GlarnView> activeView;
    // The editor as start-up makes it, with the runtime's scopes and its 360 view.
    Editor editor;
    editor.document->SetRenderContext(zdtest::SharedGLContext());
    editor.document->InitializeGraphics();
    const auto plugins = kesp::zelk::PluginManager::Create();
    for (const auto& scope : scopes::Create())
        plugins->AddViewerPlugin(scope);
    plugins->AddViewerPlugin(kesp::zelk::View360Effect::Create());
    editor.document->SetPluginManager(plugins);
    QObject::connect(editor.document->Signals().get(), &common::KespSignals::ActiveViewChanged,
                     [&activeView](const kesp::glarn::GlarnViewPtr& view) { activeView = view; });
    const auto active = [&activeView] { return activeView.lock(); };
    DazezovScreen* screen = OpenProjectsScreen(editor, path);
    ASSERT_TRUE(screen) << "File > Open... and its dialog";
    QApplication::setActiveWindow(editor.window.get());
    const ShownShot shown = ShowShotInViewer(editor, screen, shotId);
    ASSERT_TRUE(shown.view && shown.model);
    QTRY_VERIFY_WITH_TIMEOUT(active() && active()->Canvas() && active()->Canvas()->Texture(), 60000);

    // Window > Scopes: the default two scopes, running.
    common::WindowMenu* menu = editor.window->Header()->menuWindow;
    ASSERT_TRUE(editor.PickFromMenuBar(menu, {QStringLiteral("Scopes")})) << "Window > Scopes";
    auto* scopesPanel = dynamic_cast<ScopesPanel*>(screen->PanelManager().Panel(common::PanelTypeScopes));
    ASSERT_TRUE(scopesPanel);
    QTRY_VERIFY_WITH_TIMEOUT(scopesPanel->Scopes(), 10000);
    const QList<common::ScopeWidget*> shownScopes = scopesPanel->Scopes()->Scopes();
    ASSERT_EQ(shownScopes.size(), 2);
    EXPECT_EQ(shownScopes[0]->Plugin()->ID(), scopes::WaveformID);
    EXPECT_EQ(shownScopes[1]->Plugin()->ID(), scopes::VectorscopeID);
    EXPECT_TRUE(shownScopes[0]->EffectInstance()->Enabled());
    EXPECT_EQ(editor.document->Project()->ScopeDazezov().size(), 2u);

    // Another panel added to the scopes' container from its tab bar's menu comes in front: the
    // scopes stop; their tab clicked, they are in front and run again.
    kesp::ui::Container* home = nullptr;
    for (QWidget* up = scopesPanel->parentWidget(); up && !home; up = up->parentWidget())
        home = dynamic_cast<kesp::ui::Container*>(up);
    ASSERT_TRUE(home);
    QString other;
    for (const auto& [type, title] :
         {std::pair{common::PanelTypeHistory, "History"}, std::pair{common::PanelTypeLifetime, "Lifetime"},
          std::pair{common::PanelTypeLibrary, "Library"}}) {
        if (screen->PanelManager().PanelID(type).IsNull()) {
            other = QString::fromLatin1(title);
            break;
        }
    }
    ASSERT_FALSE(other.isEmpty()) << "a panel that is not open yet";
    QToolButton* panelMenu = home->GetTabBar()->MenuButton();
    ASSERT_TRUE(panelMenu && panelMenu->isVisible());
    ASSERT_TRUE(zdtest::PickFromMenus(
        [panelMenu] { QTest::mouseClick(panelMenu, Qt::LeftButton, Qt::NoModifier, panelMenu->rect().center()); },
        {QStringLiteral("Add Panel..."), other}))
        << "the tab bar's menu > Add Panel... > " << other.toStdString();
    QTRY_VERIFY_WITH_TIMEOUT(!scopesPanel->isVisible(), 5000);
    for (const auto& effect : editor.document->Project()->ScopeDazezov())
        EXPECT_FALSE(effect->Enabled());
    kesp::ui::Tab* scopesTab = home->GetTabBar()->TabOf(scopesPanel->ID());
    ASSERT_TRUE(scopesTab);
    QTest::mouseClick(scopesTab, Qt::LeftButton, Qt::NoModifier, scopesTab->rect().center());
    QTRY_VERIFY_WITH_TIMEOUT(scopesPanel->isVisible(), 5000);
    for (const auto& effect : editor.document->Project()->ScopeDazezov())
        EXPECT_TRUE(effect->Enabled());

    // A histogram among them: its counts become those of the frame the viewer shows.
    QComboBox* box = shownScopes[1]->ScopeTypeBox();
    ASSERT_TRUE(zdtest::PickFromComboBox(box, QStringLiteral("Histogram"))) << "Histogram from the scope's list";
    const auto histogram = shownScopes[1]->EffectInstance();
    ASSERT_EQ(histogram->PluginID(), scopes::HistogramID);
    const auto matches = [&] {
        const auto result = scopes::Result(*histogram);
        const auto view = active();
        if (!result || !view)
            return false;
        const auto texture = view->Canvas()->Texture();
        if (!texture || texture->Width() != result->width || texture->Height() != result->height)
            return false;
        // Read in the viewer's own context, which shares the frame's texture.
        shown.view->makeCurrent();
        const std::vector<std::uint32_t> counted = HistogramOf(*texture);
        shown.view->doneCurrent();
        return counted == result->counts && result->counts[255] > 0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(matches(), 60000);
    const auto waveform = scopes::Result(*shownScopes[0]->EffectInstance());
    ASSERT_TRUE(waveform);
    std::uint64_t total = 0;
    for (std::uint32_t n : waveform->counts)
        total += n;
    EXPECT_EQ(total, static_cast<std::uint64_t>(waveform->width) * static_cast<std::uint64_t>(waveform->height));

    // Window > 360 Viewer: the frame's centre (the red plane) ahead; Back looks at its edges.
    ASSERT_TRUE(editor.PickFromMenuBar(menu, {QStringLiteral("360 Viewer")})) << "Window > 360 Viewer";
    auto* panel360 = dynamic_cast<Preview360Panel*>(screen->PanelManager().Panel(common::PanelTypePreview360));
    ASSERT_TRUE(panel360);
    QTRY_VERIFY_WITH_TIMEOUT(panel360->Preview() && panel360->Preview()->Preview()->isVisible(), 10000);
    common::Preview360VideoWidget* preview = panel360->Preview()->Preview();
    const auto centre = [preview] {
        const QImage image = preview->grabFramebuffer();
        return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
    };
    QTRY_VERIFY_WITH_TIMEOUT(centre().red() > 200 && centre().green() < 60, 60000);
    QComboBox* views = panel360->Preview()->ViewBox();
    ASSERT_TRUE(zdtest::PickFromComboBox(views, QStringLiteral("Back"))) << "Back from the view list";
    EXPECT_EQ(preview->Orientation(), common::Preview360VideoWidget::Back);
    QTRY_VERIFY_WITH_TIMEOUT(centre().red() < 100, 10000);
    // The viewer lets go of its GL objects in the shared context, as the editor's teardown does.
    zdtest::SharedGLContext();
}
