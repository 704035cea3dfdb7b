/*
 * Asks the cashier to confirm leaving, tells the host about the logout and brings the program
 * down. ShowLogoutDialog places a TF_Logout over the main window and runs it modally. The
 * confirming button sends the logout request, accepts the dialog, stops the main window's Timer2
 * and calls EndProgram, while the other button only rejects. EndProgram marks the run as ending
 * and then calls the installed hook, or quits the application when there is none. Mark and hook
 * are shared by the whole process.
 */
#include "shell/u_Logout.h"

#include "shell/u_MenuUtama.h"
#include "shell/widgetKit.h"

#include "common/uColors.h"
#include "common/uSharedState.h"
#include "host/adminCodes.h"
#include "host/u_DM.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace
{

std::function<void()> &endHook()
{
    static std::function<void()> hook;
    return hook;
}

bool ending = false;

} // namespace

void EndProgram()
{
    // Set before the hook or the exit, so code run from either already sees ProgramEnding() as
    // true.
    ending = true;
    if (endHook())
        endHook()();
    else
        QCoreApplication::exit(0);
}

void setEndProgramHook(std::function<void()> Hook)
{
    endHook() = std::move(Hook);
    // A new hook also starts a new run: without this, the mark left by an earlier EndProgram would
    // still be seen.
    ending = false;
}

bool ProgramEnding()
{
    return ending;
}

TF_Logout::TF_Logout(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    using widgetkit::named;
    using widgetkit::plainLabel;
    setObjectName(QStringLiteral("F_Logout"));
    setWindowTitle(QStringLiteral("Konfirmasi"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, workFormColor());
    setPalette(palette);
    setStyleSheet(QStringLiteral("TF_Logout { border: 1px solid #2f62b6; }"));

    lblJudul = plainLabel(this, "lblJudul", QStringLiteral("K O N F I R M A S I"));
    lblJudul->setAlignment(Qt::AlignCenter);
    lblJudul->setStyleSheet(QStringLiteral("font: bold 12pt; color: #1e3f7a;"));
    lblTanya =
        plainLabel(this, "lblTanya", QStringLiteral("APAKAH ANDA INGIN MENUTUP APLIKASI  ?"));
    lblTanya->setStyleSheet(QStringLiteral("font-weight: bold;"));
    lblTutup =
        plainLabel(this, "lblTutup", QStringLiteral("TUTUP               : TUTUP APLIKASI "));
    lblKembali =
        plainLabel(this, "lblKembali", QStringLiteral("KEMBALI           : KEMBALI KE MENU UTAMA"));
    buIstirahat = named(new QPushButton(QStringLiteral("&TUTUP"), this), "buIstirahat");
    buBatal = named(new QPushButton(QStringLiteral("&KEMBALI"), this), "buBatal");
    buIstirahat->setDefault(true);
    buBatal->setAutoDefault(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(lblJudul);
    layout->addSpacing(8);
    layout->addWidget(lblTanya);
    layout->addWidget(lblTutup);
    layout->addWidget(lblKembali);
    layout->addSpacing(8);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(buIstirahat);
    buttons->addWidget(buBatal);
    layout->addLayout(buttons);

    connect(buIstirahat, &QPushButton::clicked, this, &TF_Logout::buIstirahatClick);
    connect(buBatal, &QPushButton::clicked, this, &TF_Logout::buBatalClick);
}

void TF_Logout::buIstirahatClick()
{
    // Sent once; no answer, a refusal or a failed connection still ends the work period.
    if (!m_sent) {
        // Marked before the request goes out, so a second run of this handler during the exchange
        // does not send the logout again.
        m_sent = true;
        QByteArray ignored;
        dataModule().SendAdminRequest(TerminalIdentityCode, AdminCode::Logout, false, ignored);
    }
    // Only records the result and tells the modal loop to stop; exec() returns after this handler,
    // so the lines below still run first.
    accept();
    if (F_MenuUtama)
        F_MenuUtama->Timer2->stop();
    EndProgram();
}

void TF_Logout::buBatalClick()
{
    reject();
}

bool ShowLogoutDialog()
{
    TF_Logout dialog(F_MenuUtama);
    // The size must be settled before the width is used for centring below.
    dialog.adjustSize();
    if (const TF_MenuUtama *w = F_MenuUtama) {
        // With heights of 30, 40 and 60 the top is 132. With a middle area 800 wide, a dialog 400
        // wide and a left panel of 150, the left is 200 + 150 = 350. Both are relative to the main
        // window, hence mapToGlobal.
        const int top = w->ImCaption->height() + w->Panel1->height() + w->pAtas->height() + 2;
        const int left = (w->ptengah->width() - dialog.width()) / 2 + w->pkiri->width();
        dialog.move(w->mapToGlobal(QPoint(left, top)));
    } else if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        dialog.move(screen->geometry().center() - dialog.rect().center());
    }
    return dialog.exec() == QDialog::Accepted;
}
