#include "dialogs/LibraryWebView.h"

#include <QPointer>

namespace kesp::ui::common {
namespace {

QPointer<LibraryWebView>& SharedView()
{
    static QPointer<LibraryWebView> view;
    return view;
}

} // namespace

LibraryWebView::LibraryWebView(const std::shared_ptr<KespDocument>& document, QWidget* parent)
    : QWidget(parent)
    , m_document(document)
{
}

LibraryWebView::~LibraryWebView() = default;

LibraryWebView* LibraryWebView::Shared() { return SharedView().data(); }

void LibraryWebView::SetShared(LibraryWebView* view) { SharedView() = view; }

} // namespace kesp::ui::common
