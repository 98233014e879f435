#pragma once

#include "support/ShotModelFixture.h"

#include "common/CommandProcessor.h"
#include "composition/layertimeline/LayerTimelineGpxView.h"
#include "composition/panel/CompositionPanelWidget.h"

#include <QCoreApplication>
#include <QTest>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QWidget>

namespace zdtest {

/// The shot of ShotModelFixture shown in its composite-shot panel in a real window, with the
/// panel's layer timeline.
class ShotPanelFixture : public ShotModelFixture {
protected:
    /// Shows the panel in a window of the size; call after the shot is built.
    void ShowPanel(int width, int height)
    {
        panel = new kesp::ui::composition::CompositionPanelWidget(model, &host);
        auto* box = new QVBoxLayout(&host);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(panel);
        host.resize(width, height);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        timeline =
            panel->findChild<kesp::ui::composition::LayerTimelineGpxView*>(QStringLiteral("graphicsViewTimeline"));
        ASSERT_TRUE(timeline);
        QCoreApplication::processEvents();
    }
    void TearDown() override { delete panel; }
    QUndoStack& Stack() { return *document->CommandProcessor().UndoStack(); }

    QWidget host;
    kesp::ui::composition::CompositionPanelWidget* panel = nullptr;
    kesp::ui::composition::LayerTimelineGpxView* timeline = nullptr;
};

} // namespace zdtest
