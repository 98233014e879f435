#pragma once

#include <QObject>

#include <memory>

namespace kesp::ui::common {
class CommonModel;
}

namespace kesp::ui::viewer {

/// A viewer panel's view of one timeline. Always held by std::shared_ptr.
class TimelineProxy : public QObject, public std::enable_shared_from_this<TimelineProxy> {
public:
    /// A proxy of the timeline that the model presents (a composite shot, the editing sequence
    /// or the project of the media model).
    explicit TimelineProxy(const std::shared_ptr<common::CommonModel>& model);
    ~TimelineProxy() override;

    /// The timeline model the proxy shows.
    std::shared_ptr<common::CommonModel> Model() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::viewer
