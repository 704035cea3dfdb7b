#pragma once

// Driving a list screen through whole runs: the world's payment point, every box answered, a
// product chosen as the cashier does, a day of its own for each run and the Enter key.

#include "common/dialogHook.h"

#include "platform/uProgramClock.h"

#include "benchPoint.h"
#include "cashierInput.h"
#include "cashierFixture.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>
#include <QWidget>

// "Cetak Rekening ?" is confirmed, every box closed.
class ConfirmAll : public DialogHook
{
public:
    quint8 messageBox(const MessageBoxContent &) override
    {
        ++boxes;
        return MessageButton::OK;
    }
    DialogAnswer standardDialog(const DialogRequest &) override
    {
        ++dialogs;
        return {QMessageBox::Ok, {}};
    }
    int boxes = 0;
    int dialogs = 0;
};

// The product whose entry ends with its code, chosen in the screen's product list.
template <class Screen> void chooseProduct(Screen &screen, const QByteArray &code)
{
    for (int i = 0; i < screen.cbxProduk->count(); ++i) {
        if (screen.cbxProduk->itemText(i).endsWith(QString::fromLatin1(code))) {
            screen.cbxProduk->setCurrentIndex(i);
            screen.cbxProdukChange(i);
            return;
        }
    }
}

// Every run pays on a day of its own: the day's journal holds a customer paid once.
inline void nextDay()
{
    static int day = 0;
    SetProgramClockForTest(testsupport::FixedNow.addDays(++day));
}


