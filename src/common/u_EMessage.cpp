/*
 * Shows one message as a frameless modal box and hands back the Tag of the button that answered
 * it. The two functions at the end turn a code and its text into a MessageBoxContent, and showBox
 * passes that to an installed hook or fills a new TF_EMessage and runs it. Showing the box runs
 * FormShow, which picks icon, buttons and caption; fitToText then measures the text and layOut
 * places the widgets. The message fields must therefore be filled before exec. A button click sets
 * CloseAllowed, which reject and closeEvent check, and ResultTag, which carries the answer.
 */
#include "common/u_EMessage.h"

#include "common/dialogHook.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace
{

// In BGR order the lowest byte is red: bgrColour makes this red 184, green 215, blue 250, a light
// blue.
constexpr int FormColour = 16439224;
// The box at its smallest, and where its text starts.
constexpr int BaseWidth = 426;
constexpr int BaseHeight = 232;
constexpr int TextLeft = 84;
constexpr int TextTop = 48;
constexpr int TextRightMargin = 8;
// 426 - 84 - 8 = 334 pixels.
constexpr int BaseTextWidth = BaseWidth - TextLeft - TextRightMargin;
constexpr int BaseTextHeight = 132;
// Below the text: a gap, the buttons and the bottom margin.
constexpr int ButtonHeight = 28;
// 232 - 48 - 132 = 52 pixels: a gap of 12, the 28 of the buttons and a margin of 12. layOut places
// the buttons by the same numbers, so change them together.
constexpr int BelowText = BaseHeight - TextTop - BaseTextHeight;
// Kept free round the box at its largest.
constexpr int ScreenMargin = 16;

// Colours are kept as the designer's BGR numbers.
QColor bgrColour(int value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// Host texts break lines with CR, CR LF or LF; a label breaks only at LF.
QString displayText(const QByteArray &text)
{
    QByteArray lines = text;
    // CR LF must go first. Were lone CRs replaced before it, each CR LF would become two LFs and
    // show an empty line.
    lines.replace("\r\n", "\n");
    lines.replace('\r', '\n');
    return QString::fromLatin1(lines);
}

// The four icons lie on the same spot of their panel, so at most one may be visible at a time.
QLabel *makeIcon(QWidget *parent, const char *name, QStyle::StandardPixmap pixmap)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(8, 8, 48, 48);
    label->setPixmap(parent->style()->standardIcon(pixmap).pixmap(48, 48));
    return label;
}

QPushButton *makeButton(QWidget *parent, const char *name, const char *caption, quint8 tag,
                        const char *hint)
{
    auto *button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(name);
    // cmdYaClick reads this property back to learn which button was pressed.
    button->setProperty("Tag", int(tag));
    button->setToolTip(QString::fromLatin1(hint));
    // A QDialog makes its push buttons auto-default, and Enter would then press whichever has the
    // focus. With this off, Enter presses only the button FormShow makes the default.
    button->setAutoDefault(false);
    return button;
}

quint8 showBox(const MessageBoxContent &content, const QByteArray &caption)
{
    // With a hook installed no widget is created, and the hook's return value stands for the
    // button's Tag.
    if (DialogHook *hook = dialogHook())
        return hook->messageBox(content);

    TF_EMessage F_EMessage(QApplication::activeWindow());
    F_EMessage.MessageCode = content.label;
    F_EMessage.MessageText = content.text;
    F_EMessage.MessageCaption = caption;
    // The font has to be set before exec: the message label inherits it, and fitToText measures
    // the lines with that label's font.
    if (content.fixedFont) {
        QFont font(QStringLiteral("Lucida Console"));
        font.setStyleHint(QFont::Monospace);
        F_EMessage.setFont(font);
    }
    F_EMessage.exec();
    return F_EMessage.ResultTag;
}

} // namespace

TF_EMessage::TF_EMessage(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("F_EMessage"));
    setFixedSize(BaseWidth, BaseHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, bgrColour(FormColour));
    setPalette(pal);

    txtCapt = new QLabel(this);
    txtCapt->setObjectName(QStringLiteral("txtCapt"));
    txtCapt->setIndent(8);
    txtCapt->setAutoFillBackground(true);
    QPalette strip = txtCapt->palette();
    strip.setColor(QPalette::Window, QColor(0, 51, 102));
    strip.setColor(QPalette::WindowText, Qt::white);
    txtCapt->setPalette(strip);
    QFont bold = txtCapt->font();
    bold.setBold(true);
    txtCapt->setFont(bold);

    auto *iconPanel = new QFrame(this);
    iconPanel->setObjectName(QStringLiteral("pnlIcon"));
    iconPanel->setGeometry(8, 40, 64, 64);
    iconPanel->setAutoFillBackground(true);
    QPalette panel = iconPanel->palette();
    panel.setColor(QPalette::Window, bgrColour(FormColour));
    iconPanel->setPalette(panel);
    im1 = makeIcon(iconPanel, "im1", QStyle::SP_MessageBoxWarning);
    im2 = makeIcon(iconPanel, "im2", QStyle::SP_MessageBoxCritical);
    im3 = makeIcon(iconPanel, "im3", QStyle::SP_MessageBoxInformation);
    im4 = makeIcon(iconPanel, "im4", QStyle::SP_MessageBoxQuestion);

    txtCode = new QLabel(this);
    txtCode->setObjectName(QStringLiteral("txtCode"));
    txtCode->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtCode->setTextFormat(Qt::PlainText);

    // The text scrolls only when it is taller than the screen lets the box grow.
    txtScroll = new QScrollArea(this);
    txtScroll->setObjectName(QStringLiteral("txtScroll"));
    txtScroll->setFrameShape(QFrame::NoFrame);
    txtScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtScroll->setWidgetResizable(true);
    txtScroll->viewport()->setAutoFillBackground(false);
    // Made without a parent because setWidget below hands it to the scroll area, which then owns
    // it.
    txtMsg = new QLabel;
    txtMsg->setObjectName(QStringLiteral("txtMsg"));
    txtMsg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    txtMsg->setWordWrap(true);
    // Plain text keeps Qt from reading angle brackets in a message as markup.
    txtMsg->setTextFormat(Qt::PlainText);
    txtScroll->setWidget(txtMsg);
    // This has to follow setWidget, which turns the label's background filling on; otherwise the
    // label would paint over the box's colour.
    txtMsg->setAutoFillBackground(false);

    cmdYa = makeButton(this, "cmdYa", "&Ya", MessageButton::Ya,
                       "klik jika Yakin (YA) dengan pesan yang ditampilkan");
    cmdTidak = makeButton(this, "cmdTidak", "&Tidak", MessageButton::Tidak,
                          "klik jika Tidak Yakin (Tidak) dengan pesan yang ditampilkan");
    cmdOK =
        makeButton(this, "cmdOK", "&OK", MessageButton::OK, "klik menutup pesan yang ditampilkan");
    // Runs only after all the widgets it places exist. It gives the box its smallest size until
    // fitToText has a text to measure.
    layOut(BaseTextWidth, BaseTextHeight);
    for (QPushButton *button : {cmdYa, cmdTidak, cmdOK})
        connect(button, &QPushButton::clicked, this, &TF_EMessage::cmdYaClick);
}

void TF_EMessage::HideIcons()
{
    for (QLabel *icon : {im1, im2, im3, im4})
        icon->setVisible(false);
}

void TF_EMessage::SetOkOnly(bool value)
{
    cmdOK->setVisible(value);
    cmdYa->setVisible(!value);
    cmdTidak->setVisible(!value);
}

// True hides all three buttons, false changes nothing. SetOkOnly brings buttons back, and as
// FormShow calls it, a call made before the box is shown has no lasting effect.
void TF_EMessage::SetNoButtons(bool value)
{
    if (!value)
        return;
    for (QPushButton *button : {cmdYa, cmdTidak, cmdOK})
        button->setVisible(false);
}

void TF_EMessage::FormShow()
{
    HideIcons();
    SetOkOnly(true);
    const MessageKindLayout layout =
        messageKindLayout(MessageCode.size() > 4 ? MessageCode.at(4) : '\0');
    switch (layout.icon) {
    case MessageIcon::Warning:
        im1->setVisible(true);
        break;
    case MessageIcon::Error:
        im2->setVisible(true);
        break;
    case MessageIcon::Information:
        im3->setVisible(true);
        break;
    case MessageIcon::Question:
        im4->setVisible(true);
        break;
    case MessageIcon::None:
        break;
    }
    // The presence of Ya decides between the two button sets: Ya with Tidak, or OK alone.
    const bool okOnly = !layout.buttons.contains(MessageButton::Ya);
    SetOkOnly(okOnly);
    // Enter closes a box that only informs; a question is answered by a button alone, so
    // Enter never pays.
    cmdOK->setDefault(okOnly);
    cmdYa->setDefault(false);
    cmdTidak->setDefault(false);
    if (MessageCaption.isEmpty())
        MessageCaption = layout.defaultCaption;
    txtCode->setText(QString::fromLatin1(MessageCode));
    txtMsg->setText(displayText(MessageText));
    txtCapt->setText(QString::fromLatin1(MessageCaption));
    setWindowTitle(QString::fromLatin1(MessageCaption));
    // Needs the message and caption labels already filled, as it measures their texts.
    fitToText();
    (okOnly ? cmdOK : cmdYa)->setFocus();
}

void TF_EMessage::fitToText()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSize room = screen ? screen->availableGeometry().size() : QSize(1366, 768);
    // A screen area of 1366 by 768 allows text 1366 - 32 - 84 - 8 = 1242 wide and 768 - 32 - 48 -
    // 52 = 636 high. The max with the base size keeps the upper limit from falling below the lower
    // one, which std::clamp requires.
    const int widestText = std::max(BaseTextWidth, room.width() - 2 * ScreenMargin - TextLeft -
                                                       TextRightMargin);
    const int tallestText =
        std::max(BaseTextHeight, room.height() - 2 * ScreenMargin - TextTop - BelowText);

    // As wide as its longest line (a fixed-font receipt keeps its columns), then as tall as
    // the lines wrapped to that width.
    const QFontMetrics metrics(txtMsg->font());
    int widest = 0;
    for (const QString &line : txtMsg->text().split(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    const int margins = txtMsg->contentsMargins().left() + txtMsg->contentsMargins().right() +
                        2 * txtMsg->margin() + 2;
    // The caption strip shows its caption whole too.
    const int caption = QFontMetrics(txtCapt->font()).horizontalAdvance(txtCapt->text()) +
                        2 * txtCapt->indent() + 8 - TextLeft - TextRightMargin;
    // The caption strip spans the whole box, so its need is counted less the 92 pixels beside the
    // text. A caption 500 pixels wide asks for 500 + 16 + 8 - 92 = 432 of text width, more than
    // the base 334.
    const int width = std::clamp(std::max(widest + margins, caption), BaseTextWidth, widestText);
    const int needed = txtMsg->heightForWidth(width);
    int height = std::clamp(needed, BaseTextHeight, tallestText);
    int textWidth = width;
    // The clamp never returns less than the base height, so this holds only when the text was cut
    // at tallestText.
    if (needed > height) {
        // Taller than the screen: the text scrolls, the bar beside it.
        const int bar = txtScroll->verticalScrollBar()->sizeHint().width();
        // The bar takes its room from inside the scroll area. Widening by it keeps the wrapping as
        // measured, except at the screen's limit, where the lines wrap narrower and the scroll
        // range takes up the extra height.
        textWidth = std::min(width + bar, widestText);
    }
    layOut(textWidth, height);
}

// Sizes the box from its text area outward. With the base 334 by 132 that gives 426 by 232 again,
// the buttons at 232 - 12 - 28 = 192, 12 pixels below the text's end at 180.
void TF_EMessage::layOut(int TextWidth, int TextHeight)
{
    const int width = TextLeft + TextWidth + TextRightMargin;
    const int height = TextTop + TextHeight + BelowText;
    setFixedSize(width, height);
    txtCapt->setGeometry(0, 0, width, 24);
    txtCode->setGeometry(width - 8 - 198, 28, 198, 16);
    txtScroll->setGeometry(TextLeft, TextTop, TextWidth, TextHeight);
    const int buttonTop = height - 12 - ButtonHeight;
    cmdYa->setGeometry(width - 8 - 84 - 10 - 84, buttonTop, 84, ButtonHeight);
    cmdTidak->setGeometry(width - 8 - 84, buttonTop, 84, ButtonHeight);
    // OK shares Tidak's place, which works because SetOkOnly never shows both.
    cmdOK->setGeometry(width - 8 - 84, buttonTop, 84, ButtonHeight);
}

void TF_EMessage::cmdYaClick()
{
    // The slot serves all three buttons and tells them apart by the sender. Called directly, not
    // through a signal, it finds none and leaves the box open.
    auto *button = qobject_cast<QPushButton *>(sender());
    if (!button)
        return;
    CloseAllowed = true;
    ResultTag = quint8(button->property("Tag").toInt());
    // Comes last because it ends exec, after which showBox reads ResultTag. The dialog result is
    // Accepted for every button and tells nothing about the answer.
    done(QDialog::Accepted);
}

void TF_EMessage::reject()
{
    // Escape closes nothing: only a button does.
    if (FormCloseQuery())
        QDialog::reject();
}

void TF_EMessage::showEvent(QShowEvent *event)
{
    // Must run before the move: it settles the box's final size, from which the centre is worked
    // out.
    FormShow();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

// Replaces QDialog's own handling, so a close request from the window system is refused until a
// button has been clicked.
void TF_EMessage::closeEvent(QCloseEvent *event)
{
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

// Null gives false, since qobject_cast of a null pointer is null.
bool IsBox(const QWidget *Window)
{
    return qobject_cast<const TF_EMessage *>(Window) || qobject_cast<const QMessageBox *>(Window) ||
           qobject_cast<const QInputDialog *>(Window);
}

bool BoxIsUp()
{
    // The list also holds hidden windows, hence the visibility test for each.
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(),
                       [](const QWidget *window) { return window->isVisible() && IsBox(window); });
}

quint8 ShowMessageCode(const QByteArray &Code, quint8 Number, const QByteArray &Text,
                       const QByteArray &Caption)
{
    // The caption goes in twice: showBox gives a hook the content alone, while the real box takes
    // its caption from the second argument.
    return showBox(messageBoxContent(Code, Number, Text, Caption), Caption);
}

quint8 ShowResponseError(const QByteArray &Code, const QByteArray &NumberText,
                         const QByteArray &Text, const QByteArray &Caption)
{
    return showBox(responseErrorContent(Code, NumberText, Text, Caption), Caption);
}
