#pragma once

#include "common/CommonModelCmd.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "qvtl/QvID.h"
#include "qvtl/matl/QvPoint.h"

#include <QCoreApplication>

#include <memory>
#include <string>
#include <unordered_map>

namespace kesp::ledra {
class EffectInstance;
class MotionPath;
class PathPoint;
} // namespace kesp::ledra

namespace kesp::ui::common {

class EditingEventFilter;

/// What a move of a curve point changes: its static position, or (the channel being animated)
/// the values of its position key frames at the frame and the key frames the move adds.
struct CurvePointMoveData {
    using Point = qvtl::matl::QvPoint<2, float>;
    Point newPosition{0.0f, 0.0f};
    Point oldPosition{0.0f, 0.0f};
    std::unordered_map<qvtl::QvID, Point> newKeyValues;
    std::unordered_map<qvtl::QvID, Point> oldKeyValues;
    std::unordered_map<qvtl::QvID, ledra::KeyFramePtr> addedPointKeys;
    std::unordered_map<qvtl::QvID, ledra::KeyFramePtr> addedChannelKeys;
};

/// "Edit Curve": one edit of a curves effect's tone curve. The three kinds merge so that a
/// gesture in the curve editor is one undo step: an insert and the drag after it (5), a move and
/// its later steps (4), a move ending with the point pulled off the curve (6), and an insert
/// dragged off at once (7, which does nothing). Moves merge while the gesture's mouse button is
/// held; the removal at the release merges without that test.
class CurvePointCmd : public CommonModelCmd {
    Q_DECLARE_TR_FUNCTIONS(CurvePointCmd)

public:
    enum Kind : int { Insert = 1, Remove = 2, Move = 4 };
    using PointPtr = std::shared_ptr<ledra::PathPoint>;
    using PathPtr = std::shared_ptr<ledra::MotionPath>;

    ~CurvePointCmd() override;

    /// 6 while the command processor merges, else -1.
    int id() const override;
    void OnRedo() override;
    void OnUndo() override;

    int KindBits() const { return kind; }
    const CurvePointMoveData* MoveData() const { return moveData.get(); }
    /// Sets the position a static undo gives back (the point's value at the frame before the move).
    void SetOldPosition(const CurvePointMoveData::Point& position);

protected:
    CurvePointCmd(const std::shared_ptr<CommonModel>& model, int kind, const PointPtr& point, const PathPtr& path,
                  std::size_t index, bool withFilter);

    bool IsEditOpen() const;
    /// Takes the later command's new position and added or edited key frames.
    void MergeMoveData(const CurvePointCmd& later);
    /// Takes the switch key frames this command added out of the effect at once.
    void DropChannelKeys();
    void ApplyMove();
    void RevertMove();

    std::shared_ptr<ledra::EffectInstance> Effect() const;
    std::string SwitchName() const;

    int kind;
    PointPtr point;
    PathPtr path;
    std::size_t index = 0;
    std::unique_ptr<EditingEventFilter> editingFilter;
    std::unique_ptr<CurvePointMoveData> moveData;
};

class InsertCurvePointCmd : public CurvePointCmd {
public:
    /// Inserts `point` into `path` at `index` (the editor passes the point count: appended).
    InsertCurvePointCmd(const std::shared_ptr<CommonModel>& model, const PointPtr& point, const PathPtr& path,
                        std::size_t index);
    bool mergeWith(const QUndoCommand* other) override;
};

class MoveCurvePointCmd : public CurvePointCmd {
public:
    /// Moves the point to (x, y): key frames at the frame when the channel is animated, else the
    /// static position. The caller sets the old position before pushing.
    MoveCurvePointCmd(const std::shared_ptr<CommonModel>& model, const PointPtr& point, float x, float y);
    bool mergeWith(const QUndoCommand* other) override;
};

class RemoveCurvePointCmd : public CurvePointCmd {
public:
    RemoveCurvePointCmd(const std::shared_ptr<CommonModel>& model, const PointPtr& point);
};

} // namespace kesp::ui::common
