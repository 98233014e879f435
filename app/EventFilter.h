#pragma once

#include <QObject>

#include <memory>

namespace kesp::ui::common {
class KespDocument;
} // namespace kesp::ui::common

namespace kesp::ui {

/// The application event filter that ties widgets to the document's services. It never
/// consumes an event:
/// - a mouse press inside a panel (menus excepted) asks once for the panel's activation;
/// - while a file dialog is shown the document's file-dialog flag is set;
/// - dragging files over the effects screen brings the media panel forward.
class EventFilter : public QObject {
    Q_OBJECT

public:
    /// Keeps a weak reference to the document.
    explicit EventFilter(const std::shared_ptr<common::KespDocument>& document);
    ~EventFilter() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::weak_ptr<common::KespDocument> m_document;
};

} // namespace kesp::ui
