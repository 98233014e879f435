// Two costs of the bin's actions, beside bare baselines measured in the same run:
// - opening "Composite Shot Properties" (construct, fill, template reload, first show) with n
//   user templates, against a bare QDialog of 25 rows mapped by QDataWidgetMapper to the same
//   widget kinds plus a combo box of n entries;
// - one selection change over half the rows of a bin of n assets with every enable rule,
//   against 33 bare walks of `selectedItems()`.
// Run under Xvfb: QT_QPA_PLATFORM=xcb xvfb-run -a ./bench_media_actions

#include "../support/GrowthTable.h"

#include "common/CommandProcessor.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/Project.h"
#include "media/CompositionSettingsDialog.h"
#include "media/MediaActions.h"
#include "media/MediaModel.h"
#include "media/MediaPanelWidget.h"
#include "media/MediaTreeWidget.h"
#include "widgets/AVTemplate.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDataWidgetMapper>
#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

// Handling one event can post others, such as layout and paint requests after a show, so the queue
// is run more than once.
void Settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

std::shared_ptr<Project> NewProject()
{
    AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(100);
    return Project::Create(settings);
}

// Leaves exactly the n new templates in the folder: without the removal, the entries of a smaller
// size would still be there for the next one. It deletes whatever the folder holds, so main points
// HOME at a temporary folder before the first call.
void WriteTemplates(int n)
{
    QDir(common::UserTemplatesFolder()).removeRecursively();
    for (int i = 0; i < n; ++i) {
        common::AVTemplate entry;
        entry.id = qvtl::QvID::Generate();
        entry.name = QStringLiteral("Template %1").arg(i);
        entry.width = 100 + i;
        entry.height = 100;
        entry.frameRate = 25.0;
        entry.audioSampleRate = 48000;
        entry.WriteFile();
    }
}

/// A dialog of 25 mapped rows of the composite-shot form's widget kinds, and a combo of n entries.
void BareDialog(int n)
{
    // The model and the dialog are declared before the mapper, so the mapper is destroyed first,
    // while its model and widgets still exist. That teardown falls inside the caller's timing.
    QStandardItemModel rows(25, 1);
    for (int r = 0; r < 25; ++r)
        rows.setData(rows.index(r, 0), r);
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    QDataWidgetMapper mapper;
    mapper.setModel(&rows);
    // With vertical orientation each mapped section is a row and the current index is a column, so
    // the single column can feed all 25 widgets.
    mapper.setOrientation(Qt::Vertical);
    auto* templates = new QComboBox(&dialog);
    for (int i = 0; i < n; ++i)
        templates->addItem(QStringLiteral("Template %1").arg(i));
    layout->addWidget(templates);
    for (int r = 0; r < 25; ++r) {
        QWidget* widget = nullptr;
        // 25 rows over five kinds gives five widgets of each.
        switch (r % 5) {
        case 0: widget = new QLineEdit(&dialog); break;
        case 1: widget = new QSpinBox(&dialog); break;
        case 2: widget = new QDoubleSpinBox(&dialog); break;
        case 3: widget = new QCheckBox(&dialog); break;
        default: widget = new QComboBox(&dialog); break;
        }
        layout->addWidget(widget);
        mapper.addMapping(widget, r);
    }
    // Moves to column 0, which fills every mapped widget in one step.
    mapper.toFirst();
    dialog.show();
    Settle();
}

// show() does not block as exec() would, so the events it causes are handled by Settle. Closing
// and the second Settle also count towards the measured time.
void OpenDialog(const std::shared_ptr<Project>& project)
{
    auto* dialog = new media::CompositionSettingsDialog(project, nullptr, false, nullptr);
    dialog->show();
    Settle();
    dialog->close();
    Settle();
}

// Only UpdateActions is timed. Filling the project, building the panel and making the selection
// happen once beforehand, and the median is taken over five calls on the same unchanged selection.
double SelectionMs(int n)
{
    auto document = std::make_shared<common::KespDocument>();
    auto project = NewProject();
    for (int i = 0; i < n; ++i) {
        auto plane = SolidAsset::Create(QStringLiteral("Plane %1").arg(i).toStdWString(), KespColor(1, 0, 0, 1, false),
                                        64, 36, 1.0);
        // Each plane goes into both the bin and the project's asset list; the selection below
        // takes its ids from that list.
        project->Bin()->AppendAsset(plane);
        project->Assets().All().PushBack(plane);
    }
    project->Metadata().SetIntegerValue(project->ID(), 4600, 1000);
    document->SetProject(project);
    auto model = media::MediaModel::Create(document);
    media::MediaPanelWidget panel(model, qvtl::QvID::Generate(), nullptr);
    panel.show();
    Settle();
    QList<qvtl::QvID> half;
    // Every second index is taken: for n = 20 these are 0, 2 and so on up to 18, ten ids in all.
    for (int i = 0; i < n; i += 2)
        half << project->Assets().All().At(std::size_t(i))->ID();
    panel.Tree()->SelectItems(half);
    return zdbench::MedianMs(5, [&] { panel.Actions()->UpdateActions(); });
}

// The tree is never shown, so no painting enters the baseline, and its items are built before the
// clock starts.
double BareWalksMs(int n)
{
    QTreeWidget tree;
    for (int i = 0; i < n; ++i)
        new QTreeWidgetItem(&tree, QStringList(QStringLiteral("Asset %1").arg(i)));
    for (int i = 0; i < n; i += 2)
        tree.topLevelItem(i)->setSelected(true);
    return zdbench::MedianMs(5, [&] {
        int seen = 0;
        for (int walk = 0; walk < 33; ++walk)
            seen += tree.selectedItems().size();
        // The sum cannot be negative, so this never aborts; the test makes use of the result of
        // the walks.
        if (seen < 0)
            std::abort();
    });
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QTemporaryDir home;
    // Must come before anything that reads or writes the user's templates. The folder is removed
    // when `home` goes out of scope at the end of main.
    qputenv("HOME", home.path().toUtf8());
    bool met = true;

    const auto project = NewProject();
    const auto dialog = zdbench::MeasureSizes({2, 20, 200}, [&](zdbench::GrowthRow& row) {
        WriteTemplates(row.size);
        // One untimed opening keeps first-use costs, and the first read of the newly written
        // templates, out of the medians.
        OpenDialog(project); // warm
        row.bare = zdbench::MedianMs(5, [&] { BareDialog(row.size); });
        row.measured = zdbench::MedianMs(5, [&] { OpenDialog(project); });
    });
    // The call stands left of && so that the table is printed whatever `met` already holds; the
    // other way round, a missed first goal would suppress the second table.
    met = zdbench::PrintGrowth("Opening Composite Shot Properties", dialog, 3.0) && met;

    const auto selection = zdbench::MeasureSizes({20, 200, 2000}, [&](zdbench::GrowthRow& row) {
        row.bare = BareWalksMs(row.size);
        row.measured = SelectionMs(row.size);
    });
    met = zdbench::PrintGrowth("Enable rules over half of a bin selected", selection, 2.0) && met;
    // The exit code is 0 only when both goals were met, so a script can test it.
    return met ? 0 : 1;
}
