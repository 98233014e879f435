#pragma once

// A window with docking containers stand-ins, each with its tab bar, and an effects-screen
// stand-in that carries out the remove and insert requests the bars send.

#include "common/FieldChangeMsg.h"
#include "common/SignalSlotController.h"
#include "common/application/KespDocument.h"
#include "shell/AbstractPanel.h"
#include "shell/WindowSystemModel.h"
#include "shell/docking/DockingDrag.h"
#include "shell/docking/Tab.h"
#include "shell/docking/TabBar.h"
#include "shell/docking/TabBarHost.h"
#include "shell/docking/TabLayout.h"
#include "shell/docking/TabSpacer.h"
#include "shell/docking/TabViewport.h"
#include "support/QtTestEnvironment.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace docktest {

using namespace kesp::ui;

/// A panel with a fixed title.
class TestPanel : public AbstractPanel {
public:
    TestPanel(common::PanelType type, QString title, bool draggable = true, bool closable = true)
        : AbstractPanel(type, qvtl::QvID(), nullptr)
        , m_title(std::move(title))
    {
        SetDraggable(draggable);
        SetClosable(closable);
        resize(300, 200);
    }
    QString Title() const override { return m_title; }
    QString HelpPage() const override { return QStringLiteral("test-panel"); }

private:
    QString m_title;
};

/// A container: its panels (not shown) and its tab bar.
class TestContainer : public QWidget, public TabBarHost {
public:
    TestContainer(const std::shared_ptr<common::KespDocument>& document,
                  const std::shared_ptr<WindowSystemModel>& model, QWidget* parent)
        : QWidget(parent)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addStretch(1);
        bar = new TabBar(id, document, this);
        bar->SetModel(model);
        layout->addWidget(bar);
    }
    bool AcceptsPanelType(int panelType) const override
    {
        QList<int> held;
        for (const auto& panel : panels)
            if (panel)
                held.append(int(panel->Type()));
        return TabBarHost::PanelTypeFits(panelType, held);
    }
    bool IsUndocked() const override { return undocked; }
    int PanelCount() const override { return panels.size(); }

    void Add(int index, AbstractPanel* panel)
    {
        panel->SetContainerID(id);
        panels.append(panel);
        bar->AddTab(index, panel);
    }
    void Remove(AbstractPanel* panel)
    {
        panels.removeAll(panel);
        bar->RemoveTab(panel->ID());
    }
    /// The titles of the tabs in strip order.
    std::string Order() const
    {
        std::string out;
        for (const qvtl::QvID& id : bar->Layout()->TabIds())
            out += bar->TabOf(id)->Title().toStdString();
        return out;
    }

    qvtl::QvID id;
    TabBar* bar = nullptr;
    QList<QPointer<AbstractPanel>> panels;
    bool undocked = false;
};

/// The document, its window-system model and a shown window with two containers side by side.
class DockingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        document = std::make_shared<common::KespDocument>();
        document->SetSignalSlotController(std::make_shared<common::SignalSlotController>());
        model = WindowSystemModel::Create(document);
        window = std::make_unique<QWidget>();
        auto* row = new QHBoxLayout(window.get());
        row->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < 2; ++i) {
            containers.push_back(new TestContainer(document, model, window.get()));
            row->addWidget(containers.back());
        }
        auto* controller = document->SignalSlotController().get();
        QObject::connect(controller, &common::SignalSlotController::SignalRemovePanel, window.get(),
                         [this](qvtl::QvID containerId, AbstractPanel* panel) {
                             requests.push_back("remove");
                             if (TestContainer* from = Find(containerId))
                                 from->Remove(panel);
                         });
        QObject::connect(controller, &common::SignalSlotController::SignalInsertPanel, window.get(),
                         [this](int index, qvtl::QvID containerId, AbstractPanel* panel) {
                             requests.push_back("insert " + std::to_string(index));
                             if (TestContainer* to = Find(containerId))
                                 to->Add(index, panel);
                         });
    }
    void TearDown() override
    {
        window.reset();
        panels.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TestContainer* Find(const qvtl::QvID& id)
    {
        for (TestContainer* c : containers)
            if (c->id == id)
                return c;
        return nullptr;
    }

    /// Adds panels titled by the letters of `titles` to a container.
    void Fill(TestContainer* container, const std::string& titles, common::PanelType type = common::PanelTypeHistory)
    {
        for (char c : titles) {
            panels.push_back(std::make_unique<TestPanel>(type, QString(QChar(c))));
            container->Add(-1, panels.back().get());
        }
    }

    void Show(int width = 900)
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // Real drags talk to whatever window lies under the pointer, and the other GUI test
        // programs share the X server: keep to a corner where their windows seldom are.
        window->setGeometry(QRect(screen.bottomLeft() + QPoint(20, -300), QSize(width, 120)));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->raise();
    }

    Tab* TabTitled(TestContainer* container, const QString& title)
    {
        for (const qvtl::QvID& id : container->bar->Layout()->TabIds()) {
            Tab* tab = container->bar->TabOf(id);
            if (tab->Title() == title)
                return tab;
        }
        return nullptr;
    }

    /// Starts a real drag of `tab` through the window system, runs `during` inside it and then
    /// cancels the drag with Escape. False when no drag started.
    bool DuringDragOf(Tab* tab, const std::function<void()>& during)
    {
        bool ran = false;
        // The press must land on the tab: bring it into view first.
        if (auto* viewport = qobject_cast<TabViewport*>(tab->parentWidget()))
            viewport->Bar()->ScrollArea()->ensureWidgetVisible(tab, 1, 1);
        if (!QTest::qWaitFor([&] {
                return tab->width() > 40 && tab->visibleRegion().boundingRect().contains(QPoint(8, tab->height() / 2))
                    && tab->visibleRegion().boundingRect().contains(QPoint(38, tab->height() / 2));
            }))
            return false;
        // A window of another test program that vanishes while the drag passes over it makes
        // the X server answer with BadWindow; that is not this program's fault.
        zdtest::ExpectQtMessage otherWindows(QStringLiteral("XCB error: 3 (BadWindow)"));
        QMetaObject::Connection started =
            QObject::connect(tab, &Tab::SignalEnableScreenDropOverlay, window.get(), [&](bool on) {
                if (!on)
                    return;
                QTimer::singleShot(0, window.get(), [&] {
                    during();
                    ran = true;
                    QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
                });
            });
        // Never hang the run when the window system does not run the drag.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, window.get(),
                         [this] { QTest::keyClick(window->windowHandle(), Qt::Key_Escape); });
        guard.start(5000);
        const QPoint start(8, tab->height() / 2);
        QTest::mousePress(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, tab->mapTo(window.get(), start));
        QTest::mouseMove(window->windowHandle(), tab->mapTo(window.get(), start + QPoint(30, 0)));
        QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                            tab->mapTo(window.get(), start + QPoint(30, 0)));
        QObject::disconnect(started);
        return ran;
    }

    /// Sends enter, move and (when `drop`) drop at `pos` in `target` with the tab data of `dragged`.
    static bool SendDrag(QWidget* target, const QPoint& pos, QMimeData* data, bool drop)
    {
        QDragEnterEvent enter(pos, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDragMoveEvent move(pos, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        if (!drop)
            return move.isAccepted();
        QDropEvent dropEvent(pos, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropEvent);
        return dropEvent.isAccepted();
    }

    std::shared_ptr<common::KespDocument> document;
    std::shared_ptr<WindowSystemModel> model;
    std::unique_ptr<QWidget> window;
    std::vector<TestContainer*> containers;
    std::vector<std::unique_ptr<TestPanel>> panels;
    std::vector<std::string> requests;
};

} // namespace docktest
