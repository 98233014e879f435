#pragma once

// What the bin's end-to-end tests in the real main window share.

#include "shell/MainAppWindowFixture.h"

#include "engines/ledra/assets/AbstractMediaBackend.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "engines/tovel/Tovel.h"
#include "media/MediaPanelWidget.h"
#include "projectio/MediaHandler.h"
#include "shell/DazezovPanelManager.h"
#include "shell/DazezovScreen.h"
#include "shell/MediaPanel.h"

#include <memory>

namespace zdtest {

/// The media library, the playback library's cache and the media handler, as the editor has them.
struct MediaServices {
    explicit MediaServices(Editor& editor)
    {
        kesp::ledra::AbstractMediaBackend::SetDefault(std::make_shared<tso::media::QvMediaBackend>());
        tovel = kesp::tovel::Tovel::Create();
        EXPECT_EQ(tovel->Initialize(editor.folder.Path("MediaCache")), kesp::tovel::Tovel::InitResult_Ok);
        editor.document->SetTovel(tovel);
        editor.document->SetMediaHandler(kesp::ui::common::MediaHandler::Create());
    }
    ~MediaServices() { kesp::ledra::AbstractMediaBackend::SetDefault(nullptr); }
    std::shared_ptr<kesp::tovel::Tovel> tovel;
};

/// The media panel's content in the editor's screen; null before a project is open.
inline kesp::ui::media::MediaPanelWidget* MediaContent(Editor& editor)
{
    kesp::ui::DazezovScreen* screen = editor.window->ExistingDazezovScreen();
    if (!screen)
        return nullptr;
    auto* panel = qobject_cast<kesp::ui::MediaPanel*>(screen->PanelManager().Panel(kesp::ui::common::PanelTypeMedia));
    return panel ? panel->Content() : nullptr;
}

} // namespace zdtest
