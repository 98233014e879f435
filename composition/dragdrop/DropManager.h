#pragma once

#include "common/DataType.h"
#include "media/AssetInsertUtilities.h"
#include "qvtl/QvID.h"
#include "widgets/KeptScreenOffset.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QStringList>

#include <boost/any.hpp>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QDropEvent;
class QMimeData;
class QWidget;

namespace kesp::ui::common {

class CommonModel;

/// Turns the drag and drop events of the widget it watches (as an event filter on a view's
/// viewport) into calls of a validator, which says whether a drag may be dropped and where it
/// would land, and of a delegate, which performs the drop. It reads the editor's own payloads
/// into objects (assets, instances, new layers) or identifier tables, so that delegates get
/// objects, not bytes, and it changes no project data itself. Its signals pass its own record by
/// reference: connect them directly only.
class DropManager : public QObject {
    Q_OBJECT

public:
    using MediaDropItem = common::MediaDropItem;

    /// The state of the current drag.
    struct DropData {
        /// The validator's accepted formats the drag carries, in the validator's order.
        QStringList formats;
        QPoint globalPos;
        /// Where the view draws its drop mark (global); (0, 0) draws none.
        QPoint indicatorPos;
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
        int dropFrame = 0;
        qint64 dropIndex = 0;
        int dropLength = 0;
        /// False: the drop appends rather than inserting at `dropIndex`.
        bool hasDropIndex = true;
        /// 100; editing-sequence validators set 101 (video tracks) or 102 (audio tracks).
        int dropMode = 100;
        QList<std::shared_ptr<MediaDropItem>> mediaItems;
        bool allModels3D = false;
        bool allModelAnimations3D = false;
        qvtl::QvID transitionID = qvtl::QvID::Null();
        std::array<qvtl::QvID, 3> targetIDs{qvtl::QvID::Null(), qvtl::QvID::Null(), qvtl::QvID::Null()};
        int grabOffset = 0;
        QList<qvtl::QvID> sequenceObjectIDs;
        /// The event being handled; meaningful only while it is handled.
        QDropEvent* event = nullptr;
        /// The drag's data, as long as `event`.
        const QMimeData* mimeData = nullptr;
        /// The widget `event` was delivered to (its point is in that widget's coordinates), as
        /// long as `event`.
        QWidget* widget = nullptr;
        /// What a validator passes to its delegate.
        boost::any extra;
        /// The editing-sequence validators' summary of the dragged clips, filled on the first
        /// validation of a clip drag.
        boost::any sequenceWork;
    };
    using ObjectTable = QHash<DataType, QList<boost::any>>;
    using IdTable = QHash<DataType, QList<qvtl::QvID>>;

    class Validator {
    public:
        virtual ~Validator() = default;
        /// The formats the view takes, in order of preference.
        virtual QStringList AcceptedFormats() const = 0;
        virtual Qt::DropActions SupportedActions() const { return Qt::CopyAction | Qt::MoveAction; }
        virtual bool CanDrop(DropData& data) = 0;
        /// Asked after CanDrop accepted, in this order; they may write the mark and clear
        /// `hasDropIndex`.
        virtual qint64 DropIndex(DropData& data) = 0;
        virtual int DropFrame(DropData&) { return 0; }
        virtual int DropLength(DropData&) { return 0; }
    };
    class Delegate {
    public:
        virtual ~Delegate() = default;
        /// Objects from outside the view (assets, instances, new layers, effects, transitions).
        virtual void DropExternal(const ObjectTable&, DropData&) { }
        /// Objects of the view's own timeline, by identifier, moved or copied.
        virtual void DropMove(const IdTable&, DropData&) { }
        virtual void DropCopy(const IdTable&, DropData&) { }
    };

    /// Neither the validator nor the delegate is owned; both must outlive the manager. A null
    /// owner takes drags whatever text they carry; otherwise a drag's text must be that id.
    DropManager(const qvtl::QvID& ownerID, Validator* validator, Delegate* delegate, QObject* parent);
    ~DropManager() override;

    /// Without a model no object is made and media drags are refused.
    void SetModel(const std::weak_ptr<CommonModel>& model) { m_model = model; }
    std::shared_ptr<CommonModel> Model() const { return m_model.lock(); }
    const qvtl::QvID& OwnerID() const { return m_ownerID; }
    const DropData& Data() const { return m_data; }
    bool DragAccepted() const { return m_dragAccepted; }

    /// Re-asks the validator at the present cursor position (after the view scrolled during an
    /// accepted drag); nothing while no drag is accepted or when the validator now refuses.
    void RefreshDragState();

    /// "application/kesp-" + kind + "-" + the application's version.
    static QString Format(const QString& kind);
    /// The assets a media-bin drag names ("Asset" elements at any depth, attribute "ID"), in
    /// order; nothing for text that is no XML.
    static std::vector<qvtl::QvID> MediaTreeAssetIDs(const QMimeData* data);
    /// The same for the payload of one format (a trimmer clip names its one asset so).
    static std::vector<qvtl::QvID> AssetIDs(const QMimeData* data, const QString& format);

    /// Shows a text to the user once (a failed drop, a preset that cannot be read) in a warning
    /// box, or through the function set (an empty one restores the box).
    using MessageFunction = std::function<void(QWidget* parent, const QString& text)>;
    static void SetMessageFunction(MessageFunction function);
    static void ShowMessage(QWidget* parent, const QString& text);

signals:
    void SignalDragAccepted();
    void SignalDragEnter(const kesp::ui::common::DropManager::DropData& data);
    void SignalDragMoved(const kesp::ui::common::DropManager::DropData& data);
    /// After a move or a refresh that put the drop mark (`indicatorPos`) elsewhere than the last
    /// one told of since the drag's enter (which tells of it itself), or after a refusal; a view
    /// that only draws the mark needs no other move.
    void SignalDropMarkMoved(const kesp::ui::common::DropManager::DropData& data);
    void SignalDragRejected();
    void SignalDrop();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Reject(QDropEvent* event);
    /// Emits SignalDragMoved, and SignalDropMarkMoved when the mark moved.
    void TellMoved();
    /// Index, frame and length from the validator, the mark cleared first.
    void RefreshTarget();
    /// Reads the kind-specific fields at drag enter; false refuses the drag.
    bool ReadDrag(QWidget* watched, const QMimeData* mime);
    /// Builds the objects and calls the delegate.
    void Drop(QWidget* watched, QDropEvent* event);
    void AddEffects(QWidget* watched, const QMimeData* mime, const QString& format, ObjectTable& objects,
                    QStringList& readPaths) const;
    /// Runs a delegate call; an exception is shown once and ends the drop there.
    void Guarded(QWidget* watched, const std::function<void()>& call);

    qvtl::QvID m_ownerID;
    Validator* m_validator;
    Delegate* m_delegate;
    std::weak_ptr<CommonModel> m_model;
    bool m_dragAccepted = false;
    DropData m_data;
    /// The watched widget's offset to the screen, kept from a drag's enter for its moves.
    KeptScreenOffset m_screenOffset;
    /// The mark the last enter or SignalDropMarkMoved told of; unknown after a refusal.
    QPoint m_toldMark;
    bool m_markTold = false;
};

} // namespace kesp::ui::common
