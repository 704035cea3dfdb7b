// The splash form shown while the start-up steps run: settings, local tables, terminal
// identity, connection profile, log folder.
#pragma once

#include <QByteArray>
#include <QWidget>

class QLabel;
class QProgressBar;

class TF_Splash : public QWidget
{
    Q_OBJECT
public:
    explicit TF_Splash(QWidget *parent = nullptr);

    // laProses := Text, gaProses := Percent, Text to the activity log, then one turn of the
    // event loop so that the splash repaints.
    void ShowStep(int Percent, const QByteArray &Text);
    // The registry settings (LoadSettings of registrySettings.h) with this form's steps.
    bool LoadSettings();
    // Step 68 and the connection profile with the administration endpoint; false after the
    // profile's own message.
    bool FetchConnectionProfile();
    // The start-up steps; false ends the program without a login.
    bool RunStartup();

    QLabel *Img_splash2;
    QProgressBar *gaProses;
    QLabel *laProses;
    QLabel *txtVersiSplash;

protected:
    void showEvent(QShowEvent *event) override;
    // The cashier cannot close the splash; the start-up frees it.
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
};

// The first of the receipt fonts that is installed ("lucida console", "Courier New",
// "Courier", "Andale Mono"), as the list names it; empty when none is.
QByteArray installedReceiptFont();
