// The two dialogs the sequence panel's context entries open before they change anything: the
// composite shot's name proposed for one clip or a linked pair, and the preset saved from the
// selected clip effects in the tree's order, with its failures shown in the preset's own words.

#include "common/CommandProcessor.h"
#include "common/DataType.h"
#include "common/KespSignals.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TreeItem.h"
#include "common/settings/KespUserPref.h"
#include "composition/actions/PresetActionSet.h"
#include "dialogs/ConvertToCompositionDialog.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "projectio/PresetUtilities.h"
#include "sequence/SequenceActions.h"
#include "sequence/SequenceModelFixture.h"
#include "sequence/SequenceTools.h"
#include "support/FileDialogAnswer.h"
#include "support/TempFolder.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <algorithm>

using kesp::ui::sequence::SequenceActions;
using kesp::ui::sequence::SequenceTools;
namespace common = kesp::ui::common;
namespace ledra = kesp::ledra;

namespace {

using EffectPtr = std::shared_ptr<ledra::EffectInstance>;

// Each test builds clips on the fixture's tracks, resets the model, selects rows, then triggers an
// action whose modal dialog is answered by a callback. The fixture points the user's PresetsPath
// option at a temporary folder for the length of a test, so saved presets land where the test can
// inspect them.
class SequenceShotAndPresetDialogsTest : public zdtest::SequenceModelFixture {
protected:
    void SetUp() override
    {
        SequenceModelFixture::SetUp();
        project->Assets().All().PushBack(plane);
        window.resize(400, 300);
        // The panel is a child of the window, so Qt deletes it together with the window and
        // nothing here may delete it separately.
        panel = new QWidget(&window);
        window.show();
        actions = SequenceActions::Create(model, panel, model->ID());
        // The old value has to be read before the next line overwrites it, because TearDown writes
        // it back. Without that, later tests would inherit this test's folder.
        savedPresets = common::KespUserPref::Value(QStringLiteral("Options"), QStringLiteral("PresetsPath"));
        common::KespUserPref::SetValue(QStringLiteral("Options"), QStringLiteral("PresetsPath"), presets.Path());
    }
    void TearDown() override
    {
        common::KespUserPref::SetValue(QStringLiteral("Options"), QStringLiteral("PresetsPath"), savedPresets);
        // This reference is dropped while the window, the panel and the model still exist, since
        // members and the base class are destroyed only after TearDown.
        actions.reset();
    }

    // Ties the effect to its clip from both sides, by parent ID and by the clip's own list. The
    // model is not told, so callers reset it after the last effect is added and before they select
    // or look up rows.
    EffectPtr AddEffect(const ClipPtr& owner, const wchar_t* name)
    {
        auto effect =
            ledra::EffectInstance::Create(qvtl::QvID::Generate(), ledra::EffectInstance::VisualEffect, 1, name);
        effect->SetParentID(owner->ID());
        owner->Dazezov().PushBack(effect);
        return effect;
    }
    // The IDs keep the order of the given list, which lets a test select effects in an order that
    // differs from the tree's.
    void SelectEffects(const QList<EffectPtr>& effects)
    {
        QList<qvtl::QvID> ids;
        for (const auto& effect : effects)
            ids << effect->ID();
        SelectIds({{common::TypeVisualEffect, ids}});
    }

    /// Runs "Create Preset..." answering its file dialog with `name` (cancelling it when empty);
    /// whether a dialog showed.
    bool SavePreset(const QString& name)
    {
        // The first callback answers the dialog and the second one opens it. Triggering the action
        // blocks while the dialog is modal, so the answer has to be in place beforehand.
        return zdtest::AnswerModalDialog<QFileDialog>(
            [&](QFileDialog* dialog) {
                if (name.isEmpty())
                    dialog->reject();
                else
                    zdtest::AcceptFileName(dialog, name);
            },
            [&] { actions->CreatePresetAction()->trigger(); }, false);
    }

    QUndoStack* Stack() const { return document->CommandProcessor().UndoStack(); }

    QWidget window;
    QWidget* panel = nullptr;
    std::shared_ptr<SequenceActions> actions;
    zdtest::TempFolder presets;
    QVariant savedPresets;
};

} // namespace

TEST_F(SequenceShotAndPresetDialogsTest, MakeCompositeShotProposesTheFirstClipsNameForOneClipOrALinkedPair)
{
    const ClipPtr plate = Add(Video(0), 0, 20);
    plate->SetName(L"Plate");
    // An empty name must still open the dialog, which separates "no name" from "nothing selected".
    const ClipPtr unnamed = Add(Video(0), 30, 40);
    unnamed->SetName(L"");
    const ClipPtr picture = Add(Video(0), 50, 60);
    picture->SetName(L"Picture");
    const ClipPtr sound = Add<ledra::AssetAudioObject>(Audio(0), 50, 60);
    sound->SetName(L"Sound");
    Link(picture, sound);
    model->Reset();

    struct Case {
        const char* name;
        QList<ClipPtr> selected;
        bool opens;
    };
    const std::vector<Case> cases = {
        {"one clip", {plate}, true},
        {"one clip without a name", {unnamed}, true},
        {"a linked pair", {picture, sound}, true},
        {"two unlinked clips", {plate, unnamed}, false},
        {"three clips", {plate, picture, sound}, false},
        {"nothing", {}, false},
    };
    for (const Case& each : cases) {
        Select(each.selected);
        const SequenceTools::ObjectSet set = SequenceTools::SelectedSequenceObjects(*model);
        // Confirms that the selection took effect, so a case that expects no dialog is refused for
        // what is selected and not because the selection failed. It also guarantees a first
        // element for the dereference below.
        ASSERT_EQ(set.size(), std::size_t(each.selected.size())) << each.name;
        // Both counts are taken afresh for each case and compared after the dialog is cancelled,
        // so they catch a change to the undo stack as well as one to the track.
        const int steps = Stack()->count();
        const std::size_t clips = Video(0)->Objects().Items().size();
        QString proposed;
        const bool opened = zdtest::AnswerModalDialog<common::ConvertToCompositionDialog>(
            [&](common::ConvertToCompositionDialog* dialog) {
                // The proposal is read before the dialog is rejected. The field is found by its
                // object name, so renaming it in the form breaks this lookup.
                proposed = dialog->findChild<QLineEdit*>(QStringLiteral("lineEditName"))->text();
                dialog->reject();
            },
            [&] { actions->OnMakeCompositeShot(); }, false);
        EXPECT_EQ(opened, each.opens) << each.name;
        if (each.opens) {
            // The name of the set's first clip, whichever of a pair that is.
            EXPECT_EQ(proposed, QString::fromStdWString((*set.begin())->Name()) + " Composite Shot") << each.name;
        }
        EXPECT_EQ(Stack()->count(), steps) << each.name << ": a cancelled dialog converts nothing";
        EXPECT_EQ(Video(0)->Objects().Items().size(), clips) << each.name;
    }
    // The loop builds its expectation from the clip's name; here the literal text is pinned, so an
    // empty name gives " Composite Shot" with nothing trimmed.
    Select({unnamed});
    QString proposed;
    zdtest::AnswerModalDialog<common::ConvertToCompositionDialog>(
        [&](common::ConvertToCompositionDialog* dialog) {
            proposed = dialog->findChild<QLineEdit*>(QStringLiteral("lineEditName"))->text();
            dialog->reject();
        },
        [&] { actions->OnMakeCompositeShot(); }, false);
    EXPECT_EQ(proposed, QStringLiteral(" Composite Shot")) << "an empty name keeps the leading space";
}

TEST_F(SequenceShotAndPresetDialogsTest, APresetListsTwoClipsEffectsClipByClipInTheirRowOrder)
{
    const ClipPtr first = Add(Video(0), 0, 20);
    const ClipPtr second = Add(Video(0), 30, 50);
    // The names are deliberately not alphabetical across the clips: sorting by name would put
    // Delta before Gamma and fail the check below.
    const EffectPtr a1 = AddEffect(first, L"Alpha");
    const EffectPtr a2 = AddEffect(first, L"Beta");
    const EffectPtr b1 = AddEffect(second, L"Gamma");
    const EffectPtr b2 = AddEffect(second, L"Delta");
    model->Reset();
    const auto rowOf = [this](const ClipPtr& clip) { return model->ItemForObject(clip->ID()); };
    ASSERT_LT(rowOf(first)->Row(), rowOf(second)->Row()) << "the first clip's row comes first";
    QStringList inserted;
    QObject::connect(document->Signals().get(), &common::KespSignals::PresetInserted, panel,
                     [&inserted](const QString& path) { inserted << path; });

    // Selected as Delta, Beta, Gamma, Alpha, so neither the selection order nor its reverse
    // matches the expected file order.
    SelectEffects({b2, a2, b1, a1});
    ASSERT_TRUE(SavePreset(QStringLiteral("clips.cvpr")));
    const QString path = presets.Path(QStringLiteral("clips.cvpr"));
    // Exactly one signal, carrying the full path, must have arrived before the file is read.
    ASSERT_EQ(inserted, QStringList{path});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // Starting at -1 also catches a missing first name, because indexOf returns -1 for no match
    // and -1 is not greater than -1.
    int previous = -1;
    for (const char* name : {"Alpha", "Beta", "Gamma", "Delta"}) {
        // The angle brackets make the name match only as an element's whole text, not as part of a
        // longer string.
        const int at = text.indexOf(QStringLiteral(">%1<").arg(QLatin1String(name)));
        EXPECT_GT(at, previous) << name;
        previous = at;
    }
    EXPECT_EQ(Stack()->count(), 0) << "saving a preset changes no project data";
}

TEST_F(SequenceShotAndPresetDialogsTest, AFailedWriteShowsItsCodesTextAndACancelWritesNothing)
{
    const ClipPtr clip = Add(Video(0), 0, 20);
    const EffectPtr effect = AddEffect(clip, L"Alpha");
    model->Reset();
    SelectEffects({effect});
    QStringList inserted;
    QObject::connect(document->Signals().get(), &common::KespSignals::PresetInserted, panel,
                     [&inserted](const QString& path) { inserted << path; });
    namespace Preset = common::PresetUtilities;
    // An empty answer makes SavePreset cancel the file dialog, and an empty shown list means that
    // no message box may appear.
    struct Case {
        const char* name;
        QString answer;
        QStringList shown;
    };
    const std::vector<Case> cases = {
        {"cancelled", QString(), {}},
        {"a folder that is not there",
         presets.Path(QStringLiteral("gone/preset.cvpr")),
         {Preset::ErrorText(Preset::FolderMissing)}},
        // A folder whose files cannot be made, even by the administrator.
        {"an unwritable place", QStringLiteral("/proc/zd-preset.cvpr"), {Preset::ErrorText(Preset::CannotWrite)}},
    };
    for (const Case& each : cases) {
        QStringList shown;
        bool asked = false;
        // Two waits are nested: the outer one handles a message box that may follow, while
        // SavePreset inside it answers the file dialog first.
        zdtest::AnswerModalDialog<QMessageBox>(
            [&](QMessageBox* box) {
                shown << box->text();
                box->accept();
            },
            [&] { asked = SavePreset(each.answer); }, false);
        // Proves that the file dialog did open, so a cancelled case without a message is silent
        // because of the cancel.
        EXPECT_TRUE(asked) << each.name;
        EXPECT_EQ(shown, each.shown) << each.name;
        EXPECT_TRUE(inserted.isEmpty()) << each.name;
        // Directories are listed too, so creating the absent "gone" folder would fail as well as
        // leaving a partial file behind.
        EXPECT_TRUE(QDir(presets.Path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).isEmpty())
            << each.name;
    }
}

// std::sort has undefined behaviour unless its comparator is a strict weak ordering, so the rules
// are checked over every triple of five effects before the sort itself.
TEST_F(SequenceShotAndPresetDialogsTest, TheTreeOrderIsStrictAndWeakForRowlessAndShallowerRows)
{
    const ClipPtr first = Add(Video(0), 0, 20);
    const ClipPtr second = Add(Video(0), 30, 50);
    const EffectPtr a = AddEffect(first, L"A");
    const EffectPtr b = AddEffect(first, L"B");
    const EffectPtr c = AddEffect(second, L"C");
    const EffectPtr shallow = AddEffect(second, L"Shallow");
    model->Reset();
    // A row that sits one level higher than the others, and an effect the tree has no row for.
    const auto shallowRow = model->ItemForObject(shallow->ID());
    // The row is detached from its old parent before it is appended directly under the clip's row,
    // beside the parent that still holds the row of c.
    shallowRow->Parent()->RemoveChild(shallowRow);
    model->ItemForObject(second->ID())->AppendChild(shallowRow);
    const EffectPtr rowless =
        ledra::EffectInstance::Create(qvtl::QvID::Generate(), ledra::EffectInstance::VisualEffect, 1, L"Rowless");

    const std::vector<EffectPtr> all = {rowless, c, shallow, b, a};
    const auto less = [this](const EffectPtr& x, const EffectPtr& y) {
        return kesp::ui::composition::PresetActionSet::EffectInstanceTreeOrder(*model, x, y);
    };
    for (const auto& x : all) {
        EXPECT_FALSE(less(x, x));
        for (const auto& y : all) {
            // Asymmetry: two effects may not each come before the other.
            EXPECT_FALSE(less(x, y) && less(y, x));
            for (const auto& z : all) {
                if (less(x, y) && less(y, z)) {
                    EXPECT_TRUE(less(x, z));
                }
                // Neither coming first counts as equivalent, and that relation has to be
                // transitive too. A comparator that treated a rowless effect as equal to
                // everything would fail here, since a and b would both equal it yet differ from
                // each other.
                const auto same = [&](const EffectPtr& p, const EffectPtr& q) { return !less(p, q) && !less(q, p); };
                if (same(x, y) && same(y, z)) {
                    EXPECT_TRUE(same(x, z));
                }
            }
        }
    }
    std::vector<EffectPtr> sorted = all;
    std::sort(sorted.begin(), sorted.end(), less);
    // The shallower row leads even though its clip is the second one, the rows of equal depth
    // follow in tree order, and the effect without a row goes last.
    EXPECT_EQ(sorted, (std::vector<EffectPtr>{shallow, a, b, c, rowless}));
}
