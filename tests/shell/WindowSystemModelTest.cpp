#include "shell/WindowSystemModel.h"
#include "common/FieldChangeMsg.h"
#include "common/KespSignals.h"
#include "common/ModelObserverAdaptor.h"
#include "common/RemoveMsg.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "resources/Resources.h"
#include "shell/docking/DazezovLayoutMarshall.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using kesp::ui::WindowSystemModel;
using namespace kesp::ui::common;

namespace {

class Recorder : public ModelObserverAdaptor<WindowSystemModel> {
public:
    std::vector<FieldChangeMsg> changes;
    void OnMessage(const Message& message) override
    {
        if (const auto* change = dynamic_cast<const FieldChangeMsg*>(&message))
            changes.push_back(*change);
    }
};

TEST(WindowSystemModelTest, ScreenChangeIsAnnouncedAsItsField)
{
    auto document = std::make_shared<KespDocument>();
    const auto model = WindowSystemModel::Create(document);
    EXPECT_EQ(model->ModelKind(), CommonModel::ModelWindowSystem);
    EXPECT_EQ(model->CurrentScreen(), WindowSystemModel::ScreenHome);
    EXPECT_FALSE(model->ID().IsNull());
    Recorder recorder;
    recorder.SetModel(model);

    model->SetCurrentScreen(WindowSystemModel::ScreenDazezov);
    EXPECT_EQ(model->CurrentScreen(), WindowSystemModel::ScreenDazezov);
    ASSERT_EQ(recorder.changes.size(), 1u);
    EXPECT_EQ(recorder.changes[0].type, 2200);
    EXPECT_EQ(recorder.changes[0].id, model->ID());
    EXPECT_EQ(recorder.changes[0].field, 1301);
}

} // namespace

// ---- layouts, message hub and broadcasts

namespace {

const QString kGroup = QStringLiteral("MainWindow");
const QString kKey = QStringLiteral("EditDazezovLayout");

QString ResourceText(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

class SavedLayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_oldOrganisation = QCoreApplication::organizationName();
        QCoreApplication::setOrganizationName(QStringLiteral("SavedLayoutTest"));
        QSettings().remove(kGroup);
    }
    void TearDown() override
    {
        QSettings().remove(kGroup);
        QCoreApplication::setOrganizationName(m_oldOrganisation);
    }
    QString m_oldOrganisation;
};

} // namespace

TEST_F(SavedLayoutTest, ScreenXmlPrefersProjectThenSavedThenDefault)
{
    auto document = std::make_shared<KespDocument>();
    const QString zavoraDefault = WindowSystemModel::DefaultScreenXml(kZavoraEdition);
    ASSERT_FALSE(zavoraDefault.isEmpty());
    struct Row {
        const char* name;
        int edition;
        QString project;
        QVariant saved; // invalid: nothing saved
        QString expected;
    };
    const Row rows[] = {
        {"nothing saved", kZavoraEdition, {}, {}, zavoraDefault},
        {"empty saved value", kZavoraEdition, {}, QString(), zavoraDefault},
        {"saved value", kZavoraEdition, {}, QStringLiteral("<Screen saved/>"), QStringLiteral("<Screen saved/>")},
        {"project beats saved", kZavoraEdition, QStringLiteral("<Screen project/>"), QStringLiteral("<Screen saved/>"),
         QStringLiteral("<Screen project/>")},
        {"saved value that is not text", kZavoraEdition, {}, QVariant::fromValue(QStringList{"a", "b"}), zavoraDefault},
        {"sibling edition", kCorvelEdition, {}, {}, WindowSystemModel::DefaultScreenXml(kCorvelEdition)},
        {"unknown edition", 7000, {}, {}, QString()},
    };
    for (const Row& row : rows) {
        QSettings().remove(kGroup);
        if (row.saved.isValid()) {
            ASSERT_TRUE(KespUserPref::SetValue(kGroup, kKey, row.saved));
        }
        const auto model = WindowSystemModel::Create(document, row.edition);
        model->SetScreenLayout(row.project);
        EXPECT_EQ(model->ScreenXml(), row.expected) << row.name;
    }
    // The saved value really sits in the settings file.
    KespUserPref::SetValue(kGroup, kKey, QStringLiteral("<Screen saved/>"));
    QSettings().sync();
    EXPECT_TRUE(QFile::exists(QSettings().fileName()));
}

TEST(WindowSystemModelTest, DefaultLayoutsAreTheResourcesReadAgain)
{
    kesp::ui::InitResources();
    struct Row {
        int edition;
        const char* resource;
    };
    const Row rows[] = {{kZavoraEdition, ":/XML/ZavoraDazezov/DefaultScreenLayout.xml"},
                        {kCorvelEdition, ":/XML/Corvel/DefaultScreenLayout.xml"}};
    for (const Row& row : rows) {
        const QString text = WindowSystemModel::DefaultScreenXml(row.edition);
        // Written back, the text is stable, and it describes the same layout as the resource.
        kesp::ledra::XmlDocument again;
        ASSERT_TRUE(again.Read(text));
        EXPECT_EQ(again.ToXmlString(), text) << row.edition;
        kesp::ledra::XmlDocument original;
        ASSERT_TRUE(original.Read(ResourceText(QString::fromLatin1(row.resource))));
        EXPECT_EQ(original.ToXmlString(), text) << row.edition;
        kesp::ui::DazezovLayoutMarshall marshall(row.edition);
        marshall.ReadScreen(text);
        EXPECT_NO_THROW(marshall.Validate());
        EXPECT_EQ(marshall.Panels().size(), row.edition == kZavoraEdition ? 10u : 11u);
    }
    EXPECT_EQ(WindowSystemModel::DefaultScreenXml(0), QString());
}

TEST(WindowSystemModelTest, EveryScreenChangeIsAnnouncedEvenWhenUnchanged)
{
    auto document = std::make_shared<KespDocument>();
    const auto model = WindowSystemModel::Create(document);
    Recorder recorder;
    recorder.SetModel(model);
    QSignalSpy screens(document->Signals().get(), &KespSignals::ScreenChanged);
    model->SetCurrentScreen(2);
    model->SetCurrentScreen(2);
    EXPECT_EQ(recorder.changes.size(), 2u);
    ASSERT_EQ(screens.count(), 2);
    EXPECT_EQ(screens.at(1).at(0).toInt(), 2);
}

namespace {

/// Posts a follow-up from inside its handler, as a tab bar does; records what it saw.
class ReentrantRecorder : public ModelObserverAdaptor<WindowSystemModel> {
public:
    std::vector<int> fields;
    void OnMessage(const Message& message) override
    {
        const auto* change = dynamic_cast<const FieldChangeMsg*>(&message);
        if (!change)
            return;
        fields.push_back(change->field);
        if (change->field == 1400)
            Model()->PostPanelChange(change->id, 1401);
    }
};

} // namespace

TEST(WindowSystemModelTest, PanelChangesReachEveryObserverBeforePostReturns)
{
    auto document = std::make_shared<KespDocument>();
    const auto model = WindowSystemModel::Create(document);
    Recorder first;
    ReentrantRecorder second;
    first.SetModel(model);
    second.SetModel(model);
    const qvtl::QvID panel;
    for (const int field : {1400, 1401, 1402, 1403, 1404}) {
        const size_t before = first.changes.size();
        model->PostPanelChange(field == 1402 || field == 1403 ? model->ID() : panel, field);
        ASSERT_GT(first.changes.size(), before) << field;
        EXPECT_EQ(first.changes[before].type, 2201);
        EXPECT_EQ(first.changes[before].field, field);
        EXPECT_EQ(first.changes[before].marker, 1);
    }
    // 1400 led the second observer to post 1401 at once, which the first saw in between.
    std::vector<int> seen;
    for (const auto& change : first.changes)
        seen.push_back(change.field);
    EXPECT_EQ(seen, (std::vector<int>{1400, 1401, 1401, 1402, 1403, 1404}));
    EXPECT_EQ(second.fields, (std::vector<int>{1400, 1401, 1401, 1402, 1403, 1404}));
}

TEST(WindowSystemModelTest, PassesOnMediaAssetChangesAndStructureButNotCompositeShots)
{
    auto document = std::make_shared<KespDocument>();
    const auto model = WindowSystemModel::Create(document);
    Recorder recorder;
    recorder.SetModel(model);
    struct Observer : ModelObserverAdaptor<WindowSystemModel> {
        std::vector<int> types;
        void OnMessage(const Message& message) override { types.push_back(message.Type()); }
    } all;
    all.SetModel(model);
    CommonModel other(CommonModel::ModelMediaBin, document);

    struct Row {
        int kind;
        bool passed;
    };
    const Row rows[] = {{1401, true}, {1404, false}, {2202, true}, {1500, false}};
    for (const Row& row : rows) {
        recorder.changes.clear();
        FieldChangeMsg change;
        change.type = row.kind;
        change.field = 1502;
        other.Notify(change);
        EXPECT_EQ(recorder.changes.size(), row.passed ? 1u : 0u) << row.kind;
        if (row.passed && !recorder.changes.empty()) {
            EXPECT_EQ(recorder.changes[0].origin, &other) << "passed on, not sent again";
        }
    }
    all.types.clear();
    // A removal of any kind, even of a composite shot, is passed on.
    RemoveMsg remove(1404, qvtl::QvID(), boost::any());
    other.Notify(remove);
    EXPECT_EQ(all.types, std::vector<int>{2});
}
