/*
 * Opens savings accounts on one tab and hosts the deposit and withdrawal pages on two others. On
 * the opening tab the region lists fill one another from the top down, and the chosen photos are
 * checked and prepared as copies. Opening an account then checks the entries, builds the request,
 * uploads both photos and pays, in that order. The photo server's address is taken from the host
 * echo in FormCreate, before an opening can start. Switching tabs and clearing share buClearClick,
 * which acts on the current tab.
 */
#include "billers/u_WKESavingAccount.h"

#include "shell/widgetKit.h"

#include "host/adminCodes.h"
#include "host/classIsoZUV.h"
#include "host/serviceEntries.h"
#include "host/u_DM.h"
#include "host/u_ProsesThread.h"

#include "common/standardDialogs.h"
#include "common/typedText.h"
#include "common/uConnectionState.h"
#include "common/vkLogging.h"

#include "platform/uProgramClock.h"

#include "vkunit/vkRupiahEdit.h"
#include "vkunit/vkStrings.h"
#include "vkunit/vkUtility.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include <optional>

using namespace widgetkit;

namespace
{

constexpr int KtpLength = 20;
constexpr int ZipLength = 5;
constexpr int PinLength = 6;
constexpr int NameLength = 30;
constexpr int TextLength = 50;

QDateEdit *datePicker(QWidget *Parent, const char *Name)
{
    auto *picker = named(new QDateEdit(Parent), Name);
    picker->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    picker->setCalendarPopup(true);
    return picker;
}

QLineEdit *digitsEdit(QWidget *Parent, const char *Name, int Length)
{
    auto *edit = named(new QLineEdit(Parent), Name);
    edit->setMaxLength(Length);
    keepDigitsOnly(edit);
    return edit;
}

// A group of two exclusive choices, none chosen at first; the ids are the item indexes.
QButtonGroup *choices(QGroupBox *Group, const char *First, const QString &FirstText,
                      const char *Second, const QString &SecondText)
{
    // QButtonGroup is exclusive by default and its checkedId is -1 until a button is chosen;
    // openingComplete relies on that. The first button gets id 0 and the second id 1, and these
    // ids go into the customer record as sex and marital status.
    auto *group = new QButtonGroup(Group);
    auto *row = new QHBoxLayout(Group);
    int id = 0;
    for (auto [name, text] : {std::pair{First, FirstText}, std::pair{Second, SecondText}}) {
        auto *button = named(new QRadioButton(text, Group), name);
        group->addButton(button, id++);
        row->addWidget(button);
    }
    return group;
}

void fillList(QComboBox *List, const QByteArrayList &Items)
{
    const QSignalBlocker quiet(List);
    List->clear();
    for (const QByteArray &item : Items)
        List->addItem(QString::fromLatin1(item));
    // Adding to an empty combo box selects its first item by itself. Going back to -1 keeps a
    // region from counting as chosen before the cashier picks it.
    List->setCurrentIndex(-1);
}

QByteArray chosenCode(const QComboBox *List, int Length)
{
    // The code is the tail of the item text, so blanks are trimmed before cutting. With Length 4,
    // an item ending in "3273" gives "3273"; with nothing chosen the result is empty.
    return List->currentIndex() < 0 ? QByteArray()
                                    : List->currentText().toLatin1().trimmed().right(Length);
}

} // namespace

Tf_SavingAccount::Tf_SavingAccount(QWidget *parent)
    : TBranchlessForm(parent, QStringLiteral("TABUNGAN"), "Tf_SavingAccount")
{
    resize(1000, 600);
    PageControl1 = named(new QTabWidget(this), "PageControl1");
    body()->addWidget(PageControl1, 1);

    // --- Opening page ---------------------------------------------------------------------
    auto *opening = new QWidget(PageControl1);
    auto *openingRow = new QHBoxLayout(opening);
    grpData = named(new QGroupBox(QStringLiteral("  DATA PELANGGAN  "), opening), "grpData");
    auto *data = new QFormLayout(grpData);
    txtNama = named(new QLineEdit(grpData), "txtNama");
    txtNama->setMaxLength(NameLength);
    txtTmpLahir = named(new QLineEdit(grpData), "txtTmpLahir");
    txtTmpLahir->setMaxLength(TextLength);
    dtpLahir = datePicker(grpData, "dtpLahir");
    rgKelamin = named(new QGroupBox(QStringLiteral("JENIS KELAMIN"), grpData), "rgKelamin");
    kelamin =
        choices(rgKelamin, "rbPria", QStringLiteral("PRIA"), "rbWanita", QStringLiteral("WANITA"));
    txtNoKTP = digitsEdit(grpData, "txtNoKTP", KtpLength);
    dtpDueDateID = datePicker(grpData, "dtpDueDateID");
    rgKawin = named(new QGroupBox(QStringLiteral("STATUS PERKAWINAN"), grpData), "rgKawin");
    kawin = choices(rgKawin, "rbBelumMenikah", QStringLiteral("BELUM MENIKAH"), "rbSudahMenikah",
                    QStringLiteral("SUDAH MENIKAH"));
    txtNoTelpRMH = digitsEdit(grpData, "txtNoTelpRMH", PhoneDigits);
    txtNoTelpOfc = digitsEdit(grpData, "txtNoTelpOfc", PhoneDigits);
    txtNoHP = digitsEdit(grpData, "txtNoHP", PhoneDigits);
    txtNoFax = digitsEdit(grpData, "txtNoFax", PhoneDigits);
    data->addRow(QStringLiteral("NAMA"), txtNama);
    data->addRow(QStringLiteral("TEMPAT LAHIR"), txtTmpLahir);
    data->addRow(QStringLiteral("TANGGAL LAHIR"), dtpLahir);
    data->addRow(rgKelamin);
    data->addRow(QStringLiteral("NO KTP / SIM"), txtNoKTP);
    data->addRow(QStringLiteral("BERLAKU SAMPAI"), dtpDueDateID);
    data->addRow(rgKawin);
    data->addRow(QStringLiteral("NO TELP RUMAH"), txtNoTelpRMH);
    data->addRow(QStringLiteral("NO TELP KANTOR"), txtNoTelpOfc);
    data->addRow(QStringLiteral("NO HANDPHONE"), txtNoHP);
    data->addRow(QStringLiteral("NO FAX"), txtNoFax);
    openingRow->addWidget(grpData, 1);

    grpAlamat = named(new QGroupBox(QStringLiteral("   ALAMAT   "), opening), "grpAlamat");
    auto *address = new QFormLayout(grpAlamat);
    cbxProvinsi = named(new QComboBox(grpAlamat), "cbxProvinsi");
    cbxKabupaten = named(new QComboBox(grpAlamat), "cbxKabupaten");
    cbxKecamatan = named(new QComboBox(grpAlamat), "cbxKecamatan");
    cbxDesa = named(new QComboBox(grpAlamat), "cbxDesa");
    for (QComboBox *list : {cbxProvinsi, cbxKabupaten, cbxKecamatan, cbxDesa}) {
        // The width follows 24 characters instead of the longest item, so long region names loaded
        // later do not stretch the column.
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        list->setMinimumContentsLength(24);
        showCodesInColumn(list);
    }
    txtAlamat = named(new QPlainTextEdit(grpAlamat), "txtAlamat");
    // Tab moves to the next field instead of being typed into the address.
    txtAlamat->setTabChangesFocus(true);
    txtZipCode = digitsEdit(grpAlamat, "txtZipCode", ZipLength);
    btnNext = named(new QPushButton(QStringLiteral("S&ELANJUTNYA"), grpAlamat), "btnNext");
    address->addRow(QStringLiteral("PROVINSI"), cbxProvinsi);
    address->addRow(QStringLiteral("KABUPATEN"), cbxKabupaten);
    address->addRow(QStringLiteral("KECAMATAN"), cbxKecamatan);
    address->addRow(QStringLiteral("DESA"), cbxDesa);
    address->addRow(QStringLiteral("ALAMAT"), txtAlamat);
    address->addRow(QStringLiteral("KODE POS"), txtZipCode);
    address->addRow(QString(), btnNext);
    openingRow->addWidget(grpAlamat, 1);

    grpLainnya = named(new QGroupBox(QStringLiteral("  LAINNYA  "), opening), "grpLainnya");
    auto *others = new QGridLayout(grpLainnya);
    cbxPekerjaan = named(new QComboBox(grpLainnya), "cbxPekerjaan");
    for (const OccupationItem &item : occupations())
        cbxPekerjaan->addItem(QString::fromLatin1(occupationItem(item)));
    cbxPekerjaan->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbxPekerjaan->setMinimumContentsLength(24);
    txtSetoranAwal = rupiahEdit(grpLainnya, "txtSetoranAwal");
    txtGaji = rupiahEdit(grpLainnya, "txtGaji");
    txtPasFoto = named(new QLineEdit(grpLainnya), "txtPasFoto");
    txtPasFoto->setReadOnly(true);
    dxButton1 = named(new QPushButton(QStringLiteral("PILIH"), grpLainnya), "dxButton1");
    txtFotoKtp = named(new QLineEdit(grpLainnya), "txtFotoKtp");
    txtFotoKtp->setReadOnly(true);
    dxButton3 = named(new QPushButton(QStringLiteral("PILIH"), grpLainnya), "dxButton3");
    txtPinTransaksi = named(new QLineEdit(grpLainnya), "txtPinTransaksi");
    txtPinTransaksi->setEchoMode(QLineEdit::Password);
    txtPinTransaksi->setMaxLength(PinLength);
    keepDigitsOnly(txtPinTransaksi);
    btnBukaRek = named(new QPushButton(QStringLiteral("BUKA REKENING"), grpLainnya), "btnBukaRek");
    btnKembali = named(new QPushButton(QStringLiteral("KEMBALI"), grpLainnya), "btnKembali");
    int row = 0;
    // Captures row by reference and advances it with each call. The six calls below use rows 0 to
    // 5, the buttons land on row 6 across columns 1 and 2, and the stretch goes to the empty row
    // 7, which keeps the fields at the top.
    const auto addRow = [&](const QString &Label, QWidget *Field, QWidget *Beside = nullptr) {
        others->addWidget(new QLabel(Label, grpLainnya), row, 0);
        others->addWidget(Field, row, 1);
        if (Beside)
            others->addWidget(Beside, row, 2);
        ++row;
    };
    addRow(QStringLiteral("PEKERJAAN"), cbxPekerjaan);
    addRow(QStringLiteral("SETORAN AWAL"), txtSetoranAwal);
    addRow(QStringLiteral("GAJI BULANAN"), txtGaji);
    addRow(QStringLiteral("PAS FOTO"), txtPasFoto, dxButton1);
    addRow(QStringLiteral("FOTO KTP"), txtFotoKtp, dxButton3);
    addRow(QStringLiteral("PIN TRANSAKSI"), txtPinTransaksi);
    auto *openButtons = new QHBoxLayout;
    openButtons->addWidget(btnBukaRek);
    openButtons->addWidget(btnKembali);
    others->addLayout(openButtons, row++, 1, 1, 2);
    others->setRowStretch(row, 1);
    openingRow->addWidget(grpLainnya, 1);
    PageControl1->addTab(opening, QStringLiteral("     BUKA TABUNGAN     "));

    // Field 119 joins the typed texts with "|": no separator or control character may be in
    // them (the address memo keeps its own line breaks).
    for (auto [edit, field] : {std::pair{txtNama, "NAMA"}, std::pair{txtTmpLahir, "TEMPAT LAHIR"}})
        guardTypedText(edit, QString::fromLatin1(field), infoReport());
    guardTypedText(txtAlamat, QStringLiteral("ALAMAT"), infoReport());
    connect(txtAlamat, &QPlainTextEdit::textChanged, this, [this] {
        // The address memo's limit.
        const QString text = txtAlamat->toPlainText();
        // setPlainText raises textChanged again, but the second pass finds a text within the limit
        // and stops there.
        if (text.size() > AddressLength)
            txtAlamat->setPlainText(text.left(AddressLength));
    });

    // activated fires for the cashier's own choice and not for changes made by code, so fillList
    // and clearOpening start no host loads. The village list needs no handler because no other
    // list depends on it.
    connect(cbxProvinsi, &QComboBox::activated, this, guarded([this] { cbxProvinsiChange(); }));
    connect(cbxKabupaten, &QComboBox::activated, this, guarded([this] { cbxKabupatenChange(); }));
    connect(cbxKecamatan, &QComboBox::activated, this, guarded([this] { cbxKecamatanChange(); }));
    connect(btnNext, &QPushButton::clicked, this, guarded([this] { btnNextClick(); }));
    connect(btnKembali, &QPushButton::clicked, this, guarded([this] { btnKembaliClick(); }));
    connect(dxButton1, &QPushButton::clicked, this, guarded([this] { pilihPasFotoClick(); }));
    connect(dxButton3, &QPushButton::clicked, this, guarded([this] { pilihFotoKtpClick(); }));
    connect(btnBukaRek, &QPushButton::clicked, this, guarded([this] { btnBukaRekClick(); }));

    // --- Deposit and withdrawal pages -----------------------------------------------------
    setor = new BranchlessPage(*this, PageControl1,
                               {"txtNorekSetor", "txtNominalSetor", "btnCekRekSetor",
                                "txtInfoSetor", "txtAdminSetor", "txtTotalSetor", "txtPinSetor",
                                nullptr, "btnBayarSetor", QStringLiteral("NO REKENING TUJUAN"),
                                QStringLiteral("NOMINAL SETORAN"), QStringLiteral("&SETOR"),
                                "NOMINAL SETORAN TIDAK BOLEH 0", "YAKIN MELAKUKAN PENYETORAN ?",
                                DepositNoAnswerText},
                               [] { return QByteArray(DepositProduct); });
    PageControl1->addTab(setor->box(), QStringLiteral("     SETOR TUNAI     "));
    tarik = new BranchlessPage(*this, PageControl1,
                               {"txtNorekTarik", "txtNominalTarik", "btnCekRektarik",
                                "txtInfoTarik", "txtAdmintarik", "txtTotalTarik", "txtPinTarik",
                                "txtPinOTP", "btnBayarTarik", QStringLiteral("NO REKENING ASAL"),
                                QStringLiteral("NOMINAL PENARIKAN"), QStringLiteral("T&ARIK"),
                                "NOMINAL PENARIKAN TIDAK BOLEH 0", "YAKIN MELAKUKAN PENARIKAN ?",
                                WithdrawalNoAnswerText, true},
                               [] { return QByteArray(WithdrawalProduct); });
    PageControl1->addTab(tarik->box(), QStringLiteral("     TARIK TUNAI     "));
    // Connected after the tabs are added, because adding the first tab to an empty QTabWidget
    // already changes the current index and would call the handler during construction.
    connect(PageControl1, &QTabWidget::currentChanged, this,
            guarded([this] { PageControl1Change(); }));

    // Comes last because it clears the opening page and so needs its widgets to exist.
    FormCreate();
}

// Destroying m_photoFolder also removes the temporary folder and the photo copies in it, since
// QTemporaryDir deletes its folder by default.
Tf_SavingAccount::~Tf_SavingAccount() = default;

void Tf_SavingAccount::FormCreate()
{
    setFooterVisible(false);
    const QDate today = ProgramNow().date();
    // Starting values of 25 years back for the birth date and 5 years ahead for the ID's expiry.
    // They are set here once; clearOpening does not touch the dates.
    dtpLahir->setDate(today.addYears(-25));
    dtpDueDateID->setDate(today.addYears(5));
    clearOpening();
    // The photo server is the host's word; only a host and a port that can be one are kept.
    BranchlessFtpEndpoint.clear();
    QByteArray answer;
    dataModule().SendHostEcho(AdminCode::BranchlessEcho, answer);
    // The first two bytes are not part of what is unpacked. An answer with nothing after them
    // leaves the endpoint empty, as does a field 62 that photoServerEndpoint does not accept.
    if (answer.size() > 2) {
        TIsoZUV reply;
        reply.Unpack(answer.mid(2));
        BranchlessFtpEndpoint = photoServerEndpoint(reply.GetBit(62)).value_or(QByteArray());
    }
}

void Tf_SavingAccount::showEvent(QShowEvent *event)
{
    TBranchlessForm::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void Tf_SavingAccount::FormShow()
{
    // Provinces are loaded at the first show and kept afterwards. If that load gave no items, the
    // next show tries again.
    if (cbxProvinsi->count() == 0)
        fillList(cbxProvinsi, dataModule().LoadProvinces());
}

void Tf_SavingAccount::cbxProvinsiChange()
{
    // The lower lists are emptied before the load, so no regency, district or village of the
    // former province can remain chosen.
    for (QComboBox *list : {cbxKabupaten, cbxKecamatan, cbxDesa})
        fillList(list, {});
    fillList(cbxKabupaten, dataModule().LoadRegencies(chosenCode(cbxProvinsi, 2)));
}

void Tf_SavingAccount::cbxKabupatenChange()
{
    for (QComboBox *list : {cbxKecamatan, cbxDesa})
        fillList(list, {});
    fillList(cbxKecamatan, dataModule().LoadDistricts(chosenCode(cbxKabupaten, 4)));
}

void Tf_SavingAccount::cbxKecamatanChange()
{
    // One list depends on the district, and fillList empties it itself.
    fillList(cbxDesa, dataModule().LoadVillages(chosenCode(cbxKecamatan, 6)));
}

void Tf_SavingAccount::btnNextClick()
{
    // The two groups share one place, so one is hidden before the other is shown. Nothing is
    // checked here; openingComplete checks the entries when the account is opened.
    grpAlamat->hide();
    grpLainnya->show();
    cbxPekerjaan->setFocus();
}

void Tf_SavingAccount::btnKembaliClick()
{
    grpLainnya->hide();
    grpAlamat->show();
}

void Tf_SavingAccount::pilihPasFotoClick()
{
    choosePhoto(m_face, txtPasFoto, QStringLiteral("pasfoto"));
}

void Tf_SavingAccount::pilihFotoKtpClick()
{
    choosePhoto(m_id, txtFotoKtp, QStringLiteral("fotoktp"));
}

void Tf_SavingAccount::choosePhoto(ChosenPhoto &Photo, QLineEdit *Field, const QString &Stem)
{
    const QString chosen =
        chooseOpenFileName(QStringLiteral("PILIH FOTO"), QString(), photoFilter(), this);
    // Cancelling the dialog keeps the photo chosen before.
    if (chosen.isEmpty())
        return;
    // The name and the bytes must both be a JPEG or PNG picture.
    QImageReader reader(chosen);
    // Must be set before format() and size() are read, otherwise the file's extension would steer
    // the detection.
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    const QSize size = reader.size();
    // Both tests must pass: a picture with a foreign extension is refused, and so is another kind
    // of file renamed to .jpg. An invalid size means the reader could not tell the picture's
    // dimensions.
    if (photoKindOfName(chosen) == PhotoKind::None || (format != "jpeg" && format != "png") ||
        !size.isValid()) {
        showInfo(NotAPhotoText);
        return;
    }
    // Each side must reach the minimum, so a long, narrow picture is refused as well.
    if (size.width() < MinimumPhotoSide || size.height() < MinimumPhotoSide) {
        showInfo(PhotoTooSmallText);
        return;
    }
    // Created with the first accepted photo and shared by both; the stem keeps the face and ID
    // copies apart.
    if (!m_photoFolder)
        m_photoFolder =
            std::make_unique<QTemporaryDir>(TempFolder() + QStringLiteral("photo-XXXXXX"));
    // The bytes decide the kind, not the name: a file called foto.png that holds JPEG data is
    // copied as a JPEG and skips the conversion.
    const PhotoKind kind = format == "png" ? PhotoKind::Png : PhotoKind::Jpeg;
    QDir folder(m_photoFolder->path());
    for (const QString &old : folder.entryList({Stem + QStringLiteral(".*")}, QDir::Files))
        folder.remove(old);
    QString upload = folder.filePath(photoCopyName(Stem, kind));
    // QFile::copy does not overwrite an existing file, so the copies with this stem are removed
    // first. The steps below run only while ready holds, and each replaces upload with the path it
    // returns; an empty path means failure.
    bool ready = m_photoFolder->isValid() && QFile::copy(chosen, upload);
    if (ready && kind == PhotoKind::Png)
        ready = !(upload = TDM::ConvertPngToJpeg(upload)).isEmpty();
    // Resizing works on a JPEG, so it follows the PNG conversion. Both sides must exceed the
    // limit: a picture that is large on one side alone is sent at its own size.
    if (ready && size.width() > ResizeAboveSide && size.height() > ResizeAboveSide)
        ready = !(upload = TDM::ResizeJpeg(upload)).isEmpty();
    if (!ready) {
        showInfo(PhotoNotPreparedText);
        return;
    }
    // Stored after the last step has succeeded, so a non-empty upload path stands for a finished
    // copy. The field shows the cashier's own path, not the copy's.
    Photo = {chosen, upload};
    Field->setText(chosen);
}

bool Tf_SavingAccount::openingComplete()
{
    // Shows the text, moves the focus to the field concerned and returns false, so that a check
    // can refuse in a single return statement.
    const auto refuse = [this](const QByteArray &Text, QWidget *Focus) {
        showInfo(Text);
        if (Focus)
            Focus->setFocus();
        return false;
    };
    // Trimmed, so a name of blanks counts as missing.
    if (latin1(txtNama).trimmed().isEmpty())
        return refuse("NAMA BELUM DIISI", txtNama);
    if (latin1(txtNoKTP).isEmpty())
        return refuse("NO KTP / SIM BELUM DIISI", txtNoKTP);
    if (kelamin->checkedId() < 0)
        return refuse("JENIS KELAMIN BELUM DIPILIH", rgKelamin);
    if (kawin->checkedId() < 0)
        return refuse("STATUS PERKAWINAN BELUM DIPILIH", rgKawin);
    // Tests the prepared copy's path, so a photo counts once choosePhoto has finished with it.
    if (m_id.isEmpty())
        return refuse("FOTO KTP BELUM DIPILIH", dxButton3);
    if (m_face.isEmpty())
        return refuse("PAS FOTO BELUM DIPILIH", dxButton1);
    if (rupiahOf(txtSetoranAwal) < 1)
        return refuse("SETORAN AWAL TIDAK BOLEH 0", txtSetoranAwal);
    if (latin1(txtPinTransaksi).isEmpty())
        return refuse("PIN TRANSAKSI BELUM DIISI", txtPinTransaksi);
    // The typed texts are checked again here, just before they are joined into the record; the
    // address is looked at only if name and birthplace pass.
    return checkTypedText(
               {{txtNama, QStringLiteral("NAMA")}, {txtTmpLahir, QStringLiteral("TEMPAT LAHIR")}},
               infoReport()) &&
           checkTypedText(txtAlamat, QStringLiteral("ALAMAT"), infoReport());
}

void Tf_SavingAccount::btnBukaRekClick()
{
    if (!openingComplete())
        return;
    const QByteArray name = latin1(txtNama).trimmed();
    const QByteArray ktp = latin1(txtNoKTP);
    const qint64 deposit = rupiahOf(txtSetoranAwal);
    const QByteArray depositText = GroupThousandsCurr(currencyFromRupiah(deposit));
    // Read once, so both photo names and field 48 carry the same moment even if the cashier takes
    // long to answer the question.
    const QDateTime now = ProgramNow();
    OpeningCustomer customer;
    customer.name = name;
    customer.birthPlace = latin1(txtTmpLahir);
    customer.birthDate = dtpLahir->date();
    customer.sex = kelamin->checkedId();
    customer.marital = kawin->checkedId();
    customer.occupationCode = occupationCodeOfItem(cbxPekerjaan->currentText().toLatin1());
    customer.homePhone = latin1(txtNoTelpRMH);
    customer.officePhone = latin1(txtNoTelpOfc);
    customer.mobilePhone = latin1(txtNoHP);
    customer.fax = latin1(txtNoFax);
    // The code lengths grow with the level: 2 for province, 4 for regency, 6 for district and 8
    // for village. A list with nothing chosen gives an empty code.
    customer.provinceCode = chosenCode(cbxProvinsi, 2);
    customer.districtCode = chosenCode(cbxKecamatan, 6);
    customer.address = txtAlamat->toPlainText().toLatin1();
    customer.regencyCode = chosenCode(cbxKabupaten, 4);
    customer.villageCode = chosenCode(cbxDesa, 8);
    customer.zipCode = latin1(txtZipCode);
    customer.income = GroupThousandsCurr(currencyFromRupiah(rupiahOf(txtGaji)));
    customer.firstDeposit = depositText;
    customer.idExpiry = dtpDueDateID->date();
    // These names go into the record and are used again for the uploads below. Both must stay the
    // same, or the record would name photos stored under other names.
    customer.idPhotoName = idPhotoName(ktp, now);
    customer.facePhotoName = facePhotoName(ktp, now);
    customer.pin = latin1(txtPinTransaksi);
    const QByteArray data = customerData(customer);
    // The record must fit into fields 119 and 120 together. If it does not, there is no value and
    // the cashier is told the record's length.
    const std::optional<CustomerFields> fields = splitCustomerData(data);
    if (!fields) {
        showInfo(customerDataTooLongText(data.size()));
        return;
    }
    // Checked before the question and the uploads, so an unusable address stops the opening before
    // anything is sent.
    if (!photoServerEndpoint(BranchlessFtpEndpoint)) {
        showInfo(BadPhotoServerText);
        return;
    }
    if (!ask("YAKIN MEMBUKA REKENING ATAS NAMA " + name + " DENGAN SETORAN AWAL Rp " + depositText +
             " ?"))
        return;

    // The message takes the amount as 12 digits, so a deposit of 50000 becomes 000000050000;
    // request.fields.amount below keeps the plain 50000.
    const QByteArray amount = ZeroPad(QByteArray::number(deposit), 12);
    const QByteArray body =
        TDM::BuildIsoRequest("0200", "180000", amount, openingData48(ktp, now, name, deposit),
                             fields->data119, fields->data120);
    // An empty body means the message could not be packed. Leaving here keeps the photos from
    // being uploaded for an opening that cannot be sent.
    if (body.isEmpty()) {
        showInfo(NotPackedText);
        return;
    }
    TPaymentRequest request;
    request.product = OpeningProduct;
    request.customer = ktp;
    request.route = Route{ServiceEntry::Branchless};
    request.fields.amount = QByteArray::number(deposit);
    // The same rules serve payOn and finishPayment, so the sending and the closing of the payment
    // follow one set.
    const PaymentRules rules = branchlessRules(OpeningNoAnswerText, "\r\n");
    // Stays empty unless the payment was tried; in that case notSent holds the reason instead.
    std::optional<PaymentOutcome> outcome;
    QByteArray notSent;
    {
        // The cashier waits through both uploads and the payment as one; the boxes come after.
        BusyWindowScope busy;
        // The first failure skips the rest, so the opening request goes out only after both
        // uploads have succeeded. If the face photo fails, the ID photo has already been uploaded.
        if (!dataModule().UploadBranchlessFile(m_id.upload, customer.idPhotoName))
            notSent = IdPhotoNotSentText;
        else if (!dataModule().UploadBranchlessFile(m_face.upload, customer.facePhotoName))
            notSent = FacePhotoNotSentText;
        else
            outcome = payOn(body, request, btnBukaRek, rules);
    }
    if (!outcome) {
        showInfo(notSent);
        return;
    }
    finishPayment(*outcome, request, rules);
    // Any other outcome leaves the entries and photos on the page.
    if (outcome->accepted())
        clearOpening();
}

void Tf_SavingAccount::clearOpening()
{
    for (QLineEdit *edit : {txtNama, txtTmpLahir, txtNoKTP, txtNoTelpRMH, txtNoTelpOfc, txtNoHP,
                            txtNoFax, txtZipCode, txtPasFoto, txtFotoKtp, txtPinTransaksi})
        edit->clear();
    txtAlamat->clear();
    setRupiah(txtGaji, 0);
    setRupiah(txtSetoranAwal, 0);
    // Forgets the photos without deleting their copies; these go when the same stem is chosen
    // again or the form is destroyed.
    m_face = {};
    m_id = {};
    // Unlike the region lists, the occupation returns to its first item and not to an empty
    // choice.
    cbxPekerjaan->setCurrentIndex(0);
    grpLainnya->hide();
    grpAlamat->show();
    {
        // The provinces stay loaded and just lose their selection; the lists below depend on that
        // choice and are emptied.
        const QSignalBlocker quiet(cbxProvinsi);
        cbxProvinsi->setCurrentIndex(-1);
    }
    for (QComboBox *list : {cbxKabupaten, cbxKecamatan, cbxDesa})
        fillList(list, {});
}

void Tf_SavingAccount::buClearClick()
{
    // The numbers follow the order of the addTab calls in the constructor: opening, deposit,
    // withdrawal. A tab inserted between them would shift the cases.
    switch (PageControl1->currentIndex()) {
    case 0:
        clearOpening();
        break;
    case 1:
        setor->clear();
        break;
    default:
        tarik->clear();
        break;
    }
}

void Tf_SavingAccount::PageControl1Change()
{
    // The index has already moved when this runs, so the page being entered is cleared, not the
    // one just left.
    buClearClick();
}
