/*
 * Stands in for an effect with its own viewer controls: each attach, detach, draw, pointer, key
 * and menu call is appended to `m_calls`, and the answers come from public fields that a test sets
 * beforehand. `Record` fills in the parts the calls share, and the caller then completes the new
 * entry through the returned reference. Drawing also does real work: it reads the centre property
 * at the given time, projects it through the viewport matrix and clears a small square in the
 * current GL context.
 */
#include "engines/ledra/testing/TestInteractPlugin.h"

#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/plugin/PluginUITreeNode.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "qvtl/matl/QvPoint.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <boost/variant/get.hpp>

#include <cmath>

namespace kesp::ledra::testkit {

namespace {

// Generated once per process, so all instances of this plug-in carry the same identifier.
const qvtl::QvID kInteractID = qvtl::QvID::Generate();

PluginUITreeNodePtr InteractRoot()
{
    // The root is created first because the point node takes it as its parent and is then appended
    // to it.
    auto root = std::make_shared<PluginUIRootContainer>(nullptr, L"", L"", 0);
    // The key `center` has to stay equal to `CenterKey`, under which the constructor creates the
    // property.
    root->AppendChildNode(std::make_shared<PluginUIPoint>(root, L"Center", L"center", 0,
                                                          qvtl::matl::QvPoint<2, float>{-10000, -10000},
                                                          qvtl::matl::QvPoint<2, float>{10000, 10000}));
    return root;
}

} // namespace

// The type is kept as a plain number and cast to `PluginType` only when `Type` is asked.
TestInteractPlugin::TestInteractPlugin(int type)
    : TestControlsPlugin(kInteractID, L"Interact", InteractRoot(),
                         [](PropertyManager& properties) {
                             properties.CreateProperty(CenterKey, qvtl::matl::QvPoint<2, float>{100.0f, 50.0f});
                         })
    , m_type(type)
{
}

std::vector<TestInteractPlugin::Call> TestInteractPlugin::CallsOf(Call::Kind kind) const
{
    // Returns copies in call order, so the result stays valid after `ClearCalls` or further
    // recording.
    std::vector<Call> calls;
    for (const Call& call : m_calls)
        if (call.kind == kind)
            calls.push_back(call);
    return calls;
}

TestInteractPlugin::Call& TestInteractPlugin::Record(Call::Kind kind, const EffectInstance& instance, int view,
                                                     int time)
{
    // The returned reference points into `m_calls` and holds only until the next entry is added,
    // since a growing vector moves its elements. Only the address of the instance is kept, so an
    // entry does not keep the instance alive.
    Call call;
    call.kind = kind;
    call.instance = &instance;
    call.view = view;
    call.time = time;
    m_calls.push_back(call);
    return m_calls.back();
}

int TestInteractPlugin::HasCustomControls(const EffectInstance& /*instance*/) const { return 1; }

void TestInteractPlugin::AttachCustomControls(EffectInstance& instance, int view, int time)
{
    Record(Call::Attach, instance, view, time);
}

void TestInteractPlugin::DetachCustomControls(EffectInstance& instance, int view, int time)
{
    Record(Call::Detach, instance, view, time);
}

void TestInteractPlugin::DrawCustomControls(EffectInstance& instance, int view, int time, const float* viewport,
                                            int effectWidth, int effectHeight, double pixelScaleX, double pixelScaleY,
                                            double devicePixelRatio, double reserved, int reserved2, int reserved3,
                                            bool reserved4)
{
    Call& call = Record(Call::Draw, instance, view, time);
    if (redrawWhileDrawing)
        instance.RequestRedrawControls();
    // The matrix is copied value by value because the caller passes a bare pointer, which must
    // lead to 16 floats.
    for (int i = 0; i < 16; ++i)
        call.viewport[static_cast<std::size_t>(i)] = viewport[i];
    call.effectWidth = effectWidth;
    call.effectHeight = effectHeight;
    call.pixelScaleX = pixelScaleX;
    call.pixelScaleY = pixelScaleY;
    call.devicePixelRatio = devicePixelRatio;
    call.reserved = reserved;
    call.reserved2 = reserved2;
    call.reserved3 = reserved3;
    call.reserved4 = reserved4;

    // The entry is complete at this point, so a draw without a GL context or properties is still
    // recorded and just paints nothing.
    QOpenGLContext* context = QOpenGLContext::currentContext();
    const auto properties = instance.Properties();
    if (!context || !properties)
        return;
    const PropertyValue value = properties->ValueAtTime(CenterKey, false, time);
    // The pointer form of `boost::get` gives null for a value of another type instead of throwing.
    const auto* center = boost::get<qvtl::matl::QvPoint<2, float>>(&value);
    if (!center)
        return;
    // The point through the viewport matrix to normalised device coordinates, then to pixels of
    // the current viewport.
    const float* m = viewport;
    // The matrix is column by column: elements 12 and 13 hold the translation, and 3, 7 and 15
    // give the divisor. The point's depth counts as 0.
    const double w = m[3] * center->x + m[7] * center->y + m[15];
    // A zero divisor puts the point at infinity, where there is no pixel to draw at.
    if (w == 0.0)
        return;
    const double nx = (m[0] * center->x + m[4] * center->y + m[12]) / w;
    const double ny = (m[1] * center->x + m[5] * center->y + m[13]) / w;
    QOpenGLFunctions* gl = context->functions();
    GLint box[4] = {0, 0, 0, 0};
    gl->glGetIntegerv(GL_VIEWPORT, box);
    // Maps -1..1 onto the viewport box. With a box of {0, 0, 200, 100} and nx = 0, px is 100, left
    // becomes 96 and the square covers columns 96 to 103.
    const double px = box[0] + (nx + 1.0) * 0.5 * box[2];
    const double py = box[1] + (ny + 1.0) * 0.5 * box[3];
    const int left = static_cast<int>(std::lround(px - QuadSide * 0.5));
    const int bottom = static_cast<int>(std::lround(py - QuadSide * 0.5));
    // A clear limited by the scissor box paints the square without shaders or buffers. The scissor
    // switch and the clear colour are read first so that they can be put back afterwards.
    const GLboolean scissor = gl->glIsEnabled(GL_SCISSOR_TEST);
    GLfloat clear[4] = {0, 0, 0, 0};
    gl->glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    gl->glEnable(GL_SCISSOR_TEST);
    gl->glScissor(left, bottom, QuadSide, QuadSide);
    gl->glClearColor(QuadColor[0], QuadColor[1], QuadColor[2], 1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    gl->glClearColor(clear[0], clear[1], clear[2], clear[3]);
    if (!scissor)
        gl->glDisable(GL_SCISSOR_TEST);
}

bool TestInteractPlugin::CustomControlsPointerEvent(EffectInstance& instance, int view, int time, int penState,
                                                    int effectWidth, int effectHeight, double pixelScaleX,
                                                    double pixelScaleY, double devicePixelRatio, int penX, int penY,
                                                    double pressure, int viewportX, int viewportY, int viewportWidth,
                                                    int viewportHeight, const float* viewport, int* cursorShape)
{
    Call& call = Record(Call::Pointer, instance, view, time);
    call.penState = penState;
    call.effectWidth = effectWidth;
    call.effectHeight = effectHeight;
    call.pixelScaleX = pixelScaleX;
    call.pixelScaleY = pixelScaleY;
    call.devicePixelRatio = devicePixelRatio;
    call.penX = penX;
    call.penY = penY;
    call.pressure = pressure;
    call.viewportX = viewportX;
    call.viewportY = viewportY;
    call.viewportWidth = viewportWidth;
    call.viewportHeight = viewportHeight;
    for (int i = 0; i < 16; ++i)
        call.viewport[static_cast<std::size_t>(i)] = viewport[i];
    // Taken before the shape is overwritten below, so the entry shows what the host passed in.
    call.cursorShape = cursorShape ? *cursorShape : -1;
    if (cursorShape && cursorShapeToSet >= 0)
        *cursorShape = cursorShapeToSet;
    return handlesPointer;
}

bool TestInteractPlugin::CustomControlsKeyEvent(EffectInstance& instance, int view, int time, int keyState,
                                                int keySymbol, const std::string& text)
{
    Call& call = Record(Call::Key, instance, view, time);
    call.keyState = keyState;
    call.keySymbol = keySymbol;
    call.text = text;
    return consumesKeys;
}

bool TestInteractPlugin::HasContextMenu(EffectInstance& instance, int time)
{
    // The menu calls carry no view, so their entries hold view 0.
    Record(Call::HasMenu, instance, 0, time);
    return hasContextMenu;
}

void TestInteractPlugin::ShowContextMenu(EffectInstance& instance, int time)
{
    Record(Call::ShowMenu, instance, 0, time);
}

} // namespace kesp::ledra::testkit
