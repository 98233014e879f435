#pragma once

#include <QObject>

#include <memory>
#include <vector>

namespace kesp::ledra {
class AbstractAsset;
class CompositionAsset;
} // namespace kesp::ledra

namespace kesp::ui::common {
class KespDocument;
} // namespace kesp::ui::common

namespace kesp::ui::prerender {

/// Owns the pre-render tasks. So far it runs none, so there is never anything to cancel.
class PreRenderManager : public QObject {
    Q_OBJECT

public:
    class Delegate {
    public:
        virtual ~Delegate() = default;
    };

    PreRenderManager(const std::shared_ptr<common::KespDocument>& document, Delegate* delegate);
    ~PreRenderManager() override;

    /// Cancels the running pre-renders; with no task running it returns at once.
    void CancelAll();
    /// Drops the pre-render of one asset: cancels its task when one is queued or running,
    /// otherwise removes its pre-rendered media. Whether something was done; nothing is ever
    /// queued or pre-rendered yet, so false.
    virtual bool RemovePreRender(const std::shared_ptr<ledra::AbstractAsset>& asset);
    /// With a current project: cancels the running pre-renders, drops the pre-render of every
    /// composite shot of the project and answers true; without one it does nothing and answers
    /// false.
    bool RemoveProjectPreRenders();
    /// `RemoveProjectPreRenders`, then removes the task folders of the pre-render folder stored
    /// in the preferences (`RemoveTaskFolders`); true when every removal succeeded.
    bool RemoveAllPreRenders();
    /// Asks for a pre-render of each composite shot. Pre-render tasks do not run yet, so the
    /// request is only noted; the answer lists the shots asked for.
    std::vector<std::shared_ptr<ledra::CompositionAsset>> CreateTasks(
        const std::vector<std::shared_ptr<ledra::CompositionAsset>>& compositions);
    /// Drops the pre-render of each composite shot (`RemovePreRender`); true when none was left
    /// behind.
    bool RemovePreRenders(const std::vector<std::shared_ptr<ledra::CompositionAsset>>& compositions);
    /// Every composite shot asked for so far, oldest first.
    const std::vector<std::shared_ptr<ledra::CompositionAsset>>& RequestedPreRenders() const { return m_requested; }
    int RunningCount() const { return 0; }

private:
    std::weak_ptr<common::KespDocument> m_document;
    Delegate* m_delegate = nullptr;
    std::vector<std::shared_ptr<ledra::CompositionAsset>> m_requested;
};

} // namespace kesp::ui::prerender
