/*
 * Turns exceptions reported by the render thread into message boxes and decides whether the
 * application can go on. Running out of video or main memory gives a warning and returns to the
 * editor, while other render errors offer to save the project and then end the application.
 * Ending, saving and the main-memory message go through replaceable functions, and the document is
 * held weakly, so each path also copes with its absence.
 */
#include "render/RenderExceptionReporter.h"

#include "common/application/KespDocument.h"
#include "qvtl/gl/QvGLexception.h"
#include "render/GlarnThread.h"
#include "render/RenderManager.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QWidget>

namespace kesp::ui::viewer {

namespace {

constexpr std::int32_t kOutOfVideoMemory = 1285; // GL_OUT_OF_MEMORY

} // namespace

RenderExceptionReporter::RenderExceptionReporter(std::weak_ptr<common::KespDocument> document)
    : m_document(std::move(document))
{
    // Captures a copy of the weak pointer, so the default neither keeps the document alive nor
    // refers to this object.
    m_end = [document = m_document] { EndApplication(document); };
}

RenderExceptionReporter::~RenderExceptionReporter() = default;

void RenderExceptionReporter::Connect(GlarnThread& thread)
{
    connect(&thread, &GlarnThread::RenderException, this, &RenderExceptionReporter::OnRenderException);
    connect(&thread, &GlarnThread::BadAllocException, this, &RenderExceptionReporter::OnBadAllocException);
}

// An empty function leaves the application running after a fatal render error.
void RenderExceptionReporter::SetEndFunction(EndFunction end) { m_end = std::move(end); }

// Until a function is set, the fatal message does not offer to save.
void RenderExceptionReporter::SetSaveFunction(SaveFunction save) { m_save = std::move(save); }

void RenderExceptionReporter::SetOutOfMemoryFunction(MessageFunction show) { m_outOfMemory = std::move(show); }

void RenderExceptionReporter::EndApplication(const std::weak_ptr<common::KespDocument>& document)
{
    // No further frame may be rendered once the user was told the application ends.
    if (auto locked = document.lock()) {
        if (const auto& manager = locked->RenderManager()) {
            if (const auto& thread = manager->Thread())
                thread->Stop();
        }
    }
    // Reached even if the document, manager or thread is gone. It asks the event loop to leave
    // with failure code 1 and then returns to the caller.
    QCoreApplication::exit(1);
}

void RenderExceptionReporter::OnRenderException(const qvtl::gl::QvGLexception& exception)
{
    emit WillShowMessage();
    // The locked pointer keeps the document alive while the modal boxes below run their own event
    // loops.
    const auto document = m_document.lock();
    QWidget* parent = document ? document->MainWindow() : nullptr;
    if (exception.ErrorCode() == kOutOfVideoMemory) {
        QMessageBox::warning(parent, QString(),
                             tr("There is not enough video memory available for the application to render your "
                                "project.\n\nPlease close any other GPU-accelerated applications or games and try "
                                "again.\n\nYou can also try decreasing your project's resolution and color bit "
                                "depth."),
                             QMessageBox::Ok);
        // Returns before the save question and the end function, so the user can free video memory
        // and continue.
        return;
    }
    if (!document || !m_save) {
        // Nothing is left to save, or nothing can save it: say why the application ends, and end.
        QMessageBox::critical(parent, QString(),
                              tr("An OpenGL error occurred when trying to render your project and the application "
                                 "must now exit."),
                              QMessageBox::Ok);
    } else {
        const QMessageBox::StandardButton answer =
            QMessageBox::critical(parent, QString(),
                                  tr("An OpenGL error occurred when trying to render your project and the "
                                     "application must now exit.\n\nDo you want to save your project first?"),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        // Saving comes before the end function, which stops the render thread. The application
        // ends whichever answer is given.
        if (answer == QMessageBox::Yes)
            m_save(document, parent);
    }
    if (m_end)
        m_end();
}

void RenderExceptionReporter::OnBadAllocException(const std::bad_alloc&)
{
    emit WillShowMessage();
    const auto document = m_document.lock();
    if (!document)
        return; // no window is left to own the box; the editor goes on
    const QString text = tr("There is not enough memory available for the application to continue running.\n\n"
                            "Please close some other applications and try again.");
    // A replacement gets the same parent window and text as the standard box.
    if (m_outOfMemory)
        m_outOfMemory(document->MainWindow(), text);
    else
        QMessageBox::critical(document->MainWindow(), QString(), text, QMessageBox::Ok);
}

} // namespace kesp::ui::viewer
