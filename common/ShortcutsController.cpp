/*
 * Loads the editor's keyboard shortcuts and keeps them applied to registered QActions. The
 * constructor and Reload read the custom file, or the built-in one if that fails, into a
 * ShortcutSet and flatten it into a table from command id to key sequences. Actions are registered
 * under a command id and a context, and take their keys and tooltip from that table. Two maps
 * track them in opposite directions and have to be changed together. The file functions work on
 * ShortcutSet objects and do not touch the registered actions.
 */
#include "common/ShortcutsController.h"

#include "common/settings/EditionConstants.h"
#include "common/settings/ShortcutCategory.h"
#include "common/settings/ShortcutCommand.h"
#include "common/settings/ShortcutSet.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/XmlNode.h"
#include "platform/KnownFolders.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <unordered_map>

namespace kesp::ui::common {

namespace {

// The name is the untranslated source text: QT_TRANSLATE_NOOP only marks it, and the constructor
// translates it with tr. Names repeat ("Select Tool" belongs to 2005, 3000 and 5000), so the id is
// the only key.
struct CommandName {
    quint32 id;
    const char* name;
};

// Every command of the editor with its name (translated in the controller's context).
const CommandName kCommandNames[] = {
    {1, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Undo")},
    {2, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Redo")},
    {3, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "New Project")},
    {4, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Open Project")},
    {5, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Save Project")},
    {6, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Save As")},
    {7, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Exit")},
    {9, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Delete")},
    {10, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Rename")},
    {11, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Cut")},
    {12, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Copy")},
    {13, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Paste")},
    {14, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Duplicate")},
    {15, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Select All")},
    {16, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Reset")},
    {20, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Set In Point")},
    {21, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Set Out Point")},
    {22, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Previous Frame")},
    {23, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Next Frame")},
    {24, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Jump Back by 10 Frames")},
    {25, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Jump Forward by 10 Frames")},
    {26, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Move Playhead to Start")},
    {27, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Move Playhead to End")},
    {28, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Move Playhead to In Point")},
    {29, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Move Playhead to Out Point")},
    {30, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Play/Pause")},
    {31, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Toggle Loop Playback")},
    {32, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Shuttle Left")},
    {33, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Shuttle Right")},
    {34, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Shuttle Stop")},
    {35, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Toggle Learn Sidebar")},
    {40, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Zoom to Fit")},
    {41, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Zoom In")},
    {42, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Zoom Out")},
    {50, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Create New Composite Shot")},
    {51, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Create New Plane")},
    {52, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Import Media")},
    {53, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Convert to Composite Shot")},
    {55, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Close Active Panel")},
    {56, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Close All Open Composite Shot Panels")},
    {57, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Create New Voiceover Recording")},
    {100, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Export to File")},
    {101, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Export In-to-Out Area")},
    {102, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Export Contents Area")},
    {103, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Add In-to-Out Area to Export Queue")},
    {104, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Add Contents Area to Export Queue")},
    {105, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Export Frame")},
    {1000, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Jump to Time")},
    {1100, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Previous Edit Point")},
    {1101, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Next Edit Point")},
    {1102, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Set In and Out Points to Content")},
    {1103, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Set In and Out Points to View")},
    {1104, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Increase Timeline Scale")},
    {1105, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Decrease Timeline Scale")},
    {1106, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Scroll to Playhead")},
    {1107, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Move Position Left by 1 Pixel")},
    {1108, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Move Position Right by 1 Pixel")},
    {1109, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Move Position Up by 1 Pixel")},
    {1110, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Move Position Down by 1 Pixel")},
    {1111, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Move Position Left by 10 Pixels")},
    {1112, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Move Position Right by 10 Pixels")},
    {1113, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Move Position Up by 10 Pixels")},
    {1114, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Move Position Down by 10 Pixels")},
    {1115, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Previous Keyframe")},
    {1116, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Next Keyframe")},
    {1117, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Add/Remove Keyframe")},
    {1118, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Slice Selected Clips/Layers")},
    {1120, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Remove Attributes")},
    {1121, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Paste Attributes")},
    {1122, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Remove Dazezov")},
    {1123, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Fit to Frame")},
    {1134, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Fit to Frame Width")},
    {1135, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Fit to Frame Height")},
    {1136, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Center in Frame")},
    {1137, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Cycle Properties Filter")},
    {2005, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Select Tool")},
    {2006, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Hand Tool")},
    {2007, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Snap On/Off")},
    {2008, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Slice Tool")},
    {2009, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Slip Edit Tool")},
    {2010, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Slide Edit Tool")},
    {2011, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Ripple Edit Tool")},
    {2012, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Roll Edit Tool")},
    {2013, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Ripple Delete")},
    {2014, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Rate Stretch Tool")},
    {2015, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Track Select Forwards Tool")},
    {2016, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Track Select Backwards Tool")},
    {2100, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Link video and audio clips")},
    {2101, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Unlink video and audio clips")},
    {2102, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "New Plane Clip")},
    {2103, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "New Text Clip")},
    {2104, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "New Grade Clip")},
    {2110, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Open in Trimmer")},
    {3000, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Select Tool")},
    {3001, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Hand Tool")},
    {3002, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Slice Tool")},
    {3003, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Snap On/Off")},
    {3004, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Open New Layer Menu")},
    {3005, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "New Plane Layer")},
    {3006, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "New Camera Layer")},
    {3007, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "New Light Layer")},
    {3008, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "New Grade Layer")},
    {3009, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "New Text Layer")},
    {3010, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "New Point Layer")},
    {3014, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Move Layer(s) to Playhead")},
    {3015, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Rate Stretch Tool")},
    {3016, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Publish")},
    {3017, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Unpublish")},
    {3018, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Lock")},
    {3019, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Lock All")},
    {3020, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Unlock All")},
    {4000, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Insert Media on the Current Timeline")},
    {4001, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Overlay Media on the Current Timeline")},
    {5000, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Select Tool")},
    {5001, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Hand Tool")},
    {5006, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Text Tool")},
    {5007, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Rectangle Mask Tool")},
    {5008, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Ellipse Mask Tool")},
    {5009, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Freehand Mask Tool")},
    {5010, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Orbit Tool")},
    {5011, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Rounded Rect Mask Tool")},
    {5012, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Polygon Mask Tool")},
    {5013, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Star Mask Tool")},
    {5014, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Freehand Path Tool")},
    {5024, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Set Mask Point(s) to Linear")},
    {5025, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Set Mask Point(s) to Curved")},
    {5026, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Toggle Full Screen Preview")},
    {6000, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Switch to Home Screen")},
    {6003, QT_TRANSLATE_NOOP("kesp::ui::common::ShortcutsController", "Switch to Edit Screen")},
};

const QString kCustomFileName = QStringLiteral("CustomShortcuts.xml");

using kesp::ledra::XmlNode;

// A shortcut file nests four levels (set, category, command, shortcut); a file nested much deeper
// is not one, and is refused before a tree is built from it.
constexpr int kMaxFileDepth = 16;

// Walks the tokens without building a tree and stops at the first element below level 16; a proper
// file reaches depth 4. On malformed XML the reader reports its end, so the result is false and
// the later document read has to refuse the file.
bool NestsTooDeep(const QByteArray& bytes)
{
    QXmlStreamReader reader(bytes);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        // The depth grows only for a start element, because && skips the increment for other
        // tokens. The 17th open level gives true.
        if (token == QXmlStreamReader::StartElement && ++depth > kMaxFileDepth)
            return true;
        if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    return false;
}

// Whether the writer can put `text` into an attribute and read it back unchanged: no control
// characters (an XML file cannot hold them), no non-characters, no unpaired surrogates.
bool IsWritableText(const QString& text)
{
    // Empty text passes, so an empty attribute is accepted here. Tabs and line breaks are below
    // 0x20 and are refused, a plain space is not.
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() < 0x20 || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
            return false;
        // A valid pair takes two QChars, so the low half is skipped; U+1F600 is stored as D83D
        // DE00 and counts as one step. A half met on its own is refused by the next branch.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return false;
    }
    return true;
}

// An "id" attribute that is missing or not a number counts as 0.
qint32 IdOf(const XmlNode& element) { return element.Attribute(QStringLiteral("id")).toInt(); }

// The entries of a command element; false when a value is not a key sequence that the writer
// gives back as it is (an unknown key, a control character).
bool EntriesOf(const XmlNode& command, QList<ShortcutEntry>& entries)
{
    // Entries are added one by one, so after false the list may be partly filled and must be
    // dropped, as ReadCommand does.
    for (XmlNode e = command.FirstChildNode(); !e.IsNull(); e = e.NextSiblingNode()) {
        const QString value = e.Attribute(QStringLiteral("value"));
        if (!IsWritableText(value))
            return false;
        ShortcutEntry entry;
        // PortableText keeps files independent of the interface language and matches what
        // WriteShortcutFile writes.
        entry.sequence = QKeySequence::fromString(value, QKeySequence::PortableText);
        // A sequence can hold up to four key combinations; one unknown key refuses the entry and
        // with it the whole file.
        for (int i = 0; i < entry.sequence.count(); ++i) {
            if (entry.sequence[uint(i)] == Qt::Key_unknown)
                return false;
        }
        // Compares the sequences, not the texts, so "ctrl+s" passes although it would be saved as
        // "Ctrl+S".
        if (QKeySequence::fromString(entry.sequence.toString(QKeySequence::PortableText), QKeySequence::PortableText)
            != entry.sequence)
            return false;
        // Only the exact word "true" makes an entry editable; a missing attribute or "True" gives
        // false.
        entry.editable = e.Attribute(QStringLiteral("editable")) == QLatin1String("true");
        entries.append(entry);
    }
    return true;
}

} // namespace

// State of one controller. The action pointers are not owned; OnActionDestroyed takes them out
// when an action dies.
struct ShortcutsController::Private {
    // Command id to the keys now in force, in the set's order; a command that is missing here has
    // none.
    QHash<quint32, QList<QKeySequence>> keySequences;
    QHash<quint32, QString> commandNames;
    // Context, then command id, to action. The null context holds the actions that
    // RemoveContextActions keeps.
    std::unordered_map<qvtl::QvID, QHash<quint32, QAction*>> actions;
    // The reverse of actions, with one slot per action: the latest registration. Keyed by QObject
    // because that is what the destroyed signal hands over.
    QHash<QObject*, QPair<qvtl::QvID, quint32>> actionIndex;
    QString customFilePath;
    int edition = 0;
    bool defaultsOnly = false;
};

ShortcutsController::ShortcutsController(int edition, bool defaultsOnly)
    : d(std::make_unique<Private>())
{
    // Translated once, so the names stay in the language that was active when the controller was
    // made.
    for (const CommandName& command : kCommandNames)
        d->commandNames.insert(command.id, tr(command.name));
    d->customFilePath =
        platform::KnownFolders::Path(platform::KnownFolder::AppLocalData) + QLatin1Char('/') + kCustomFileName;
    d->edition = edition;
    d->defaultsOnly = defaultsOnly;
    // Has to come last: Load uses the path, the edition and the flag set above.
    LoadKeySequences();
}

ShortcutsController::~ShortcutsController() = default;

std::shared_ptr<ShortcutsController> ShortcutsController::Create(int edition, bool ignoreCustom)
{
    return std::make_shared<ShortcutsController>(edition, ignoreCustom);
}

// Tries the custom file, then the built-in one, and returns null when neither can be read. A
// custom file that is simply absent is normal and raises no warning; one that exists but is
// refused does.
std::shared_ptr<ShortcutSet> ShortcutsController::Load() const
{
    std::shared_ptr<ShortcutSet> set;
    if (!d->defaultsOnly && !ReadShortcutFile(d->customFilePath, set) && QFile::exists(d->customFilePath)) {
        qWarning("%s",
                 qPrintable(tr("The shortcut file \"%1\" could not be read; the default shortcuts are used instead.")
                                .arg(QDir::toNativeSeparators(d->customFilePath))));
    }
    // ReadShortcutFile assigns set only on success, so after a refused file it is still null and
    // the next read starts from nothing.
    if (!set) {
        const QString defaultPath = DefaultFilePath();
        if (!ReadShortcutFile(defaultPath, set) && QFile::exists(defaultPath)) {
            qWarning(
                "%s",
                qPrintable(
                    tr("The built-in shortcut file \"%1\" could not be read; no shortcuts are set.").arg(defaultPath)));
        }
    }
    return set;
}

// Rebuilds only the table. Actions already registered keep their old keys until Reload pushes the
// new ones.
void ShortcutsController::LoadKeySequences()
{
    const std::shared_ptr<ShortcutSet> set = Load();
    // Cleared even when no set could be loaded, so every command then has no keys rather than old
    // ones.
    d->keySequences.clear();
    if (!set)
        return;
    for (const std::shared_ptr<ShortcutCommand>& command : Commands(set)) {
        QList<QKeySequence> sequences;
        for (const ShortcutEntry& entry : command->CurrentShortcuts())
            sequences.append(entry.sequence);
        // insert replaces, so if a command id appears in two categories, the one visited later
        // decides the keys.
        d->keySequences.insert(quint32(command->ID()), sequences);
    }
}

// Puts the action in the slot for command and context, then gives it the keys and tooltip of the
// command. A null action is ignored and leaves an earlier registration in place.
void ShortcutsController::RegisterAction(quint32 commandId, QAction* action, const qvtl::QvID& context)
{
    if (!action)
        return;
    // The unique connection keeps a second registration of the same action from calling the slot
    // twice. It works only with a member function, not with a lambda.
    connect(action, &QObject::destroyed, this, &ShortcutsController::OnActionDestroyed, Qt::UniqueConnection);
    QHash<quint32, QAction*>& table = d->actions[context];
    // The replaced action loses its index entry only if that entry still points to this slot. Say
    // A was registered for command 1 and later for 2: the index holds 2, so replacing A at 1
    // leaves it alone.
    if (QAction* previous = table.value(commandId); previous && previous != action) {
        auto it = d->actionIndex.find(previous);
        if (it != d->actionIndex.end() && it->first == context && it->second == commandId)
            d->actionIndex.erase(it);
    }
    table.insert(commandId, action);
    d->actionIndex.insert(action, qMakePair(context, commandId));

    // Replaces all shortcuts the action had; a command without keys gets an empty list, which
    // clears them.
    action->setShortcuts(d->keySequences.value(commandId));
    ApplyToolTip(commandId, action);
}

QAction* ShortcutsController::FindAction(quint32 commandId, const qvtl::QvID& context) const
{
    // find rather than operator[], so that asking about an unknown context creates no empty table.
    // An unknown command gives null as well.
    auto it = d->actions.find(context);
    return it == d->actions.end() ? nullptr : it->second.value(commandId);
}

// Loads again, then passes the new keys to the registered actions of every context, so nothing has
// to be registered anew.
void ShortcutsController::Reload()
{
    LoadKeySequences();
    for (auto& [context, table] : d->actions) {
        for (auto it = table.begin(); it != table.end(); ++it) {
            it.value()->setShortcuts(d->keySequences.value(it.key()));
            // Actions of other contexts keep the tooltip they got at registration.
            if (context.IsNull())
                ApplyToolTip(it.key(), it.value());
        }
    }
}

// Forgets every action outside the null context; the QAction objects themselves are not deleted.
void ShortcutsController::RemoveContextActions()
{
    const qvtl::QvID null = qvtl::QvID::Null();
    for (auto it = d->actions.begin(); it != d->actions.end();) {
        if (it->first.IsNull())
            ++it;
        else
            it = d->actions.erase(it);
    }
    // The index is built anew from the surviving table, so an action that was also registered in a
    // removed context points to its global slot again.
    d->actionIndex.clear();
    auto global = d->actions.find(null);
    if (global != d->actions.end()) {
        for (auto it = global->second.begin(); it != global->second.end(); ++it)
            d->actionIndex.insert(it.value(), qMakePair(null, it.key()));
    }
}

// Drops one context and takes the keys off its actions, so they stop responding to them while the
// objects live on. An unknown context changes nothing.
void ShortcutsController::RemoveContext(const qvtl::QvID& context)
{
    auto it = d->actions.find(context);
    if (it == d->actions.end())
        return;
    for (QAction* action : qAsConst(it->second)) {
        d->actionIndex.remove(action);
        action->setShortcuts({});
    }
    d->actions.erase(it);
}

// The leading colon makes this a Qt resource path, not a file on disk; the edition decides the
// folder.
QString ShortcutsController::DefaultFilePath() const
{
    return QStringLiteral(":/XML/") + EditionConstants::ShortcutSetResourceFolder(d->edition)
        + QStringLiteral("/DefaultShortcutsWin.xml");
}

const QString& ShortcutsController::CustomFilePath() const { return d->customFilePath; }

const QHash<quint32, QString>& ShortcutsController::CommandNames() const { return d->commandNames; }

QList<QKeySequence> ShortcutsController::KeySequences(quint32 commandId) const
{
    return d->keySequences.value(commandId);
}

// Builds, for example, "Undo (Ctrl+Z)" from the text "&Undo" and the first key sequence; further
// sequences are not shown. Every ampersand is removed, not only the one that marks the mnemonic.
void ShortcutsController::ApplyToolTip(quint32 commandId, QAction* action) const
{
    const QString text = action->text().remove(QLatin1Char('&'));
    const QList<QKeySequence> sequences = d->keySequences.value(commandId);
    // The first entry may exist and still be empty, which would leave bare brackets in the
    // tooltip. arg takes both texts in one call, so a "%2" inside the action's text is not
    // replaced.
    if (!sequences.isEmpty() && !sequences.first().isEmpty())
        action->setToolTip(QStringLiteral("%1 (%2)").arg(text, sequences.first().toString(QKeySequence::NativeText)));
    else
        action->setToolTip(text);
}

// Runs from the destroyed signal, when the QAction part is already gone, so the pointer serves
// only for comparison and must not be used to call the action.
void ShortcutsController::OnActionDestroyed(QObject* action)
{
    // Drop every registration of this action: one it replaced stays untouched.
    for (auto it = d->actions.begin(); it != d->actions.end();) {
        // One action can sit in several slots while the index knows just the last, so all tables
        // are searched.
        QHash<quint32, QAction*>& table = it->second;
        for (auto entry = table.begin(); entry != table.end();) {
            if (static_cast<QObject*>(entry.value()) == action)
                entry = table.erase(entry);
            else
                ++entry;
        }
        // A context left without actions goes too; RegisterAction creates it again when needed.
        if (table.isEmpty())
            it = d->actions.erase(it);
        else
            ++it;
    }
    d->actionIndex.remove(action);
}

// With a null set a new one is built; otherwise the given set is updated in place and has to know
// every category and command in the file already. The result is assigned only at the end, so a
// failed read leaves a null set null.
bool ShortcutsController::ReadShortcutFile(const QString& path, std::shared_ptr<ShortcutSet>& set)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (NestsTooDeep(bytes))
        return false;
    kesp::ledra::XmlDocument document;
    if (!document.Read(bytes))
        return false;
    const XmlNode root = document.RootElementNode();
    // The version is compared as text, so only "7" is accepted; "7.0" or a missing attribute
    // refuses the file.
    if (root.Name() != QLatin1String("set") || root.Attribute(QStringLiteral("version")) != QLatin1String("7"))
        return false;

    // Noted before target is made, since target is never null and would no longer show which mode
    // applies.
    const bool creating = !set;
    std::shared_ptr<ShortcutSet> target = creating ? std::make_shared<ShortcutSet>() : set;
    for (XmlNode e = root.FirstChildNode(); !e.IsNull(); e = e.NextSiblingNode()) {
        if (!ReadCategory(e, target, creating))
            return false; // a set created here is dropped; an updated one keeps what changed
    }
    set = target;
    return true;
}

bool ShortcutsController::ReadCategory(const XmlNode& element, const std::shared_ptr<ShortcutSet>& set, bool creating)
{
    const qint32 id = IdOf(element);
    const QString stored = element.Attribute(QStringLiteral("name"));
    if (!IsWritableText(stored))
        return false;
    // The file's text is looked up in the context "ShortcutCategory"; a text without a translation
    // comes back unchanged.
    const QString name = QCoreApplication::translate("ShortcutCategory", stored.toUtf8().constData());
    ShortcutCategoryPtr category;
    if (creating) {
        category = std::make_shared<ShortcutCategory>(id, name, set);
        set->SetCategory(category);
    } else {
        // An update never adds a category: an id that is not found fails here.
        category = set->FindCategory(id);
        if (!category)
            return false;
        category->SetName(name);
    }
    for (XmlNode e = element.FirstChildNode(); !e.IsNull(); e = e.NextSiblingNode()) {
        if (!ReadCommand(e, category, creating))
            return false;
    }
    return true;
}

bool ShortcutsController::ReadCommand(const XmlNode& element, const std::shared_ptr<ShortcutCategory>& category,
                                      bool creating)
{
    const qint32 id = IdOf(element);
    // Entries are parsed before anything changes, so a bad value leaves this command as it was.
    QList<ShortcutEntry> entries;
    if (!EntriesOf(element, entries))
        return false;
    // AddCommand's answer becomes the result, so a command the category turns down refuses the
    // whole file.
    if (creating)
        return category->AddCommand(std::make_shared<ShortcutCommand>(id, category, entries));
    const ShortcutCommandPtr command = category->FindCommand(id);
    if (!command)
        return false;
    // Replaces the command's whole list; a command element without children leaves it with no
    // shortcuts.
    command->SetCurrentShortcuts(entries);
    return true;
}

// Writes the form that ReadShortcutFile expects: version 7 and portable key texts. The XML is
// built in memory first and reaches the file only when it is complete. A null set gives just the
// root element.
bool ShortcutsController::WriteShortcutFile(const QString& path, const std::shared_ptr<ShortcutSet>& set,
                                            ShortcutsController& controller)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit, so leaving
    // early keeps the old file intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray text;
    QXmlStreamWriter xml(&text);
    xml.setCodec("UTF-8");
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(4);
    xml.writeStartElement(QStringLiteral("set"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("7"));
    if (set) {
        for (const auto& [id, category] : set->Categories()) {
            xml.writeStartElement(QStringLiteral("category"));
            xml.writeAttribute(QStringLiteral("id"), QString::number(category->ID()));
            xml.writeAttribute(QStringLiteral("name"), category->Name());
            for (const ShortcutCommandPtr& command : category->Commands()) {
                // Only for people reading the file; loading goes by id. XML forbids "--" inside a
                // comment, so command names must not contain it.
                xml.writeComment(controller.CommandNames().value(quint32(command->ID())));
                xml.writeStartElement(QStringLiteral("command"));
                xml.writeAttribute(QStringLiteral("id"), QString::number(command->ID()));
                // The element of a command without shortcuts is still written, so that its empty
                // list survives the next load.
                for (const ShortcutEntry& entry : command->CurrentShortcuts()) {
                    xml.writeStartElement(QStringLiteral("shortcut"));
                    xml.writeAttribute(QStringLiteral("editable"),
                                       entry.editable ? QStringLiteral("true") : QStringLiteral("false"));
                    xml.writeAttribute(QStringLiteral("value"), entry.sequence.toString(QKeySequence::PortableText));
                    xml.writeEndElement();
                }
                xml.writeEndElement();
            }
            xml.writeEndElement();
        }
    }
    xml.writeEndElement();
    if (xml.hasError())
        return false;
    // The writer starts its formatting with a line break before the root; the file does not.
    const int first = text.indexOf('<');
    file.write(text.constData() + first, text.size() - first);
    file.write("\n");
    // commit also reports a failed write, which is why the results of the two writes are not
    // tested.
    return file.commit();
}

// Joins the commands of all categories into one list of shared pointers, so changing a command
// there changes it in the set. A null set gives an empty list.
QList<std::shared_ptr<ShortcutCommand>> ShortcutsController::Commands(const std::shared_ptr<ShortcutSet>& set)
{
    QList<std::shared_ptr<ShortcutCommand>> commands;
    if (!set)
        return commands;
    for (const auto& [id, category] : set->Categories())
        commands.append(category->Commands());
    return commands;
}

// No set counts as the default one.
bool ShortcutsController::IsDefaultSet(const std::shared_ptr<ShortcutSet>& set) { return !set || set->IsDefault(); }

// The search itself is the set's; without a set there is no conflict.
std::shared_ptr<ShortcutCommand> ShortcutsController::FindConflict(const std::shared_ptr<ShortcutSet>& set,
                                                                   qint32 categoryId, const QKeySequence& sequence)
{
    return set ? set->FindConflict(categoryId, sequence) : nullptr;
}

} // namespace kesp::ui::common
