#pragma once

#include "common/ModelObserverAdaptor.h"
#include "common/TimelineModel.h"
#include "widgets/KespDialog.h"

#include <QKeySequence>

#include <functional>
#include <memory>
#include <vector>

namespace kesp::ui::kivo {
class IntegerEditorWidget;
}

namespace kesp::ui::viewer {

class MaskShapeGenerator;

/// The floating panel of a mask shape tool. It follows the widget it was opened over: the title
/// bar attaches it to its parent, so moving the main window carries it along and its offset is
/// kept across runs ("Masking" settings). The shape panels below build their editors on it; each
/// edit regenerates the shape's mask at once, without an undo step. While a panel is open its
/// keys step its values from anywhere in the application (not inside a spin box, nor under a
/// modal dialog); it closes itself when its mask is deleted or its path gets a key frame.
class MaskShapeWidget : public common::KespDialog, public common::ModelObserverAdaptor<common::TimelineModel> {
    Q_OBJECT

public:
    explicit MaskShapeWidget(QWidget* parent, const QString& title = QString());
    ~MaskShapeWidget() override;

    /// Keeps a weak reference and loads the editors from the generator's parameters.
    virtual void SetGenerator(const std::shared_ptr<MaskShapeGenerator>& generator);
    std::shared_ptr<MaskShapeGenerator> Generator() const;
    /// Regenerates the mask, selects it and asks for a render; false when the generator or its
    /// mask is gone or the generation fails.
    bool Regenerate();
    void OnMessage(const common::Message& message) override;

    /// The editor of that object name; null when the panel has none.
    kivo::IntegerEditorWidget* Editor(const QString& objectName) const;

protected:
    /// One labelled editor of a panel's form.
    struct Row {
        const char* labelName;
        const char* labelText;
        const char* editorName;
        const char* specialStyle; ///< null for none
        std::vector<int> range; ///< two or four values
        QString suffix;
        const char* tooltip; ///< with %1 for the keys
        std::vector<int> keys;
        int resetValue;
        /// Writes a new value into the generator's parameters and the last-used values.
        std::function<void(MaskShapeGenerator&, int)> write;
        std::function<int(MaskShapeGenerator&)> read;
    };
    /// Builds the form on the content widget; `context` names the form for translations.
    void BuildForm(const char* context, const QSize& size, std::vector<Row> rows);
    /// The panel's keys, taken application-wide while it is open.
    virtual std::vector<int> PanelKeys() const { return {}; }
    /// Steps an editor for one of the panel's keys; the stepped editor, or null.
    virtual kivo::IntegerEditorWidget* StepByKey(int key);

    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void ShowResetMenu(std::size_t row, const QPoint& at);

    std::unique_ptr<std::weak_ptr<MaskShapeGenerator>> m_generator;
    std::vector<Row> m_rows;
    std::vector<kivo::IntegerEditorWidget*> m_editors;
};

/// The polygon tool's panel: points and roundness.
class MaskPolygonShapeWidget : public MaskShapeWidget {
    Q_OBJECT

public:
    explicit MaskPolygonShapeWidget(QWidget* parent);

protected:
    std::vector<int> PanelKeys() const override;
    kivo::IntegerEditorWidget* StepByKey(int key) override;
};

/// The rounded rectangle tool's panel: the corner radius, whose slider the tool limits to half
/// the target's shorter side.
class MaskRoundedRectShapeWidget : public MaskShapeWidget {
    Q_OBJECT

public:
    explicit MaskRoundedRectShapeWidget(QWidget* parent);
    void SetGenerator(const std::shared_ptr<MaskShapeGenerator>& generator) override;

protected:
    std::vector<int> PanelKeys() const override;
    kivo::IntegerEditorWidget* StepByKey(int key) override;
};

/// The star tool's panel: points, ratio and the two roundnesses.
class MaskStarShapeWidget : public MaskShapeWidget {
    Q_OBJECT

public:
    explicit MaskStarShapeWidget(QWidget* parent);

protected:
    std::vector<int> PanelKeys() const override;
    kivo::IntegerEditorWidget* StepByKey(int key) override;
};

} // namespace kesp::ui::viewer
