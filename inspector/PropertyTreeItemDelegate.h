#pragma once

#include <QCache>
#include <QPointer>
#include <QStyledItemDelegate>

#include <boost/any.hpp>

#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace kesp::ui::common {

class PropertyTree;
class TreeItem;

/// The item delegate of every property tree. It builds the widget of each cell: a title widget
/// in the name column of animatable or publishable rows and, in the value column, the editor that
/// the row's editor descriptor asks for. Editor changes become the view's `commitData`, which
/// reads the editor back and hands the value to the row's owner through the value setter; rows
/// are shown through the value getter. Editors of rows that a typed search hides are parked and
/// handed back when the rows show again.
class PropertyTreeItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    /// Reads a row's value (the row, the property key).
    using ValueGetterFn = std::function<boost::any(const std::shared_ptr<TreeItem>&, const std::string&)>;
    /// Writes a row's value (the row, the value, the property key); an empty value is a pressed
    /// button.
    using ValueSetterFn = std::function<void(const std::shared_ptr<TreeItem>&, const boost::any&, const std::string&)>;

    static constexpr int DefaultParkedEditors = 100;
    /// The fixed height of ordinary row editors.
    static constexpr int EditorHeight = 23;

    explicit PropertyTreeItemDelegate(PropertyTree* tree, QObject* parent = nullptr, ValueGetterFn getter = {},
                                      ValueSetterFn setter = {}, int maximumParkedEditors = DefaultParkedEditors);
    ~PropertyTreeItemDelegate() override;

    PropertyTree* Tree() const;
    /// Serves `tree`: opens the editors of rows it expands (unless a filter pass is running),
    /// closes those of rows it collapses, and drops the parked editors when its proxy gets another
    /// source model.
    void SetTree(PropertyTree* tree);

    /// Whether resizable editors (curves, custom controls) show their large variant; the owner
    /// emits `ResizeEditors` after a change.
    void SetLargeEditors(bool large);
    bool LargeEditors() const;

    const ValueGetterFn& ValueGetter() const;
    const ValueSetterFn& ValueSetter() const;

    /// How many editors are parked now, and at most.
    int ParkedEditorCount() const;
    int MaximumParkedEditors() const;

    /// Whether the tree opens a row editor on this editable cell; a delegate that draws a column
    /// itself answers false, so the tree neither places nor keeps waiting editors for it.
    virtual bool OpensRowEditor(const QModelIndex& index) const;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

signals:
    void EditorWasCreated(std::shared_ptr<kesp::ui::common::TreeItem> treeItem, QWidget* editorWidget) const;
    void EditorWillBeDestroyed(QWidget* editorWidget) const;
    void ResizeEditors();

protected:
    /// The editor parked for the index's cell, now a child of `parent` with its signals live and
    /// no longer parked; null when none is parked.
    QWidget* TakeParkedEditor(const QModelIndex& index, QWidget* parent) const;
    /// Offered each editor the delegate is about to delete (its row went or was closed), with its
    /// signals blocked and the tree's connections to it gone: true when the subclass keeps it to
    /// show another row, false (the editor is deleted) by default.
    virtual bool KeepSpareEditor(QWidget* editor) const;
    /// The getter's value of `key` (the row's property key when empty) as an int or a bool.
    int GetIntValue(const std::shared_ptr<TreeItem>& item, const std::string& key) const;
    bool GetBoolValue(const std::shared_ptr<TreeItem>& item, const std::string& key) const;

    bool eventFilter(QObject* object, QEvent* event) override;
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private slots:
    /// Commits the sending editor with its signals blocked.
    void CommitSenderBlocked();

private:
    QWidget* CreateValueEditor(QWidget* parent, const std::shared_ptr<TreeItem>& item) const;
    void ConnectSizeChanged(QWidget* editor, const std::shared_ptr<TreeItem>& item,
                            const std::function<void()>& resize) const;
    void EmitSizeHintChanged(const std::shared_ptr<TreeItem>& item) const;
    void SetValueEditorData(QWidget* editor, const std::shared_ptr<TreeItem>& item) const;
    void ReadValueEditor(QWidget* editor, const std::shared_ptr<TreeItem>& item) const;

    struct Private;
    std::unique_ptr<Private> d;
};

/// Logs a failed value read or write of a row once per kind of failure ("what" and the error),
/// naming the first row it hit: the callers run inside Qt's event handling, where a throw would
/// end the program.
void WarnRowFailureOnce(const char* what, const TreeItem& item, const std::exception& error);

} // namespace kesp::ui::common
