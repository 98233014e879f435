#pragma once

#include "qvtl/QvID.h"

#include <QMetaType>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <vector>

class QDropEvent;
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
    /// What a drag carries: its position (global) and data (valid during the event only), the
    /// offered formats the validator accepts, and where the validator says it would land.
    struct DropData {
        QPoint globalPos;
        const QMimeData* mimeData = nullptr;
        Qt::DropAction action = Qt::IgnoreAction;
        QStringList formats;
        /// The drop mark, in global coordinates.
        QPoint indicatorPos;
        int dropIndex = 0;
        int dropFrame = 0;
        int dropLength = 0;
        /// Every dragged media-bin item is a 3D model animation.
        bool allModelAnimations3D = false;
    };
    class Validator {
    public:
        virtual ~Validator() = default;
        /// The formats taken; empty takes every offered one.
        virtual QStringList AcceptedFormats() const { return {}; }
        /// A drag none of whose possible actions is here is refused.
        virtual Qt::DropActions SupportedActions() const { return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction; }
        virtual bool CanDrop(DropData& data) = 0;
        /// Asked after CanDrop accepted; the answers go into the data.
        virtual int DropIndex(DropData&) { return 0; }
        virtual int DropFrame(DropData&) { return 0; }
        virtual int DropLength(DropData&) { return 0; }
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

    /// The assets a media-bin drag names ("Asset" elements at any depth, attribute "ID"), in
    /// order; nothing for text that is no XML.
    static std::vector<qvtl::QvID> MediaTreeAssetIDs(const QMimeData* data);
    /// The same for the payload of one format (a trimmer clip names its one asset so).
    static std::vector<qvtl::QvID> AssetIDs(const QMimeData* data, const QString& format);
    /// "application/kesp-" + kind + "-" + the application's version.
    static QString Format(const QString& kind);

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
    /// The data of an event, with the formats and the media facts filled in.
    DropData Fill(QObject* watched, const QDropEvent& event) const;
    /// Asks the validator and, when it accepts, stores its answers.
    bool Validate(DropData& data, const QDropEvent& event) const;

    qvtl::QvID m_timelineID;
    Validator* m_validator;
    Delegate* m_delegate;
    std::weak_ptr<CommonModel> m_model;
};

} // namespace kesp::ui::common

Q_DECLARE_METATYPE(kesp::ui::common::DropManager::DropData)
