// The frame of every screen of the main window's work area: a borderless form with a painted
// header strip and a "&TUTUP" button. Closing only hides the form; the main window frees it when
// its menu action opens it anew.
#pragma once

#include <QString>
#include <QWidget>

class QPushButton;

// The header strip: a one-pixel grey line on every second row and the title, centred on one
// line in Tahoma 8 bold on a patch of the form's colour, cut with an ellipsis when too long.
class TWorkFormHeader : public QWidget
{
    Q_OBJECT
public:
    explicit TWorkFormHeader(QWidget *parent);

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    // The title's font (screens that paint a bigger or different title change it).
    void setTitleFont(const QFont &font);

    static constexpr int DefaultHeight = 22;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    QFont m_font;
};

class TWorkForm : public QWidget
{
    Q_OBJECT
public:
    explicit TWorkForm(QWidget *parent = nullptr, const QString &title = QString());

    TWorkFormHeader *headerStrip() const { return m_header; }
    QPushButton *closeButton() const { return m_close; }
    QString title() const;
    void setTitle(const QString &title);

signals:
    // After "&TUTUP" or any other close; the form is hidden, not freed.
    void formClosed();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    TWorkFormHeader *m_header;
    QPushButton *m_close;
};
