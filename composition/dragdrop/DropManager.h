#pragma once

#include "qvtl/QvID.h"

#include <QMetaType>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <memory>

class QMimeData;

namespace kesp::ui::common {

class CommonModel;

/// Turns the drag and drop events of the widget it watches (as an event filter) into calls of a
/// validator, which says whether a drag may be dropped, and of a delegate, which performs the
/// drop, and reports the drag's course with its signals:
///   enter  -> SignalDragEnter, then SignalDragAccepted or SignalDragRejected
///   move   -> SignalDragMoved while the validator accepts, else SignalDragRejected
///   leave  -> SignalDragRejected
///   drop   -> SignalDrop after the delegate dropped, else SignalDragRejected
class DropManager : public QObject {
    Q_OBJECT

public:
    /// What a drag carries: its position (global) and data (valid during the event only).
    struct DropData {
        QPoint globalPos;
        const QMimeData* mimeData = nullptr;
        Qt::DropAction action = Qt::IgnoreAction;
    };
    class Validator {
    public:
        virtual ~Validator() = default;
        virtual bool CanDrop(const DropData& data) = 0;
    };
    class Delegate {
    public:
        virtual ~Delegate() = default;
        /// Whether the drop was performed.
        virtual bool Drop(const DropData& data) = 0;
    };

    /// Neither the validator nor the delegate is owned; both must outlive the manager.
    DropManager(const qvtl::QvID& timelineID, Validator* validator, Delegate* delegate, QObject* parent);
    ~DropManager() override;

    const qvtl::QvID& TimelineID() const { return m_timelineID; }
    void SetModel(const std::weak_ptr<CommonModel>& model) { m_model = model; }
    std::shared_ptr<CommonModel> Model() const { return m_model.lock(); }

signals:
    void SignalDragAccepted();
    void SignalDragEnter(kesp::ui::common::DropManager::DropData data);
    void SignalDragMoved(kesp::ui::common::DropManager::DropData data);
    void SignalDragRejected();
    void SignalDrop();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    qvtl::QvID m_timelineID;
    Validator* m_validator;
    Delegate* m_delegate;
    std::weak_ptr<CommonModel> m_model;
};

} // namespace kesp::ui::common

Q_DECLARE_METATYPE(kesp::ui::common::DropManager::DropData)
