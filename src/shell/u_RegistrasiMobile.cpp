/*
 * Shows a payment point's data as the server knows it and sends one registration of an app number,
 * a maiden name and an identity card. Both exchanges go through SendAdminRequest and then
 * adminStep, whose result decides between a message and a change of m_shown. The first runs when
 * the form is shown and moves the stage to Open or Registered; the second needs Open and ends in
 * Registered. The widgets are filled from m_shown by refresh(), so a handler changes m_shown first
 * and then calls it. Paths that fail leave both m_shown and the typed text as they were.
 */
#include "shell/u_RegistrasiMobile.h"

#include "shell/adminStep.h"
#include "shell/widgetKit.h"

#include "host/adminCodes.h"
#include "host/authChecks.h"
#include "host/uHostAuth.h"
#include "host/u_DM.h"

#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace agentadmin;
using widgetkit::named;
using widgetkit::plainLabel;

// Shared by the opening and the registration: both show it when an exchange brought no answer and
// adminFailureShown() has not already told the agent why.
const char MobileNoInfoText[] = "GAGAL MENDAPAT INFORMASI PAYMENT POINT \r\nSILAHKAN BUKA KEMBALI "
                                "MENU REGISTRASI NIVA MOBILE";

namespace
{

constexpr char MessageCode[] = "U02:I-TR";
// A registration's "00" that failed the checks: the same words as the opening's, unpadded.
constexpr char RegisterCheckFailedText[] = "GAGAL MEMPROSES RESPONSE";
constexpr char RegisteredText[] = "REGISTRASI BERHASIL";
constexpr int StartBlanks = 86;

// Built at the first call and kept, since refresh() asks for it once per value while nothing has
// been filled.
const QString &startText()
{
    static const QString blanks(StartBlanks, QLatin1Char(' '));
    return blanks;
}

// An "88" carries the server's values too, so it must pass the same checks as a "00".
bool signedForUs(const THostAnswer &Answer)
{
    // Field 42 must name this terminal and field 45 must carry the daily code. Both have to hold;
    // a wrong terminal already ends the test.
    return CheckReplyTerminal(Answer.field(42)) && CheckReplyDailyCode(Answer.field(45));
}

// Appends one caption and value row, with an optional hint in the third column. The grid must
// already belong to a widget, because the caption label takes the grid's parent widget as its own
// parent.
void addRow(QGridLayout *Grid, const char *Caption, QWidget *Value, QWidget *Hint = nullptr)
{
    // A fresh QGridLayout already reports one row, so the first call fills row 1 and row 0 stays
    // empty. Later calls continue with 2, 3 and so on.
    const int row = Grid->rowCount();
    Grid->addWidget(plainLabel(Grid->parentWidget(), "", QString::fromLatin1(Caption)), row, 0);
    Grid->addWidget(Value, row, 1);
    if (Hint)
        Grid->addWidget(Hint, row, 2);
}

} // namespace

Tf_RegistrasiMobile::Tf_RegistrasiMobile(QWidget *parent)
    : TAgentAdminForm(parent, QStringLiteral("REGISTRASI NIVA MOBILE"), MessageCode)
{
    setObjectName(QStringLiteral("Tf_RegistrasiMobile"));
    resize(760, 560);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(bodyMargins());

    auto *point = new QGridLayout;
    layout->addLayout(point);
    lblIdpp = plainLabel(this, "lblIdpp");
    lblNamaPP = plainLabel(this, "lblNamaPP");
    point->addWidget(plainLabel(this, "", QStringLiteral("ID PP")), 0, 0);
    point->addWidget(lblIdpp, 0, 1);
    point->addWidget(plainLabel(this, "", QStringLiteral("NAMA PP")), 1, 0);
    point->addWidget(lblNamaPP, 1, 1);
    point->setColumnStretch(1, 1);

    auto *place = new QGroupBox(this);
    layout->addWidget(place);
    auto *placeGrid = new QGridLayout(place);
    lblDesa = plainLabel(place, "lblDesa");
    lblKecamatan = plainLabel(place, "lblKecamatan");
    lblKabupaten = plainLabel(place, "lblKabupaten");
    lblProvinsi = plainLabel(place, "lblProvinsi");
    addRow(placeGrid, "DESA", lblDesa);
    addRow(placeGrid, "KECAMATAN", lblKecamatan);
    addRow(placeGrid, "KABUPATEN", lblKabupaten);
    addRow(placeGrid, "PROVINSI", lblProvinsi);
    placeGrid->setColumnStretch(1, 1);

    auto *contact = new QGroupBox(this);
    layout->addWidget(contact);
    auto *contactGrid = new QGridLayout(contact);
    lblNoHP = plainLabel(contact, "lblNoHP");
    txtNoKTP = named(new QLineEdit(contact), "txtNoKTP");
    lblNamaKontak = plainLabel(contact, "lblNamaKontak");
    txtNoHP = named(new QLineEdit(contact), "txtNoHP");
    txtNamaIBU = named(new QLineEdit(contact), "txtNamaIBU");
    txtNamaIBU->setEchoMode(QLineEdit::Password);
    addRow(contactGrid, "NOMOR HANDPHONE", lblNoHP);
    addRow(contactGrid, "NO KTP", txtNoKTP);
    addRow(contactGrid, "NAMA KONTAK", lblNamaKontak);
    addRow(contactGrid, "NO HP NIVA MOBILE", txtNoHP,
           plainLabel(contact, "", QStringLiteral("CONTOH : 081234567890")));
    addRow(contactGrid, "NAMA GADIS IBU KANDUNG", txtNamaIBU);
    contactGrid->setColumnStretch(1, 1);
    // Tab goes from the app number to the maiden name and then to the card, although the card's
    // row stands above the other two. The check in btnRegisterClick() lists the edits in this same
    // order.
    setTabOrder(txtNoHP, txtNamaIBU);
    setTabOrder(txtNamaIBU, txtNoKTP);

    auto *warning = new QGroupBox(this);
    layout->addWidget(warning);
    auto *warningLayout = new QHBoxLayout(warning);
    QLabel *text = plainLabel(warning, "",
                              QStringLiteral("PERINGATAN,  DATA YANG ANDA INPUT AKAN DIGUNAKAN "
                                             "SEBAGAI DATA PEMBANDING JIKA TERJADI KENDALA DENGAN "
                                             "NIVA MOBILE YANG AKAN DIGUNAKAN"));
    QFont bold = text->font();
    bold.setBold(true);
    text->setFont(bold);
    text->setWordWrap(true);
    btnRegister = named(new QPushButton(QStringLiteral("   DAFTAR   "), warning), "btnRegister");
    warningLayout->addWidget(text, 1);
    warningLayout->addWidget(btnRegister);
    layout->addStretch(1);

    // The names given here are the ones btnRegisterClick() passes to checkTypedText(), so an edit
    // is called the same in both reports.
    for (auto [edit, name] : {std::pair{txtNoHP, "NO HP NIVA MOBILE"},
                              std::pair{txtNamaIBU, "NAMA GADIS IBU KANDUNG"},
                              std::pair{txtNoKTP, "NO KTP"}})
        guardTypedText(edit, QString::fromLatin1(name), typedTextReport(), {.refused = u""});

    connect(btnRegister, &QPushButton::clicked, this, guarded([this] { btnRegisterClick(); }));
    // The stage is still Closed here, so the labels get their blanks and DAFTAR is disabled until
    // FormShow() has an answer that passed.
    refresh();
}

void Tf_RegistrasiMobile::showEvent(QShowEvent *event)
{
    TAgentAdminForm::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Asking the server again then would let refresh() write over what the agent has
    // typed so far.
    if (!event->spontaneous())
        guarded([this] { FormShow(); })();
}

// Asks for the payment point's data and sorts the result in a fixed order: no answer, refusal,
// failed check, success. m_shown is written after the last of these tests, so a first opening that
// fails leaves the stage Closed and nothing can be sent.
void Tf_RegistrasiMobile::FormShow()
{
    QByteArray answer;
    const ExchangeFailure failure = dataModule().SendAdminRequest(
        MobileInfoData48, AdminCode::MobileAppRegistration, true, answer);
    const TStepResult result =
        adminStep(answer, AdminCode::MobileAppRegistration, MobileInfoData48, failure);
    if (result.noAnswer()) {
        if (!adminFailureShown(result))
            info(MobileNoInfoText);
        return;
    }
    // adminStep() counts "88" as a refusal, yet here it means that the point is registered already
    // and its values are to be shown. It is therefore taken out before the refusals are handled.
    const bool registered = result.refused() && result.code == "88";
    if (result.refused() && !registered) {
        info(result.text);
        return;
    }
    // checkFailed() does not cover an "88", which arrives as a refusal, so its signature is tested
    // separately here.
    if (result.checkFailed() || (registered && !signedForUs(result.answer))) {
        info(ReplyCheckFailedText);
        return;
    }
    m_shown.filled = true;
    m_shown.pointId = result.answer.field(42);
    m_shown.pointName = result.answer.field(43);
    m_shown.items = mobileAppItems(result.answer.field(62));
    m_shown.stage = registered ? Stage::Registered : Stage::Open;
    refresh();
    txtNoHP->setFocus();
    // Shown after refresh(), so the values already stand in the form behind the message. An "88"
    // brings its own text in field 63; a "00" opens without a message.
    if (registered)
        info(result.answer.field(63));
}

void Tf_RegistrasiMobile::btnRegisterClick()
{
    // DAFTAR is disabled outside Open, but this method is public and can be called without the
    // button. The test also stops a second registration after one was accepted.
    if (m_shown.stage != Stage::Open)
        return;
    if (!checkTypedText({{txtNoHP, QStringLiteral("NO HP NIVA MOBILE"), u""},
                         {txtNamaIBU, QStringLiteral("NAMA GADIS IBU KANDUNG"), u""},
                         {txtNoKTP, QStringLiteral("NO KTP"), u""}},
                        typedTextReport()))
        return;
    // Taken once before the exchange, so the values stored after an acceptance are exactly those
    // that were sent, whatever the edits hold by then.
    const QByteArray number = widgetkit::latin1(txtNoHP);
    const QByteArray maidenName = widgetkit::latin1(txtNamaIBU);
    const QByteArray card = widgetkit::latin1(txtNoKTP);
    // The answer's kind is all that is read: nothing of this request goes to a log.
    QByteArray answer;
    const ExchangeFailure failure = dataModule().SendAdminRequest(
        mobileRegisterData48(number, maidenName, card), AdminCode::MobileAppRegistration, true,
        answer);
    const TStepResult result =
        adminStep(answer, AdminCode::MobileAppRegistration, MobileRegisterSubCode, failure);
    if (result.noAnswer()) {
        if (!adminFailureShown(result))
            info(MobileNoInfoText);
        return;
    }
    // Unlike at the opening, an "88" gets no special treatment here: a refusal of any code shows
    // its text and the stage stays Open, so the agent can correct the input and try again.
    if (result.refused()) {
        info(result.text);
        return;
    }
    if (result.checkFailed()) {
        info(RegisterCheckFailedText);
        return;
    }
    // refresh() rewrites the three edits from m_shown.items. Without these assignments they would
    // fall back to the values of the opening answer as soon as the registration succeeds.
    m_shown.items.appNumber = number;
    m_shown.items.maidenName = maidenName;
    m_shown.items.card = card;
    m_shown.stage = Stage::Registered;
    refresh();
    info(RegisteredText);
}

// Puts m_shown on the widgets, the three edits included. Typed text that has not been copied into
// m_shown is lost by a call, which is why the failing paths return without one.
void Tf_RegistrasiMobile::refresh()
{
    const auto text = [this](const QByteArray &Value) {
        return m_shown.filled ? QString::fromLatin1(Value) : startText();
    };
    const MobileAppItems &items = m_shown.items;
    lblIdpp->setText(text(m_shown.pointId));
    lblNamaPP->setText(text(m_shown.pointName));
    lblDesa->setText(text(items.village));
    lblKecamatan->setText(text(items.district));
    lblKabupaten->setText(text(items.regency));
    lblProvinsi->setText(text(items.province));
    lblNoHP->setText(text(items.phone));
    lblNamaKontak->setText(text(items.contact));
    txtNamaIBU->setText(text(items.maidenName));
    txtNoHP->setText(text(items.appNumber));
    txtNoKTP->setText(text(items.card));
    // The edits and the button follow different tests: Closed leaves the edits enabled but the
    // button disabled, Open enables both, and Registered disables both.
    const bool editable = m_shown.stage != Stage::Registered;
    for (QWidget *edit : {static_cast<QWidget *>(txtNoHP), static_cast<QWidget *>(txtNamaIBU),
                          static_cast<QWidget *>(txtNoKTP)})
        edit->setEnabled(editable);
    btnRegister->setEnabled(m_shown.stage == Stage::Open);
}
