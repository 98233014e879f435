#pragma once

// Doubles shared by the render-thread tests: a plug-in manager that records what the render
// thread tells it, and a render thread started by both readiness steps.

#include "support/GLTestContext.h"

#include "engines/ledra/testing/TestPluginManager.h"
#include "render/GlarnThread.h"

#include <QImage>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zdtest {

/// Records the project setter, the renderer setter and the blocking-render notifications.
class RecordingPluginManager : public kesp::ledra::testkit::TestPluginManager {
public:
    using kesp::ledra::testkit::TestPluginManager::SetProject;
    void SetProject(const std::shared_ptr<kesp::ledra::Project>& project, bool flag) override
    {
        Record(std::string(project ? "project" : "none") + (flag ? " true" : " false"));
    }
    void BeginBlockingRender() override { Record("begin"); }
    void EndBlockingRender() noexcept override { Record("end"); }
    void SetRenderer(const std::weak_ptr<kesp::ledra::AbstractPluginRenderer>& renderer) override
    {
        this->renderer = renderer;
    }
    void Record(std::string call)
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back(std::move(call));
    }
    std::mutex mutex;
    std::vector<std::string> calls;
    std::weak_ptr<kesp::ledra::AbstractPluginRenderer> renderer;
};

/// A render thread of its own context, started by both readiness steps.
struct StartedThread {
    explicit StartedThread(const std::shared_ptr<kesp::ledra::AbstractPluginManager>& manager = nullptr)
    {
        thread->SetOfflineMediaImage(QImage());
        thread->SetPluginManager(manager);
    }
    std::shared_ptr<kesp::ui::viewer::GlarnThread> thread =
        std::make_shared<kesp::ui::viewer::GlarnThread>(SharedGLContext(), nullptr, false);
};

} // namespace zdtest
