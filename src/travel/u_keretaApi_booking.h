// The older train flow's booking dialog, Tf_kai_book: the chosen train's summary, the orderer's
// phone and the ticket counts; "&Booking" checks them and asks before the first booking is sent
// (by the search form, which opened it). Left only through its two buttons.
#pragma once

#include "travel/travelDialog.h"

#include <QByteArray>
#include <QList>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TUpDown;

class Tf_kai_book : public TTravelDialog
{
    Q_OBJECT
public:
    explicit Tf_kai_book(QWidget *parent = nullptr);

    QPlainTextEdit *Memo1;
    QLineEdit *txt_NoTelp;
    QLineEdit *txtRpDewasa;
    TUpDown *UpDownDewasa;
    QLineEdit *txtRpBayi;
    TUpDown *UpDownBayi;
    QLineEdit *txt_NamePurchase; // hidden, stays empty
    QLineEdit *txtRpAnak;        // hidden, stays 0
    QPushButton *dxButton1;
    QPushButton *dxButton2;

    // The summary lines, set before the dialog is shown.
    void setSummary(const QByteArrayList &Lines);

    // What the cashier confirmed.
    QByteArray phone() const;
    int adults() const;
    int children() const;
    int infants() const;

    void FormShow();
    // "&Booking": the checks, then the question; yes closes the dialog confirmed.
    void dxButton1Click();
    // "B&atal": closed, nothing booked.
    void dxButton2Click();

protected:
    void showEvent(QShowEvent *event) override;
};
