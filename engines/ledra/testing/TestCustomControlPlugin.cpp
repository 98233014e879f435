/*
 * Acts as a plug-in with a custom control and logs the callbacks it receives, so that tests can
 * check their order and arguments. Record adds an entry for each call, and the callback then fills
 * in the fields that apply to it. Pen also stores a cross position, which the next Draw paints
 * over a plain fill. TriggerProperty edits a list of preset names kept as one text in the
 * plug-in's own properties.
 */
#include "engines/ledra/testing/TestCustomControlPlugin.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QString>
#include <QStringList>

#include <cmath>

namespace kesp::ledra::testkit {

TestCustomControlPlugin::TestCustomControlPlugin()
    : m_properties(PropertyManager::Create())
{
    m_properties->CreateProperty(PresetsKey, PropertyValue(std::wstring(L"Default|Warm|Cold")), 0);
}

// Returns copies in the order of the calls, so the result does not change when more calls are
// logged.
std::vector<TestCustomControlPlugin::Call> TestCustomControlPlugin::CallsOf(Call::Kind kind) const
{
    std::vector<Call> calls;
    for (const Call& call : m_calls)
        if (call.kind == kind)
            calls.push_back(call);
    return calls;
}

// The caller should finish with the returned reference before the next Record, as adding an entry
// may move the others. The instance is kept as a plain pointer, which serves to compare identity
// but does not keep it alive.
TestCustomControlPlugin::Call& TestCustomControlPlugin::Record(Call::Kind kind,
                                                               const std::shared_ptr<EffectInstance>& instance,
                                                               const std::string& key, const void* handle, int time)
{
    Call call;
    call.kind = kind;
    call.instance = instance.get();
    call.key = key;
    call.handle = handle;
    call.time = time;
    m_calls.push_back(call);
    return m_calls.back();
}

// Every trigger is logged, but only the save and delete keys change the preset list.
void TestCustomControlPlugin::TriggerProperty(const std::shared_ptr<EffectInstance>& instance, const char* name,
                                              const PropertyValue*, bool)
{
    Call& call = Record(Call::Trigger, instance, std::string(), nullptr, 0);
    call.text = name ? name : "";
    const QString list = QString::fromStdWString(boost::get<std::wstring>(m_properties->StaticValue(PresetsKey)));
    // Skipping empty parts turns an empty text into no names instead of one empty name, so a save
    // after the last delete leaves no leading bar.
    QStringList names = list.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    if (call.text == SaveKey)
        names.append(QStringLiteral("Preset %1").arg(++m_saved));
    else if (call.text == DeleteKey && !names.isEmpty())
        names.removeLast();
    else
        return;
    m_properties->SetStaticValue(PresetsKey, PropertyValue(names.join(QLatin1Char('|')).toStdWString()));
}

std::shared_ptr<AbstractCustomControl> TestCustomControlPlugin::CustomControl(const void*)
{
    if (!m_hasControl)
        return nullptr;
    // This pointer shares ownership with the plug-in, so whoever holds the control keeps the
    // plug-in alive. shared_from_this needs the plug-in to be owned by a shared_ptr already.
    return std::shared_ptr<AbstractCustomControl>(shared_from_this(), static_cast<AbstractCustomControl*>(this));
}

void TestCustomControlPlugin::Create(const std::shared_ptr<EffectInstance>& instance, const std::string& key,
                                     const void* handle)
{
    Record(Call::Create, instance, key, handle, 0).contextCurrent = QOpenGLContext::currentContext() != nullptr;
}

void TestCustomControlPlugin::Destroy(const std::shared_ptr<EffectInstance>& instance, const std::string& key,
                                      const void* handle)
{
    Record(Call::Destroy, instance, key, handle, 0).contextCurrent = QOpenGLContext::currentContext() != nullptr;
}

void TestCustomControlPlugin::DrawControl(int viewportWidth, int viewportHeight, double crossX, double crossY)
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context)
        return;
    QOpenGLFunctions* gl = context->functions();
    gl->glViewport(0, 0, viewportWidth, viewportHeight);
    gl->glClearColor(FillColor[0], FillColor[1], FillColor[2], 1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    // A negative x means there is no cross to draw, so the plain fill stays.
    if (crossX < 0.0)
        return;
    // The cross is two one-pixel clears: no shader, no vertex state to leave behind.
    const int x = static_cast<int>(std::floor(crossX));
    const int y = static_cast<int>(std::floor(crossY));
    // glClear ignores the viewport but obeys the scissor box, so a box one pixel wide turns a
    // clear into a line.
    gl->glEnable(GL_SCISSOR_TEST);
    gl->glClearColor(CrossColor[0], CrossColor[1], CrossColor[2], 1.0f);
    gl->glScissor(x, 0, 1, viewportHeight);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    gl->glScissor(0, y, viewportWidth, 1);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    // If this stayed on, the next fill would be cut down to the one-pixel row.
    gl->glDisable(GL_SCISSOR_TEST);
}

void TestCustomControlPlugin::Draw(const std::shared_ptr<EffectInstance>& instance, const std::string& key,
                                   const void* handle, int time, const qvtl::matl::QvMatrix<4, 4, float>& projection,
                                   int viewportWidth, int viewportHeight, double pixelScaleX, double, double,
                                   double backgroundRed, double backgroundGreen, double backgroundBlue,
                                   bool cachedFrame)
{
    Call& call = Record(Call::Draw, instance, key, handle, time);
    call.width = viewportWidth;
    call.height = viewportHeight;
    call.pixelScale = pixelScaleX;
    call.background[0] = backgroundRed;
    call.background[1] = backgroundGreen;
    call.background[2] = backgroundBlue;
    call.cachedFrame = cachedFrame;
    call.projection = projection;
    call.contextCurrent = QOpenGLContext::currentContext() != nullptr;
    // The entry is complete before this call, so a Draw without a current context is still logged
    // although nothing is painted.
    DrawControl(viewportWidth, viewportHeight, m_crossX, m_crossY);
}

void TestCustomControlPlugin::Pen(const std::shared_ptr<EffectInstance>& instance, const std::string& key,
                                  const void* handle, int time, int action, int width, int height, double pixelScaleX,
                                  double, double, double x, double y, double pressure, double, double, int, int, int,
                                  int& cursorShape)
{
    Call& call = Record(Call::Pen, instance, key, handle, time);
    call.action = action;
    call.width = width;
    call.height = height;
    call.pixelScale = pixelScaleX;
    call.x = x;
    call.y = y;
    call.pressure = pressure;
    // Device pixels from the bottom left: the pixel row under y, counted from the bottom.
    m_crossX = std::floor(x * pixelScaleX);
    // With height 80, y 10 and a scale of 2 there are 160 rows and the pen is on row 20 from the
    // top, which is 160 - 1 - 20 = 139 from the bottom. Without the 1, y 0 would give row 160,
    // just outside the view.
    m_crossY = std::floor(height * pixelScaleX) - 1.0 - std::floor(y * pixelScaleX);
    // A negative shape leaves the caller's cursor as it was.
    if (m_cursorShape >= 0)
        cursorShape = m_cursorShape;
}

void TestCustomControlPlugin::Key(const std::shared_ptr<EffectInstance>& instance, const std::string& key,
                                  const void* handle, int time, int action, int keySymbol, const std::string& text)
{
    Call& call = Record(Call::Key, instance, key, handle, time);
    call.action = action;
    call.keySymbol = keySymbol;
    call.text = text;
}

void TestCustomControlPlugin::GainFocus(const std::shared_ptr<EffectInstance>& instance, const std::string& key,
                                        const void* handle, int time)
{
    // Focus calls carry no further details, so the returned entry needs no filling in.
    Record(Call::GainFocus, instance, key, handle, time);
}

void TestCustomControlPlugin::LoseFocus(const std::shared_ptr<EffectInstance>& instance, const std::string& key,
                                        const void* handle, int time)
{
    Record(Call::LoseFocus, instance, key, handle, time);
}

} // namespace kesp::ledra::testkit
