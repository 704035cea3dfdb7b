// The booking forms' body (train and plane): a scroll box that holds the summary page above the
// orderer's group and the passengers, so a booking of many passengers scrolls while the form's
// buttons stay in view.
#pragma once

#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <initializer_list>
#include <utility>

struct BookingColumn {
    QScrollArea *box;   // "scrollBox"
    QWidget *inside;    // the parent of what the column holds
    QVBoxLayout *column;
    QTextBrowser *page; // "wbInfo", PageHeight high, its links not followed
};

// The scroll box added to Layout (the form's own); inside it the column with Margin all round
// and the page on top.
inline BookingColumn addBookingColumn(QWidget *Form, QVBoxLayout *Layout, int PageHeight, int Margin)
{
    BookingColumn c;
    c.box = new QScrollArea(Form);
    c.box->setObjectName(QStringLiteral("scrollBox"));
    c.box->setWidgetResizable(true);
    Layout->addWidget(c.box, 1);
    c.inside = new QWidget;
    c.column = new QVBoxLayout(c.inside);
    c.column->setContentsMargins(Margin, Margin, Margin, Margin);
    c.box->setWidget(c.inside);
    c.page = new QTextBrowser(c.inside);
    c.page->setObjectName(QStringLiteral("wbInfo"));
    c.page->setOpenLinks(false);
    c.page->setFixedHeight(PageHeight);
    c.column->addWidget(c.page);
    return c;
}

// The orderer's rows: each caption in front of its field.
inline void addCaptionRows(QGridLayout *Grid, QWidget *LabelParent,
                           std::initializer_list<std::pair<const char *, QWidget *>> Rows)
{
    int row = 0;
    for (const auto &[caption, field] : Rows) {
        Grid->addWidget(new QLabel(QString::fromLatin1(caption), LabelParent), row, 0);
        Grid->addWidget(field, row++, 1);
    }
}
