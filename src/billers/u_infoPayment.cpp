/*
 * Shows the outcome of a payment run as one rich text page inside a modal window of fixed size.
 * The constructor copies lines and totals, builds the widgets and lets FormCreate make the list
 * that FormShow and resultLines() read. The page is written when the window is shown, and OK
 * closes it as accepted.
 */
#include "billers/u_infoPayment.h"

#include "products/multipaymentRows.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

namespace
{

constexpr int LinePixels = 17;
constexpr int LabelWidth = 661;

} // namespace

Tf_infoMultiPayment::Tf_infoMultiPayment(const QByteArrayList &Lines, const RunTotals &Totals,
                                         QWidget *parent)
    : QDialog(parent), m_lines(Lines), m_totals(Totals)
{
    setObjectName(QStringLiteral("f_infoMultiPayment"));
    setWindowTitle(QString::fromLatin1(MultipaymentResultTitle));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    lblInfo = new QLabel(ScrollBox);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    // Only the window's own tags are markup: every host text in it is escaped.
    lblInfo->setTextFormat(Qt::RichText);
    lblInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblInfo->setWordWrap(true);
    ScrollBox->setWidget(lblInfo);
    // The label must keep the size FormShow gives it; a resizable content widget would be fitted
    // to the viewport instead.
    ScrollBox->setWidgetResizable(false);
    layout->addWidget(ScrollBox, 1);
    btnBooking = new QPushButton(QStringLiteral("&OK"), this);
    btnBooking->setObjectName(QStringLiteral("btnBooking"));
    connect(btnBooking, &QPushButton::clicked, this, [this] { btnBookingClick(); });
    layout->addWidget(btnBooking, 0, Qt::AlignRight);
    FormCreate();
}

Tf_infoMultiPayment::~Tf_infoMultiPayment()
{
    FormDestroy();
}

void Tf_infoMultiPayment::FormCreate()
{
    ResultLines = new QByteArrayList(m_lines);
    setFixedSize(LabelWidth + 60, 460);
}

void Tf_infoMultiPayment::FormDestroy()
{
    delete ResultLines;
    // With the pointer null a second call deletes nothing, but resultLines() may not be used from
    // here on.
    ResultLines = nullptr;
}

void Tf_infoMultiPayment::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window, and do not refill or recentre it.
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void Tf_infoMultiPayment::FormShow()
{
    lblInfo->setText(QString::fromLatin1(multipayment::resultPage(*ResultLines, m_totals)));
    // The amounts and the advice stand under the lines.
    const int lines = int(ResultLines->size()) + 8;
    // The larger of two heights wins: the wrapped text's, or 17 pixels a line, so 10 result lines
    // give at least (10 + 8) * 17 = 306.
    lblInfo->resize(LabelWidth, lblInfo->heightForWidth(LabelWidth) > lines * LinePixels
                                    ? lblInfo->heightForWidth(LabelWidth)
                                    : lines * LinePixels);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void Tf_infoMultiPayment::btnBookingClick()
{
    accept();
}
