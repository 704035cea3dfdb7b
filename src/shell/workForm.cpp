/*
 * Frames a work screen and decides whether it may give way to another one. Buttons and callbacks
 * run through a guard whose scope lets one handler in at a time; a nested one finds the running
 * flag set and does nothing. When another screen wants the place, leaving() picks the path: go,
 * refuse with a message, or ask first and then cancel inside a scope. Each close that is accepted
 * ends in formClosed.
 */
#include "shell/workForm.h"

#include "shell/u_MenuUtama.h"

#include "host/u_ProsesThread.h"

#include "common/u_EMessage.h"

#include <QCloseEvent>
#include <QPushButton>

namespace
{

constexpr quint8 PlainNumber = 100;
constexpr char LeaveBookingQuestion[] =
    "Booking belum dilunasi. Tinggalkan pembayaran dan buka menu lain?\r\r"
    "[Jika Ya, BOOKING AKAN DIBATALKAN !!!]";
constexpr char HeldBookingText[] =
    "STATUS PEMBAYARAN BOOKING BELUM DIKETAHUI.\r\r"
    "[BOOKING TIDAK DIBATALKAN, LAYAR PEMBAYARAN TETAP TERBUKA]";

} // namespace

TWorkForm::TWorkForm(QWidget *parent, const QString &title)
    : QWidget(parent, Qt::Widget | Qt::FramelessWindowHint), m_header(new TWorkFormHeader(this)),
      m_close(new QPushButton(QStringLiteral("&TUTUP"), this)), m_guard(this)
{
    m_header->setTitle(title);
    connect(m_close, &QPushButton::clicked, this, [this] { dxButton1Click(); });
}

HandlerGuard::Scope::Scope(HandlerGuard &Guard) : m_guard(&Guard), m_window(Guard.m_window)
{
    // A scope that is not entered holds nothing, so its destructor must leave the flag and the
    // hold to the outer scope.
    if (Guard.m_running)
        return;
    Guard.m_running = true;
    m_entered = true;
    TF_ProsesThread::beginHold();
    if (m_window)
        m_repaints.emplace(m_window->window());
}

HandlerGuard::Scope::~Scope()
{
    if (!m_entered)
        return;
    // The handler may have destroyed the window and the guard inside it, so the flag is written
    // only while the window lives; the hold is ended either way.
    if (m_window)
        m_guard->m_running = false;
    TF_ProsesThread::endHold();
}

std::function<void()> HandlerGuard::guarded(std::function<void()> Handler)
{
    // The returned function keeps a bare pointer to this guard and must not be called after the
    // guard is gone.
    return [this, Handler = std::move(Handler)] {
        const Scope scope(*this);
        if (scope.entered())
            Handler();
    };
}

std::function<void()> TWorkForm::guarded(std::function<void()> Handler)
{
    return m_guard.guarded(std::move(Handler));
}

void TWorkForm::setFooterVisible(bool Visible)
{
    if (F_MenuUtama)
        F_MenuUtama->setFooterVisible(Visible);
}

bool TWorkForm::letGoForAnotherScreen()
{
    switch (leaving()) {
    case Leaving::Nothing:
        return true;
    case Leaving::HeldBooking:
        raise();
        ShowMessageCode("U02:I-TR", PlainNumber, HeldBookingText);
        return false;
    case Leaving::DueBooking:
        break;
    }
    // A handler of the form waits on the cashier (a question of its own): it stays.
    if (handlerRunning())
        return false;
    raise();
    // The form can be deleted while the question is up; then no member may be touched, and nothing
    // is left to hide.
    const QPointer<TWorkForm> self(this);
    if (ShowMessageCode("U02:C-DB", PlainNumber, LeaveBookingQuestion) != MessageButton::Ya)
        return false;
    if (!self)
        return true;
    HandlerScope scope(*this);
    if (!scope.entered())
        return false;
    // The state may have moved while the question was up.
    if (leaving() == Leaving::HeldBooking)
        return false;
    // If the booking was settled meanwhile, leaving() gives Nothing and no cancellation is sent.
    if (leaving() == Leaving::DueBooking)
        cancelForAnotherScreen();
    return true;
}

void TWorkForm::dxButton1Click()
{
    setFooterVisible(true);
    close();
}

QString TWorkForm::title() const
{
    return m_header->title();
}

void TWorkForm::setTitle(const QString &title)
{
    m_header->setTitle(title);
}

void TWorkForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_header->setGeometry(0, 0, width(), TWorkFormHeader::DefaultHeight);
    // At least 90 by 28, 8 pixels from the corner: in an 800 by 600 form that size starts at 702,
    // 564.
    const QSize button = m_close->sizeHint().expandedTo(QSize(90, 28));
    m_close->setGeometry(width() - button.width() - 8, height() - button.height() - 8,
                         button.width(), button.height());
}

void TWorkForm::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted())
        emit formClosed();
}
