/*
 * Keeps the window system's state in plain members and tells observers about changes by sending
 * field-change messages through Notify. Of the setters, SetCurrentScreen alone announces its
 * change; the timeline, composite-shot and layout setters just store. ScreenXml works out the
 * starting layout from the stored text, the user's preference and a built-in resource, in that
 * order. In the other direction, OnBroadcastMessage filters incoming messages and hands copies of
 * the accepted ones to this model's own observers.
 */
#include "shell/WindowSystemModel.h"

#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "common/KespSignals.h"
#include "common/RemoveMsg.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "resources/Resources.h"

#include <QFile>
#include <QVariant>

namespace kesp::ui {

namespace {

// An object kind this model does not send itself; OnBroadcastMessage compares against it to let
// such field changes through.
constexpr int kWindowPanelTitleKind = 2202;

} // namespace

std::shared_ptr<WindowSystemModel> WindowSystemModel::Create(const std::shared_ptr<common::KespDocument>& document,
                                                             common::KespProductEdition productEdition)
{
    // The constructor is private, so std::make_shared could not reach it.
    return std::shared_ptr<WindowSystemModel>(new WindowSystemModel(document, productEdition));
}

WindowSystemModel::WindowSystemModel(const std::shared_ptr<common::KespDocument>& document,
                                     common::KespProductEdition productEdition)
    : CommonModel(ModelWindowSystem, document)
    , m_productEdition(productEdition)
{
}

WindowSystemModel::~WindowSystemModel() = default;

qvtl::QvID WindowSystemModel::ID() const { return m_id; }

common::KespProductEdition WindowSystemModel::ProductEdition() const { return m_productEdition; }

int WindowSystemModel::CurrentScreen() const { return m_currentScreen; }

void WindowSystemModel::SetCurrentScreen(int screenType)
{
    // Stored before anything is sent, so an observer that calls CurrentScreen while handling the
    // message reads the new screen.
    m_currentScreen = screenType;
    common::FieldChangeMsg message;
    message.type = KindWindowSystem;
    message.id = m_id;
    message.field = FieldCurrentScreen;
    Notify(message);
    // Without a document or a signal hub the observers are still told; just the ScreenChanged
    // signal is left out.
    if (const auto document = Document()) {
        if (const auto& hub = document->Signals())
            emit hub->ScreenChanged(screenType);
    }
}

std::weak_ptr<void> WindowSystemModel::CurrentTimeline() const { return m_currentTimeline; }

void WindowSystemModel::SetCurrentTimeline(const std::weak_ptr<void>& timeline)
{
    m_currentTimeline = timeline;
    // Drops the id of the earlier timeline. After this overload CurrentTimelineID gives null even
    // while the object lives, as no id was supplied for it.
    m_currentTimelineId = qvtl::QvID::Null();
}

void WindowSystemModel::SetCurrentTimeline(const std::weak_ptr<void>& timeline, const qvtl::QvID& id)
{
    m_currentTimeline = timeline;
    m_currentTimelineId = id;
}

qvtl::QvID WindowSystemModel::CurrentTimelineID() const
{
    // The model holds the timeline weakly and does not keep it alive. The stored id outlasts the
    // object, so it is checked here instead of being cleared when the object goes.
    return m_currentTimeline.expired() ? qvtl::QvID::Null() : m_currentTimelineId;
}

QString WindowSystemModel::OpenCompositeShots() const { return m_openCompositeShots; }

void WindowSystemModel::SetOpenCompositeShots(const QString& text) { m_openCompositeShots = text; }

QString WindowSystemModel::ScreenLayout() const { return m_screenLayout; }

void WindowSystemModel::SetScreenLayout(const QString& text) { m_screenLayout = text; }

QString WindowSystemModel::ScreenXml() const
{
    // An empty text counts as "not set" at each stage: an empty project layout falls through to
    // the saved preference, and an empty preference to the edition's default.
    if (!m_screenLayout.isEmpty())
        return m_screenLayout;
    const QVariant saved =
        common::KespUserPref::Value(QStringLiteral("MainWindow"), QStringLiteral("EditDazezovLayout"), QString());
    if (saved.canConvert<QString>()) {
        const QString text = saved.toString();
        if (!text.isEmpty())
            return text;
    }
    return DefaultScreenXml();
}

QString WindowSystemModel::DefaultScreenXml() const { return DefaultScreenXml(m_productEdition); }

QString WindowSystemModel::DefaultScreenXml(common::KespProductEdition productEdition)
{
    QString folder;
    if (productEdition == common::kZavoraEdition)
        folder = QStringLiteral("ZavoraDazezov");
    else if (productEdition == common::kCorvelEdition)
        folder = QStringLiteral("Corvel");
    else
        return QString();
    // The ":/" path below is looked up in Qt's resource system, so this call comes before the
    // open. For kCorvelEdition the path becomes ":/XML/Corvel/DefaultScreenLayout.xml".
    InitResources();
    QFile file(QStringLiteral(":/XML/") + folder + QStringLiteral("/DefaultScreenLayout.xml"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // Parsing and writing out again means the caller gets the serialiser's text, not the file's
    // bytes, and an empty string when the XML cannot be read.
    ledra::XmlDocument document;
    if (!document.Read(file.readAll()))
        return QString();
    return document.ToXmlString();
}

// Neither argument is checked, so the caller must pair them as the header's table says: a panel's
// id with FieldActivePanel, but this model's ID() with FieldShowDropStrips.
void WindowSystemModel::PostPanelChange(const qvtl::QvID& objectId, int field)
{
    common::FieldChangeMsg message;
    message.type = KindWindowPanel;
    message.id = objectId;
    message.field = field;
    Notify(message);
}

void WindowSystemModel::OnBroadcastMessage(const common::Message& message)
{
    // The copies keep the sender as their origin, so they are not broadcast a second time.
    switch (message.Type()) {
    // Type() tells which message class arrived, and the unchecked static_cast relies on it. It is
    // separate from copy.type, the kind of object that changed: a field change with copy.type 2201
    // enters this case but is not passed on.
    case 4: {
        common::FieldChangeMsg copy = static_cast<const common::FieldChangeMsg&>(message);
        if (copy.type == common::TypeMediaAsset || copy.type == kWindowPanelTitleKind)
            Notify(copy);
        break;
    }
    case 1: {
        common::InsertMsg copy = static_cast<const common::InsertMsg&>(message);
        Notify(copy);
        break;
    }
    case 2: {
        common::RemoveMsg copy = static_cast<const common::RemoveMsg&>(message);
        Notify(copy);
        break;
    }
    default: break;
    }
}

} // namespace kesp::ui
