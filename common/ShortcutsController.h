#pragma once

#include "qvtl/QvID.h"

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class QAction;

namespace kesp::ledra {
class XmlNode;
}

namespace kesp::ui::common {

class ShortcutSet;
class ShortcutCategory;
class ShortcutCommand;

/// Gives the editor's actions their keyboard shortcuts. Every action that can carry a shortcut
/// is registered under its command identifier and the identifier of the panel or view that owns
/// it (the null identifier for application-wide actions). The shortcuts come from the user's
/// "CustomShortcuts.xml" in the data folder, or else from the compiled-in set of the product
/// edition. The controller does not own the actions; it forgets an action when it is destroyed.
/// GUI thread only.
class ShortcutsController : public QObject {
    Q_OBJECT

public:
    /// `edition` is the product edition code (5000 or 6000); with `defaultsOnly` the custom file
    /// is never read.
    ShortcutsController(int edition, bool defaultsOnly);
    ~ShortcutsController() override;

    /// The same as the constructor, for holders that keep the controller by shared pointer.
    static std::shared_ptr<ShortcutsController> Create(int edition, bool ignoreCustom);

    /// Gives `action` the keys of `commandId` and a tool tip that shows the first of them;
    /// replaces an action registered before for the same context and command.
    void RegisterAction(quint32 commandId, QAction* action, const qvtl::QvID& context);
    QAction* FindAction(quint32 commandId, const qvtl::QvID& context) const;
    /// Reloads the shortcut set and gives every registered action its keys again.
    void Reload();
    /// Forgets every registration except those of the null context.
    void RemoveContextActions();
    /// Forgets the registrations of one context; its actions lose their keys.
    void RemoveContext(const qvtl::QvID& context);

    /// ":/XML/<product folder>/DefaultShortcutsWin.xml" of the controller's edition.
    QString DefaultFilePath() const;
    QString DefaultPath() const { return DefaultFilePath(); }
    /// The user's shortcut file: the writable data folder + "/CustomShortcuts.xml".
    const QString& CustomFilePath() const;
    /// The translated names of all commands by identifier.
    const QHash<quint32, QString>& CommandNames() const;
    /// The current key sequences of a command; empty when the set lacks it.
    QList<QKeySequence> KeySequences(quint32 commandId) const;

    /// Reads the custom file (unless only defaults are wanted), else the default file, each as a
    /// creating read; null when neither can be read.
    std::shared_ptr<ShortcutSet> Load() const;

    // Shortcut files. The format (UTF-8, no declaration):
    //   <set version="7">
    //       <category id="1" name="General">
    //           <!--Undo-->
    //           <command id="1">
    //               <shortcut editable="true" value="Ctrl+Z"/>
    //           </command>
    //       </category>
    //   </set>

    /// Reads a shortcut file (a path or a ":/" resource). With a null `set` the file creates the
    /// set (dropped again on failure); otherwise it only replaces the keys of commands the set
    /// has. False, with `set` untouched, for a missing or unparsable file, one nested deeper than
    /// 16 elements, another root or version, or a category that cannot be read. A category name
    /// or key value the writer could not give back as it is (a control character, an unknown
    /// key such as ",+U") makes its category unreadable: what is read can always be written.
    static bool ReadShortcutFile(const QString& path, std::shared_ptr<ShortcutSet>& set);
    static bool ReadCategory(const kesp::ledra::XmlNode& element, const std::shared_ptr<ShortcutSet>& set,
                             bool creating);
    static bool ReadCommand(const kesp::ledra::XmlNode& element, const std::shared_ptr<ShortcutCategory>& category,
                            bool creating);
    /// Writes the whole set, replacing the file; each command's name from the controller's table
    /// goes into a comment before it. False when the file cannot be written.
    static bool WriteShortcutFile(const QString& path, const std::shared_ptr<ShortcutSet>& set,
                                  ShortcutsController& controller);
    /// Every command of the set, category by category in ascending identifier.
    static QList<std::shared_ptr<ShortcutCommand>> Commands(const std::shared_ptr<ShortcutSet>& set);
    static bool IsDefaultSet(const std::shared_ptr<ShortcutSet>& set);
    /// The command that already answers to `sequence` where a command of `categoryId` would
    /// (`ShortcutSet::FindConflict`); null for a null set.
    static std::shared_ptr<ShortcutCommand> FindConflict(const std::shared_ptr<ShortcutSet>& set, qint32 categoryId,
                                                         const QKeySequence& sequence);

private:
    void LoadKeySequences();
    void ApplyToolTip(quint32 commandId, QAction* action) const;
    void OnActionDestroyed(QObject* action);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
