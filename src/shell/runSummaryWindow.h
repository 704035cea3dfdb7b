// The scrollable window of a payment run's summary, and of the notice of a run that a crash left
// open: the text in a fixed font, read-only, and "&OK". Modal; object name "frmRunSummary".
#pragma once

#include <QByteArray>
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class TRunSummaryWindow : public QDialog
{
    Q_OBJECT
public:
    TRunSummaryWindow(const QByteArray &Title, const QByteArray &Text, QWidget *Parent = nullptr);

    QPlainTextEdit *text() const { return m_text; }
    QPushButton *okButton() const { return m_ok; }

    // Shows the window and returns when the cashier closes it.
    static void show(const QByteArray &Title, const QByteArray &Text, QWidget *Parent = nullptr);

private:
    QPlainTextEdit *m_text;
    QPushButton *m_ok;
};
