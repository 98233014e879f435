#pragma once

#include "qvtl/QvID.h"

#include <QObject>
#include <QPoint>

#include <boost/any.hpp>

#include <map>
#include <memory>
#include <vector>

class QKeyEvent;
class QPainter;
class QRect;

namespace kesp::ui::common {
class FieldChangeMsg;
class PropertyChangeMsg;
} // namespace kesp::ui::common

namespace qvtl::gl {
class QvFrameBuffer;
class QvTexture;
class QvVertexArrayObject;
class QvVertexBufferObject;
} // namespace qvtl::gl

namespace kesp::ui::viewer {

class Control;
class PropertyModifier;
class TimelineObject;
class TimelineProxy;
class VBOCache;
struct MouseState;

/// The GL resources of the view's control paint pass, held weakly by the manager while it draws.
struct ControlDrawResources {
    std::weak_ptr<qvtl::gl::QvFrameBuffer> multisampleFrameBuffer;
    std::weak_ptr<qvtl::gl::QvFrameBuffer> controlFrameBuffer;
    /// A second spare frame buffer (the 3D model highlight resolves through both).
    std::weak_ptr<qvtl::gl::QvFrameBuffer> spareFrameBuffer;
    std::weak_ptr<qvtl::gl::QvVertexArrayObject> vertexArray;
    std::weak_ptr<VBOCache> vertexCache;
    std::weak_ptr<qvtl::gl::QvTexture> canvasTexture;
};

/// The on-canvas controls of one viewer and the routing of its mouse and key input to them.
/// Owned by a tool mode; controls know it weakly. Hit tests ask controls in precedence order
/// (smaller priority first) and drawing runs in the reverse order, so the control that wins
/// hit tests is drawn on top. While the document's playback engine plays, input is ignored.
/// GUI thread only.
class ControlManager : public QObject, public std::enable_shared_from_this<ControlManager> {
    Q_OBJECT

public:
    /// Makes the document's render context current and uploads the crosshair images (their
    /// "@2x" files above device pixel ratio 1).
    explicit ControlManager(const std::shared_ptr<TimelineProxy>& proxy);
    /// Frees the GL resources in the context the manager was made in; when that context cannot
    /// be made current, the GL clean-up is skipped with a warning. Raises nothing.
    ~ControlManager() override;

    std::shared_ptr<TimelineProxy> Proxy() const;
    /// The tool mode that owns the manager (set by the tool); null for a manager of its own.
    QObject* OwningToolMode() const;
    void SetOwningToolMode(QObject* tool);

    // Registry.
    void Register(const std::shared_ptr<Control>& control);
    void RegisterWeak(const std::shared_ptr<Control>& control);
    void UnregisterWeak(const std::shared_ptr<Control>& control);
    void RemoveControlsForObject(const qvtl::QvID& id);
    /// Whether a registered control (top-level or child) shows the object.
    bool HasControlFor(const qvtl::QvID& id) const;

    // Order and queries. Filters combine: 1 active, 2 selected, 4 selectable by click.
    enum Filter { FilterActive = 1, FilterSelected = 2, FilterSelectableByClick = 4 };
    /// Order 1: drawing order; any other value: hit-test order.
    std::vector<std::shared_ptr<Control>> SortedControls(int order);
    std::shared_ptr<Control> ControlAt(int x, int y, int filters);
    /// Control type 1000 means any type.
    std::vector<std::shared_ptr<Control>> ControlsOfType(int controlType, int filters);
    std::vector<std::shared_ptr<Control>> MaskPointControlsFor(const qvtl::QvID& id);
    /// One modifier of that property per selected object, in hit-test order: dimensions 1 only
    /// controls of 2D objects, 2 only 3D ones, anything else all.
    std::vector<std::shared_ptr<PropertyModifier>> PropertyModifiers(const char* propertyName, int dimensions);
    /// Uploads through the view's vertex cache and returns its buffer (empty without a cache).
    std::shared_ptr<qvtl::gl::QvVertexBufferObject> UploadVertices(int byteCount, const void* data);

    void SetDrawResources(const ControlDrawResources& resources);
    const ControlDrawResources& DrawResources() const;
    /// Key 0 the crosshairs, key 1 their hover variant.
    std::shared_ptr<qvtl::gl::QvTexture> Texture(int key) const;
    void SetControlTypes(const std::map<int, int>& types);
    const std::map<int, int>& ControlTypes() const;

    // Input routing.
    bool MousePress(const MouseState& state, const qvtl::QvID& pickedObject);
    bool MouseMove(const MouseState& state);
    bool MouseRelease(const MouseState& state);
    bool MouseDoubleClick(const MouseState& state);
    bool MouseTripleClick(const MouseState& state);
    bool KeyPress(QKeyEvent* event);
    bool KeyRelease(QKeyEvent* event);

    /// Re-reads every control's selection; nothing while busy or pressed.
    void Refresh();

    // Building controls from the model.
    /// The object of a payload by kind (layers, 3D model items, clips, particle shapes); empty
    /// for other kinds; a payload of the wrong type raises boost::bad_any_cast.
    static std::shared_ptr<TimelineObject> MakeTimelineObject(const boost::any& object, int kind);
    /// Builds and registers the top-level control of one object; empty for kinds that are not
    /// built, duplicates, kinds without a control type, offline media and objects without an
    /// animation.
    std::shared_ptr<Control> CreateControlForObject(int kind, const boost::any& object, const qvtl::QvID& id);
    /// Drops every control and builds those of all objects of the viewer's timeline.
    void RebuildAll();
    /// Media going offline drop their instances' controls, coming back recreate them (field
    /// 2501); the message then goes to the controls that may be updated now.
    void OnFieldChange(const common::FieldChangeMsg& message);
    void OnPropertyChange(const common::PropertyChangeMsg& message);
    /// Calls paintOverlay of every active control in drawing order, after starting a new row.
    void PaintOverlay(QPainter& painter);
    /// Starts a new row of overlay items along the bottom of the view.
    void ResetOverlayLayout();
    /// Places one overlay item (left, top, right, bottom) after the previous ones, paints the
    /// strip behind it and answers the item's top-left corner (also written to anchor).
    QPoint OverlayWidgetRect(QPoint& anchor, QPainter& painter, const QRect& itemRect);

    bool IsBusy() const;
    bool IsPressed() const;
    void SetPressed(bool pressed);

private:
    /// Offers a key press or release to each active control: its children first, then itself
    /// when it wants keys.
    bool RouteKey(QKeyEvent* event, bool press);

    void ShowHoverTip();
    bool IsPlaybackRunning() const;
    void MarkViewDirty() const;
    void HideSiblings();

    bool PassesUpdateFilter(const Control& control) const;
    /// Drops one registered control from the count of its object's controls.
    void ForgetObjectOf(const Control& control);

    struct Private;
    std::unique_ptr<Private> d;
    // The overlay row: the next item's anchor and the strip (x1, y1, x2, y2, inclusive).
    QPoint m_overlayAnchor;
    int m_overlayStrip[4] = {0, 0, 0, 0};
};

} // namespace kesp::ui::viewer
