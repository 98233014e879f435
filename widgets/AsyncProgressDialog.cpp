/*
 * Puts one caller-supplied function on a private thread and ties the dialog's result to how that
 * function ends. Start hands the work over; when the thread finishes by itself, a call queued to
 * the GUI thread accepts the dialog. Rejecting the dialog takes the other path: the rejected
 * signal leads to Cancel, which raises an atomic flag and then blocks until the thread is done.
 * The worker uses that flag and the dialog's signals while it runs, so the destructor waits for it
 * before anything is freed.
 */
#include "widgets/AsyncProgressDialog.h"

#include "widgets/KespDialogTitleBar.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <QThreadPool>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>

#include <atomic>

namespace kesp::ui::common {
namespace {

constexpr int kNotCancellable = 1;

// Calls the work straight from run() and starts no event loop, so the thread ends, and finished is
// emitted, as soon as the work returns.
class WorkerThread : public QThread {
public:
    std::function<void()> work;

protected:
    void run() override
    {
        if (work)
            work();
    }
};

} // namespace

struct AsyncProgressDialog::Private {
    QWidget* widgetMain = nullptr;
    QLabel* progressLabel = nullptr;
    QProgressBar* progressBar = nullptr;
    QWidget* widgetFooter = nullptr;
    QToolButton* toolButtonCancel = nullptr;
    // Also records that a pool thread was reserved, so the destructor releases one exactly when
    // Start took one.
    bool started = false;
    // Written by Cancel and polled from the worker thread, hence atomic. Nothing sets it back to
    // false.
    std::atomic<bool> cancelled{false};
    WorkerThread worker;

    void SetupUi(QWidget* content)
    {
        if (content->objectName().isEmpty())
            content->setObjectName(QStringLiteral("AsyncProgressDialog"));
        content->resize(400, 116);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
        content->setSizePolicy(policy);
        content->setMinimumSize(360, 0);
        content->setMaximumSize(400, 150);
        content->setProperty("fill-background", QStringLiteral("panel"));
        auto* verticalLayout = new QVBoxLayout(content);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);

        widgetMain = new QWidget(content);
        widgetMain->setObjectName(QStringLiteral("widgetMain"));
        auto* grid = new QGridLayout(widgetMain);
        grid->setObjectName(QStringLiteral("gridLayout_2"));
        grid->setSpacing(6);
        grid->setContentsMargins(12, 12, 12, 12);
        progressLabel = new QLabel(widgetMain);
        progressLabel->setObjectName(QStringLiteral("progressLabel"));
        progressLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        progressLabel->setText(AsyncProgressDialog::tr("<Progress Text>"));
        grid->addWidget(progressLabel, 1, 0);
        progressBar = new QProgressBar(widgetMain);
        progressBar->setObjectName(QStringLiteral("progressBar"));
        progressBar->setValue(0);
        grid->addWidget(progressBar, 2, 0);
        verticalLayout->addWidget(widgetMain);

        widgetFooter = new QWidget(content);
        widgetFooter->setObjectName(QStringLiteral("widgetFooter"));
        widgetFooter->setProperty("fill-important", true);
        auto* footer = new QHBoxLayout(widgetFooter);
        footer->setObjectName(QStringLiteral("horizontalLayout"));
        footer->setContentsMargins(12, 12, 12, 12);
        toolButtonCancel = new QToolButton(widgetFooter);
        toolButtonCancel->setObjectName(QStringLiteral("toolButtonCancel"));
        toolButtonCancel->setEnabled(true);
        toolButtonCancel->setFocusPolicy(Qt::NoFocus);
        toolButtonCancel->setChecked(false);
        toolButtonCancel->setToolButtonStyle(Qt::ToolButtonTextOnly);
        toolButtonCancel->setProperty("icon-image", QString());
        toolButtonCancel->setProperty("special-style", QStringLiteral("bloated"));
        toolButtonCancel->setText(AsyncProgressDialog::tr("Cancel"));
        footer->addWidget(toolButtonCancel);
        footer->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        verticalLayout->addWidget(widgetFooter);
        // Matches slots to children by object name, so it has to run after the names above are
        // set.
        QMetaObject::connectSlotsByName(content);
    }
};

AsyncProgressDialog::AsyncProgressDialog(const QString& title, int mode, QWidget* parent)
    : KespDialog(title, parent, NoFramelessFlags)
    , d(std::make_unique<Private>())
{
    d->SetupUi(ContentWidget());
    if (mode == kNotCancellable) {
        SetRejectEnabled(false);
        TitleBar()->CloseButton()->hide();
        d->toolButtonCancel->setEnabled(false);
    }
    // Keeps the placeholder text out of sight until a non-empty description arrives.
    d->progressLabel->hide();

    connect(d->toolButtonCancel, &QToolButton::clicked, this, &QDialog::reject);
    // Listening to rejected instead of to the button means that other routes into reject() stop
    // the worker too.
    connect(this, &QDialog::rejected, this, &AsyncProgressDialog::Cancel);
    // A cancelled dialog stays rejected even when the end of the work is delivered before
    // exec() has returned.
    connect(&d->worker, &QThread::finished, this, [this] {
        if (!IsCancelled())
            accept();
    });
    connect(this, &AsyncProgressDialog::SetProgressDescription, this, [this](const QString& description) {
        d->progressLabel->setText(description);
        d->progressLabel->setVisible(!description.isEmpty());
    });
    connect(this, &AsyncProgressDialog::SetProgressMax, this,
            [this](int32_t max) { d->progressBar->setRange(0, max); });
    connect(this, &AsyncProgressDialog::SetProgressValue, this,
            [this](int32_t value) { d->progressBar->setValue(value); });

    // Lets the meta-type system resolve the name int32_t to int, the argument type of the progress
    // signals that are queued from the worker to the GUI thread.
    QMetaType::registerNormalizedTypedef("int32_t", QMetaType::Int);
}

AsyncProgressDialog::~AsyncProgressDialog()
{
    // This must come first: destroying a QThread that still runs aborts the program, and the work
    // may still be using the dialog. If Start was not called, the wait returns at once.
    d->worker.wait();
    if (d->started)
        QThreadPool::globalInstance()->releaseThread();
}

void AsyncProgressDialog::Start(std::function<void()> work)
{
    if (d->started)
        return;
    d->started = true;
    // The work has to be stored before start(), because run() reads it in the new thread without a
    // lock.
    d->worker.work = std::move(work);
    d->worker.start(QThread::InheritPriority);
    QThreadPool::globalInstance()->reserveThread();
}

bool AsyncProgressDialog::IsCancelled() const { return d->cancelled.load(); }

void AsyncProgressDialog::Cancel()
{
    // The flag goes up before the wait. In the opposite order, work that polls IsCancelled() would
    // not learn that it should stop, and the unlimited wait below would last until the work had
    // run its full course.
    d->cancelled.exchange(true);
    d->worker.wait(QDeadlineTimer(QDeadlineTimer::Forever));
}

} // namespace kesp::ui::common
