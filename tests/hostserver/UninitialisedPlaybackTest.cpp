/*
 * Saves one small valid project, then opens it with OpenProject against three playback states and
 * asks FindProject whether the cache holds it. The two answers must agree in each case. No server
 * process runs here; the functions are called directly.
 */
#include "hostserver/ProjectCache.h"
#include "support/GLTestContext.h"
#include "support/TempFolder.h"

#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/Project.h"
#include "engines/tovel/Tovel.h"
#include "projectio/ProjectIO.h"

#include <gtest/gtest.h>

using namespace kesp;

// A project is served only while the playback library's media cache is usable: without the
// library, or with one whose database never opened, the open fails and nothing is cached.
TEST(UninitialisedPlayback, ProjectsAreNotOpenedWithoutAUsableMediaCache)
{
    zdtest::SharedGLContext();
    zdtest::TempFolder folder;
    ledra::AudioVideoSettings settings;
    settings.SetWidth(64);
    settings.SetHeight(36);
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(10);
    const QString path = folder.Path(QStringLiteral("p.zavpx"));
    ASSERT_TRUE(ui::common::ProjectIO::SaveProject(5000, path, ledra::Project::Create(settings), 0, QString(),
                                                   QString(), false));

    // Initialised before the table is built, so the third case differs from the second by this one
    // call.
    auto ready = tovel::Tovel::Create();
    ASSERT_EQ(ready->Initialize(folder.Path(QStringLiteral("cache"))), tovel::Tovel::InitResult_Ok);
    struct Case {
        const char* name;
        std::shared_ptr<tovel::Tovel> playback;
        bool opens;
    };
    const Case cases[] = {
        {"no playback library", nullptr, false},
        {"never initialised", tovel::Tovel::Create(), false},
        {"initialised", ready, true},
    };
    for (const Case& c : cases) {
        // A fresh state for each case, so that FindProject cannot find an entry left by an earlier
        // one.
        hostserver::ServerState state;
        state.playback = c.playback;
        // The same file is opened each time, so a differing result comes from the playback state
        // alone.
        EXPECT_EQ(hostserver::OpenProject(state, path.toStdWString()), c.opens) << c.name;
        EXPECT_EQ(hostserver::FindProject(state, path.toStdWString()) != nullptr, c.opens) << c.name;
    }
}
