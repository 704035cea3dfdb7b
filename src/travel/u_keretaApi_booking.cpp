/*
 * Asks for the orderer's phone and the number of tickets below a summary of the chosen train. The
 * caller sets the summary, runs the dialog and then reads the phone and the counts, which are kept
 * nowhere but in the edits, so they must be read before the dialog is destroyed. It ends as
 * accepted only after the entries pass the checks and the cashier confirms.
 */
#include "travel/u_keretaApi_booking.h"

#include "travel/dropKeys.h"
#include "travel/upDown.h"

#include "products/oldTrain.h"

#include "shell/widgetKit.h"

#include "common/typedText.h"
#include "common/uTravelState.h"
#include "common/u_EMessage.h"

#include "vkunit/vkUtility.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using widgetkit::named;

namespace
{

constexpr char InfoCode[] = "U02:I-TR";
constexpr char QuestionCode[] = "U02:C-DB";
constexpr quint8 BookingQuestion = 40;
// Limits typing only; a shorter number can still be entered and is left to the checks in
// dxButton1Click().
constexpr int PhoneLength = 13;

int countOf(const QLineEdit *Edit)
{
    return ToInt(Edit->text().toLatin1());
}

} // namespace

Tf_kai_book::Tf_kai_book(QWidget *parent) : TTravelDialog(parent)
{
    setObjectName(QStringLiteral("Tf_kai_book"));
    setWindowTitle(QStringLiteral(".:: PROSES PEMESANAN TIKET KERETA API ::."));
    auto *layout = new QVBoxLayout(this);

    Memo1 = named(new QPlainTextEdit(this), "Memo1");
    Memo1->setReadOnly(true);
    new DropKeys(Memo1);
    Memo1->setFont(QFont(QStringLiteral("Courier New"), 9));
    Memo1->setMinimumSize(420, 170);
    layout->addWidget(Memo1);

    auto *entries = new QGridLayout;
    layout->addLayout(entries);
    txt_NoTelp = named(new QLineEdit(this), "txt_NoTelp");
    txt_NoTelp->setMaxLength(PhoneLength);
    keepDigitsOnly(txt_NoTelp);
    guardTypedText(txt_NoTelp, QStringLiteral("No.Telp Pemesan"), messageBoxReport(InfoCode));
    txt_NamePurchase = named(new QLineEdit(this), "txt_NamePurchase");
    txt_NamePurchase->setVisible(false);
    // The cashier cannot change the hidden child count, so children() stays at the preset 0, yet
    // it still goes into the check and the booking.
    txtRpAnak = named(new QLineEdit(QStringLiteral("0"), this), "txtRpAnak");
    txtRpAnak->setVisible(false);
    entries->addWidget(new QLabel(QStringLiteral("No.Telp Pemesan :"), this), 0, 0);
    entries->addWidget(txt_NoTelp, 0, 1, 1, 4);

    // Builds one count field with its up and down buttons and stores the button pair through the
    // pointer given. The buttons' object names come from the pair's name: "UpDownBayi" gives
    // "UpDownBayiUp" and "UpDownBayiDown".
    const auto count = [this](const char *name, const char *upDownName, const char *preset,
                              TUpDown **upDown) {
        auto *edit = named(new QLineEdit(QString::fromLatin1(preset), this), name);
        // One digit, matching the range 0 to 9 of the buttons; a wider range needs a longer field
        // as well.
        edit->setMaxLength(1);
        edit->setMaximumWidth(36);
        keepDigitsOnly(edit);
        *upDown = named(new TUpDown(this), upDownName);
        (*upDown)->setAssociate(edit);
        (*upDown)->setRange(0, 9);
        (*upDown)->upButton()->setObjectName(QLatin1String(upDownName) + QStringLiteral("Up"));
        (*upDown)->downButton()->setObjectName(QLatin1String(upDownName) + QStringLiteral("Down"));
        return edit;
    };
    // An untouched dialog stands for one adult and no infant.
    txtRpDewasa = count("txtRpDewasa", "UpDownDewasa", "1", &UpDownDewasa);
    txtRpBayi = count("txtRpBayi", "UpDownBayi", "0", &UpDownBayi);
    entries->addWidget(new QLabel(QStringLiteral("Jumlah Tiket :"), this), 1, 0);
    auto *counts = new QHBoxLayout;
    counts->addWidget(new QLabel(QStringLiteral("Dewasa"), this));
    counts->addWidget(txtRpDewasa);
    counts->addWidget(UpDownDewasa);
    counts->addSpacing(16);
    counts->addWidget(new QLabel(QStringLiteral("Bayi"), this));
    counts->addWidget(txtRpBayi);
    counts->addWidget(UpDownBayi);
    counts->addStretch();
    entries->addLayout(counts, 1, 1, 1, 4);

    auto *buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    dxButton1 = named(new QPushButton(QStringLiteral("&Booking"), this), "dxButton1");
    dxButton2 = named(new QPushButton(QStringLiteral("B&atal"), this), "dxButton2");
    buttons->addStretch();
    buttons->addWidget(dxButton1);
    buttons->addWidget(dxButton2);
    connect(dxButton1, &QPushButton::clicked, this, guarded([this] { dxButton1Click(); }));
    connect(dxButton2, &QPushButton::clicked, this, guarded([this] { dxButton2Click(); }));
}

void Tf_kai_book::setSummary(const QByteArrayList &Lines)
{
    Memo1->setPlainText(QString::fromLatin1(Lines.join('\n')));
}

QByteArray Tf_kai_book::phone() const
{
    return txt_NoTelp->text().toLatin1();
}

int Tf_kai_book::adults() const
{
    return countOf(txtRpDewasa);
}

int Tf_kai_book::children() const
{
    return countOf(txtRpAnak);
}

int Tf_kai_book::infants() const
{
    return countOf(txtRpBayi);
}

void Tf_kai_book::showEvent(QShowEvent *event)
{
    TTravelDialog::showEvent(event);
    FormShow();
}

void Tf_kai_book::FormShow()
{
    // Both train menus set the flag: the orderer is asked for the phone, not the name.
    txt_NoTelp->setVisible(TrainMenuFlag);
    txt_NamePurchase->setVisible(false);
    // Done at each show, so that typing starts in the phone field.
    txt_NoTelp->setFocus();
}

void Tf_kai_book::dxButton1Click()
{
    const TypedTextReport report = messageBoxReport(InfoCode);
    // The checks run from the typed text to the counts to the question, so the cashier confirms
    // only entries that have passed. A failed check leaves the dialog open with its entries.
    if (!checkTypedText({{txt_NoTelp, QStringLiteral("No.Telp Pemesan")}}, report))
        return;
    // Adults and children are checked as one number, infants apart: 2 adults and 1 infant go in as
    // 2 and 1. A refusal over the phone puts the cursor there, any other in the adult count.
    if (const auto refusal = checkBookingCounts(phone(), adults() + children(), infants())) {
        ShowMessageCode(InfoCode, 100, refusal->text);
        (refusal->focus == TCountRefusal::Focus::Phone ? txt_NoTelp : txtRpDewasa)->setFocus();
        return;
    }
    // Any answer but "Ya" goes back to the dialog with the entries kept.
    if (ShowMessageCode(QuestionCode, BookingQuestion, QByteArray()) != MessageButton::Ya)
        return;
    // The search form asks the host for the booking only on this result.
    leave(QDialog::Accepted);
}

void Tf_kai_book::dxButton2Click()
{
    // Leaves without checks or a question; the search form then sends nothing.
    leave(QDialog::Rejected);
}
