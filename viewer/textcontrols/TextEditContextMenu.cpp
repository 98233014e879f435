/*
 * Builds the menu of a text box under editing, runs it and carries out the chosen entry. BuildMenu
 * stores an Entry number in each action's data, and Perform reads that number back, so the two
 * must agree on the enum. Clipboard work goes to TextTools, mode changes to ConvertMode, and a
 * size accepted in the properties dialog to ApplySize. Since the proxy is held weakly, each
 * operation locks it again and does nothing once it or its model is gone.
 */
#include "viewer/textcontrols/TextEditContextMenu.h"

#include "commands/LayerEditCommands.h"
#include "common/AssetInfo.h"
#include "common/CommonModel.h"
#include "common/NearlyEqual.h"
#include "common/application/KespDocument.h"
#include "dialogs/TextSettingsDialog.h"
#include "engines/glarn/text/GlarnTextData.h"
#include "engines/ledra/text/TextBox.h"
#include "render/TimelineProxy.h"
#include "text/TextTools.h"
#include "text/commands/TextParagraphCmd.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPointer>

#include <cmath>

namespace kesp::ui::viewer {

namespace {

using common::TextTools;

QString Tr(const char* text) { return QCoreApplication::translate("TextEditContextMenu", text); }

// Starts at 1 because an action without data reads as 0, which Perform passes over.
enum Entry { EntryCut = 1, EntryCopy, EntryPaste, EntryConvert, EntryProperties };

bool Pastable(const QMimeData* data)
{
    return data && (data->hasFormat(TextTools::TokensMimeType()) || data->hasText());
}

} // namespace

AbstractContextMenu::~AbstractContextMenu() = default;

TextEditContextMenu::TextEditContextMenu(const std::shared_ptr<TimelineProxy>& proxy,
                                         std::shared_ptr<ledra::TextBox> box)
    : m_proxy(proxy)
    , m_box(std::move(box))
{
}

TextEditContextMenu::~TextEditContextMenu() = default;

std::unique_ptr<QMenu> TextEditContextMenu::BuildMenu() const
{
    auto menu = std::make_unique<QMenu>();
    const auto add = [&](const char* text, Entry entry, bool enabled) {
        QAction* action = menu->addAction(Tr(text));
        action->setData(int(entry));
        action->setEnabled(enabled);
    };
    // Both ends must be set; a box with one end, or no box at all, leaves "Cut" and "Copy"
    // disabled.
    const bool selection = m_box && m_box->SelectionStart(false) && m_box->SelectionEnd(false);
    const QClipboard* clipboard = QGuiApplication::clipboard();
    add("Cut", EntryCut, selection);
    add("Copy", EntryCopy, selection);
    add("Paste", EntryPaste, clipboard && Pastable(clipboard->mimeData()));
    menu->addSeparator();
    if (!m_restricted && m_box) {
        const bool paragraph = m_box->Mode() == ledra::TextBox::TextMode_Paragraph;
        add(paragraph ? "Convert to Point Text" : "Convert to Paragraph Text", EntryConvert, true);
        if (paragraph)
            add("Properties", EntryProperties, true);
    }
    return menu;
}

void TextEditContextMenu::Show()
{
    const auto menu = BuildMenu();
    // The chosen action belongs to the menu, so the menu must live until Perform has read it. A
    // dismissed menu gives null, which Perform ignores.
    Perform(menu->exec(QCursor::pos()));
}

void TextEditContextMenu::Perform(const QAction* chosen)
{
    const auto proxy = m_proxy.lock();
    const auto model = proxy ? proxy->Model() : nullptr;
    if (!chosen || !chosen->isEnabled() || !model || !m_box)
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    switch (chosen->data().toInt()) {
    case EntryCut:
        // The clipboard takes ownership of the data it is given.
        if (QMimeData* data = TextTools::CutText(model, m_box); data && clipboard)
            clipboard->setMimeData(data);
        break;
    case EntryCopy:
        if (clipboard)
            clipboard->setMimeData(TextTools::CreateTokensMimeData(m_box));
        break;
    case EntryPaste:
        // Tested again because the clipboard may have changed while the menu was open.
        if (clipboard && Pastable(clipboard->mimeData()))
            TextTools::PasteText(model, m_box, clipboard->mimeData());
        break;
    case EntryConvert: ConvertMode(); break;
    case EntryProperties: {
        const auto document = proxy->Document();
        if (!document)
            return;
        // The dialog may outlive nothing of ours: it runs and ends here.
        common::TextSettingsDialog dialog(document->Project(), m_box, document->MainWindow());
        // The dialog lives on the stack, so Qt must not delete it when it closes.
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        // The size is applied from the signal, while exec is still running and the dialog still
        // exists.
        connect(&dialog, &common::TextSettingsDialog::SignalFinished, this,
                [this](const common::TextBoxInfo& info) { ApplySize(info.width, info.height); });
        dialog.exec();
        break;
    }
    default: break;
    }
}

void TextEditContextMenu::ConvertMode()
{
    const auto proxy = m_proxy.lock();
    const auto model = proxy ? proxy->Model() : nullptr;
    if (!model || !m_box)
        return;
    // Any mode other than paragraph is converted to paragraph, matching the label chosen in
    // BuildMenu.
    const int target = m_box->Mode() == ledra::TextBox::TextMode_Paragraph ? ledra::TextBox::TextMode_Point
                                                                           : ledra::TextBox::TextMode_Paragraph;
    common::TextTools::ConvertTextBoxMode(model, m_box, target);
}

void TextEditContextMenu::ApplySize(float width, float height)
{
    const auto proxy = m_proxy.lock();
    const auto model = proxy ? proxy->Model() : nullptr;
    if (!model || !m_box || common::SizeNearlyEqual(common::TextBoxInfo{width, height}, *m_box))
        return;
    common::CommonModel::Push(model, new common::EditTextLayerCmd(model, m_box, common::TextBoxInfo{width, height}));
}

} // namespace kesp::ui::viewer
