/*
 * Lets the user choose between printing the whole report and a page range, and hands the choice to
 * the viewer that owns the dialog. Each showing starts again from the "all pages" choice with
 * empty fields. Touching a page field switches to the range choice through the event filter. The
 * print button closes the dialog at once for all pages, but for a range only after the typed
 * numbers pass the check.
 */
#include "common/u_BatasCetakLap.h"

#include "common/uHeaderStrip.h"
#include "common/u_EMessage.h"
#include "common/u_Laporan.h"

#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include <optional>

namespace
{

// A page number as typed: digits with optional blanks around; nullopt for anything else.
std::optional<int> pageNumber(const QLineEdit *Edit)
{
    // toInt also fails on empty text and on numbers too large for an int, so both give nullopt.
    bool ok = false;
    const int value = Edit->text().trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

// Viewer is both the Qt parent and the target of the results; it must not be null, because the
// button handlers dereference it.
TF_BatasCetakLap::TF_BatasCetakLap(TF_Laporan *Viewer)
    : QDialog(Viewer, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_viewer(Viewer)
{
    setObjectName(QStringLiteral("F_BatasCetakLap"));
    setWindowTitle(QStringLiteral("Batas Pencetakan"));
    setModal(true);

    cntHeader = new THeaderStrip(this, QStringLiteral(" BATAS PERCETAKAN "));
    cntHeader->setObjectName(QStringLiteral("cntHeader"));
    rbDefault = new QRadioButton(QStringLiteral("Default (cetak semua)"), this);
    rbDefault->setObjectName(QStringLiteral("rbDefault"));
    rbCustom = new QRadioButton(QStringLiteral("Dari Hal"), this);
    rbCustom->setObjectName(QStringLiteral("rbCustom"));
    edFrom = new QLineEdit(this);
    edFrom->setObjectName(QStringLiteral("edFrom"));
    lblTo = new QLabel(QStringLiteral("Sampai Hal"), this);
    edTo = new QLineEdit(this);
    edTo->setObjectName(QStringLiteral("edTo"));
    buCetak = new QPushButton(QStringLiteral("&Cetak"), this);
    buCetak->setObjectName(QStringLiteral("buCetak"));
    buCetak->setDefault(true);
    buBatal = new QPushButton(QStringLiteral("&Batal"), this);
    buBatal->setObjectName(QStringLiteral("buBatal"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(cntHeader);
    auto *grid = new QGridLayout;
    grid->setContentsMargins(12, 8, 12, 4);
    grid->addWidget(rbDefault, 0, 0, 1, 4);
    grid->addWidget(rbCustom, 1, 0);
    grid->addWidget(edFrom, 1, 1);
    grid->addWidget(lblTo, 1, 2);
    grid->addWidget(edTo, 1, 3);
    layout->addLayout(grid);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(buCetak);
    buttons->addWidget(buBatal);
    buttons->addSpacing(12);
    layout->addLayout(buttons);

    // QLineEdit has no signal for a click or for gaining focus, so the dialog watches the events
    // of both fields itself.
    edFrom->installEventFilter(this);
    edTo->installEventFilter(this);
    connect(buCetak, &QPushButton::clicked, this, &TF_BatasCetakLap::buCetakClick);
    connect(buBatal, &QPushButton::clicked, this, &TF_BatasCetakLap::buBatalClick);
    connect(rbCustom, &QRadioButton::clicked, this, &TF_BatasCetakLap::rbCustomClick);
}

void TF_BatasCetakLap::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TF_BatasCetakLap::FormShow()
{
    // The radio buttons share a parent and are therefore exclusive, so this also unchecks
    // rbCustom.
    rbDefault->setChecked(true);
    edFrom->clear();
    edTo->clear();
    adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

bool TF_BatasCetakLap::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edFrom || watched == edTo) {
        // A press on a field that already has the focus brings no FocusIn, so both events are
        // handled.
        if (event->type() == QEvent::MouseButtonPress)
            edFromClick();
        else if (event->type() == QEvent::FocusIn)
            edFromEnter();
    }
    // The event is passed on, so the field still places its cursor and takes the focus.
    return QDialog::eventFilter(watched, event);
}

void TF_BatasCetakLap::edFromClick()
{
    rbCustom->setChecked(true);
}

void TF_BatasCetakLap::edFromEnter()
{
    rbCustom->setChecked(true);
}

void TF_BatasCetakLap::rbCustomClick()
{
    // Focusing edFrom comes back through the filter to edFromEnter, which finds rbCustom already
    // checked; setChecked does not emit clicked, so there is no loop.
    if (rbCustom->isChecked())
        edFrom->setFocus();
}

bool TF_BatasCetakLap::takeRange()
{
    const int pageCount = m_viewer->PageCount;
    const std::optional<int> from = pageNumber(edFrom);
    // The first page is required, and with a PageCount of 0 no number passes.
    if (!rbCustom->isChecked() || !from || *from < 1 || *from > pageCount) {
        ShowMessageCode("F16:I_TR", 9, InvalidPageRangeText);
        return false;
    }
    // An empty last page means up to the end of the report.
    int to = pageCount;
    if (!edTo->text().trimmed().isEmpty()) {
        const std::optional<int> typed = pageNumber(edTo);
        if (!typed || *typed < *from) {
            ShowMessageCode("F16:I_TR", 9, InvalidPageRangeText);
            return false;
        }
        // A last page beyond the end is cut, not refused: with 5 pages, 3 to 9 becomes 3 to 5,
        // while 3 to 2 is refused above.
        to = qMin(*typed, pageCount);
    }
    // The range is written only after all checks, so a refused entry leaves the viewer's earlier
    // range as it was.
    m_viewer->RangeMode = 2;
    m_viewer->FromPage = *from;
    m_viewer->ToPage = to;
    return true;
}

void TF_BatasCetakLap::buCetakClick()
{
    m_viewer->PrintConfirmed = 1;
    if (rbDefault->isChecked()) {
        // Mode 1 leaves FromPage and ToPage untouched, so they may still hold an earlier range.
        m_viewer->RangeMode = 1;
        accept();
        return;
    }
    if (takeRange())
        accept();
}

void TF_BatasCetakLap::buBatalClick()
{
    m_viewer->PrintConfirmed = 0;
    reject();
}
