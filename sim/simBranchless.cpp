// The branchless-banking host of entry 36: the account checks "380000" and the payments
// "180000" of the deposit (770021), the withdrawal (770031) and the transfers to the partner
// bank (770041) and to another bank (770051), and the account opening 770011. The world's
// "branchless" holds the accounts (number, bank code, holder, PIN, one-time code, balance), the
// admin fee of every check, the next opening's number and the one-time code a new account gets.
// A check's payload is the account blank-padded to 20 and "A4", its field 120 the amount and,
// for a transfer, field 121 the destination bank; the answer carries the total in field 4, a
// record (account, holder, amount, admin fee) in 48 and the holder's lines in 62. A payment
// names the account in its record, the PIN in 120 and, for a withdrawal, the one-time code in
// 46. Each payment is booked through simBook: the point's balance falls for deposits,
// transfers and openings and rises for a withdrawal; the account moves with it.

#include "simAnswer.h"
#include "simDispatch.h"
#include "simFtp.h"
#include "simLedger.h"

#include "products/branchless.h"
#include "products/branchlessBanks.h"

#include "host/classColZuv.h"

#include <QJsonArray>
#include <QJsonObject>

namespace
{

// Serves account checks, payments and openings on accounts kept as JSON in the world. The four
// check routes share check() and the four payment routes share payment(), which tell products
// apart by the request's product code; the opening has its own handler. Each validates first, and
// the two that move money book through simBook before they change an account, so a refusal leaves
// the accounts as they were. The JSON is read as a copy, and a change counts only once
// setBranchless writes it back.
[[maybe_unused]] const bool worldKeysDeclared =
    registerSimWorldKeys(SimWorldScope::World, {"branchless"});

constexpr int Entry = 36;
constexpr int PayloadLength = 22; // account (20) + "A4"
// The opening handler cuts its record at fixed offsets, so the length is compared exactly before
// anything is cut.
constexpr int OpeningRecordLength = 171;
// Items are indexed up to 28, the PIN, so a smaller count would let the handler read past the
// list.
constexpr int CustomerItems = 29;
// Used when the world names no "next_account"; after the first opening the world holds the number
// that follows.
constexpr char DefaultNextAccount[] = "9000000001";

QByteArray partnerCode()
{
    // The partner bank is whichever entry stands first in branchlessBanks(), so the order of that
    // list matters and it must not be empty.
    return branchlessBanks().first().code;
}

QByteArray bankName(const QByteArray &Code)
{
    for (const BranchlessBank &bank : branchlessBanks()) {
        if (Code == bank.code)
            return bank.name;
    }
    // A code outside the list is shown as it is, so the bank line is not left blank.
    return Code;
}

QJsonObject branchless(const SimWorld &world)
{
    // A missing or mistyped key gives an empty object, which reads as no accounts and a fee of 0.
    return world.json().value(QLatin1String("branchless")).toObject();
}

void setBranchless(SimWorld &world, const QJsonObject &object)
{
    world.json().insert(QLatin1String("branchless"), object);
}

QByteArray text(const QJsonObject &o, const char *key)
{
    // Only JSON strings are read: an account number or PIN written in the world as a bare number
    // comes back empty.
    return o.value(QLatin1String(key)).toString().toLatin1();
}

// A snapshot of one account. It does not follow later changes in the world, and moveAccount relies
// on its index and balance still being current.
struct Account {
    // Position in the "accounts" array, by which moveAccount finds the entry to replace.
    int index = -1;
    QByteArray number;
    QByteArray bank;
    QByteArray holder;
    QByteArray pin;
    QByteArray otp;
    qint64 balance = 0;
};

std::optional<Account> findAccount(const SimWorld &world, const QByteArray &number)
{
    const QJsonArray accounts = branchless(world).value(QLatin1String("accounts")).toArray();
    for (int i = 0; i < accounts.size(); ++i) {
        const QJsonObject o = accounts.at(i).toObject();
        // Requests carry the number blank-padded, hence the trimming. The test for an empty number
        // keeps a blank request from matching an entry that has no number. With duplicates the
        // first entry wins.
        if (text(o, "number") == number.trimmed() && !number.trimmed().isEmpty()) {
            // An account without a "bank" key belongs to the partner bank; one with the key
            // present but empty does not get this default.
            return Account{i,
                           text(o, "number"),
                           o.contains(QLatin1String("bank")) ? text(o, "bank") : partnerCode(),
                           text(o, "holder"),
                           text(o, "pin"),
                           text(o, "otp"),
                           qint64(o.value(QLatin1String("balance")).toDouble())};
        }
    }
    return std::nullopt;
}

// Adds delta to the balance held in the snapshot, not to the one in the world, so a second call
// with the same Account would overwrite the first movement. Look the account up again before
// moving it twice.
void moveAccount(SimWorld &world, const Account &account, qint64 delta)
{
    QJsonObject all = branchless(world);
    QJsonArray accounts = all.value(QLatin1String("accounts")).toArray();
    QJsonObject o = accounts.at(account.index).toObject();
    o.insert(QLatin1String("balance"), double(account.balance + delta));
    accounts.replace(account.index, o);
    // Arrays and objects are taken out as copies, so each level has to be put back into its parent
    // before the world sees the new balance.
    all.insert(QLatin1String("accounts"), accounts);
    setBranchless(world, all);
}

qint64 adminFee(const SimWorld &world)
{
    return qint64(branchless(world).value(QLatin1String("admin_fee")).toDouble());
}

// Reads an amount that may be blank-padded or zero-padded: "000000050000" gives 50000. Empty text,
// other characters, zero and negative values give nullopt, which callers turn into a refusal.
std::optional<qint64> positiveAmount(const QByteArray &Text)
{
    bool ok = false;
    const qint64 value = Text.trimmed().toLongLong(&ok);
    if (!ok || value <= 0)
        return std::nullopt;
    return value;
}

// Whether the account may be reached by the product: the partner bank's accounts by every
// product but 770051, which reaches another bank's account named by field 121.
bool bankFits(const QByteArray &product, const Account &account, const QByteArray &bank121)
{
    // Field 121 must name the destination for both transfers: the partner's own code for 770041,
    // the account's bank for 770051. Deposits and withdrawals ignore it.
    const bool partner = account.bank == partnerCode();
    if (product == OtherBankTransferProduct)
        return !partner && bank121 == account.bank;
    if (product == PartnerTransferProduct)
        return partner && bank121 == partnerCode();
    return partner;
}

SimReply unknownAccount(const SimRequest &request)
{
    return simRefusal(request, "14", "REKENING TIDAK DITEMUKAN");
}

QByteArray checkLines(const QByteArray &product, const Account &account, qint64 amount, qint64 fee)
{
    // Deposit is the default wording; a withdrawal and the two transfers replace it.
    QByteArray what = "SETORAN";
    if (product == WithdrawalProduct)
        what = "PENARIKAN";
    else if (product == PartnerTransferProduct || product == OtherBankTransferProduct)
        what = "TRANSFER";
    return "NAMA        : " + account.holder + "|NO REKENING : " + account.number +
           "|BANK        : " + bankName(account.bank) + "|NOMINAL " + what + " : " +
           simRupiahText(amount) + "|ADMIN BANK  : " + simRupiahText(fee) +
           "|TOTAL       : " + simRupiahText(amount + fee);
}

// Answers an account check without booking anything or touching a balance. The format is settled
// before the account lookup, so a malformed request gets "30" even for an unknown account.
SimReply check(SimContext &context, const SimRequest &request)
{
    SimWorld &world = context.world();
    SimReply refusal;
    if (!simCaller(context, request, &refusal))
        return refusal;
    const QByteArray product = request.product();
    // Skips the six-digit product and one more character. What remains must be 22 long, for
    // example "9000000001", ten blanks and "A4".
    const QByteArray payload = request.field(48).mid(7);
    const std::optional<qint64> amount = positiveAmount(request.field(120));
    if (payload.size() != PayloadLength || !payload.endsWith("A4") || !amount)
        return simRefusal(request, "30", "FORMAT SALAH");
    const std::optional<Account> account = findAccount(world, payload.left(20));
    // An account at a bank the product cannot reach gets the same answer as one that does not
    // exist.
    if (!account || !bankFits(product, *account, request.field(121)))
        return unknownAccount(request);
    const qint64 fee = adminFee(world);
    // This bill exists only to feed simPrivateDataRecord, which reads the name, fee, flag and kind
    // from it; it is never booked.
    SimBill bill;
    bill.product = product;
    bill.name = account->holder;
    bill.adminFee = fee;
    bill.buyFlag = "A";
    bill.payKind = "4";
    // Field 4 carries the sum and the record the parts: an amount of 100000 with a fee of 2500
    // gives 102500 here, while field 48 keeps 100000 and 2500 apart.
    SimReply reply = simInquiryAnswer(world, request, *amount + fee);
    simEchoFields(reply, request, {121});
    reply.fields[48] =
        simPrivateDataRecord(product, {account->number}, bill, *amount, simNow(world));
    reply.fields[62] = checkLines(product, *account, *amount, fee);
    return reply;
}

QByteArray receiptHead(const QByteArray &title)
{
    return "CN" + title + "|";
}

// Takes amount, fee and account from the record in field 48 and tests them in a fixed order:
// format, account, PIN, total, account balance. Only then is the payment booked, the account moved
// and the receipt written.
SimReply payment(SimContext &context, const SimRequest &request)
{
    SimWorld &world = context.world();
    SimReply refusal;
    const std::optional<SimCaller> caller = simCaller(context, request, &refusal);
    if (!caller)
        return refusal;
    const QByteArray product = request.product();
    // One unique number, the account, in keeping with the last digit 1 of all four products.
    TColZUV record(1);
    record.ParsePrivateData(request.field(48));
    const std::optional<qint64> amount = positiveAmount(record.Amount);
    // The fee is parsed apart from positiveAmount because a fee of 0 is valid, while text that is
    // no number is still refused.
    bool feeOk = false;
    const qint64 fee = record.AdminFee.trimmed().toLongLong(&feeOk);
    if (!amount || !feeOk)
        return simRefusal(request, "30", "FORMAT SALAH");
    const std::optional<Account> account = findAccount(world, record.UniqueNumbers.value(0));
    if (!account || !bankFits(product, *account, request.field(121)))
        return unknownAccount(request);
    const bool withdrawal = product == WithdrawalProduct;
    // A wrong one-time code gets the same refusal as a wrong PIN, and it is compared for
    // withdrawals only.
    if (request.field(120) != account->pin || (withdrawal && request.field(46) != account->otp))
        return simRefusal(request, "55", "PIN SALAH");
    bool ok = false;
    const qint64 paid = request.field(4).toLongLong(&ok);
    // Field 4 must equal the record's amount plus its fee, the same sum the check put into field
    // 4.
    if (!ok || paid != *amount + fee)
        return simRefusal(request, "13", "JUMLAH PEMBAYARAN TIDAK SESUAI");
    // The account has to cover the fee too: with 101000 on it, a withdrawal of 100000 plus 2500 is
    // refused.
    if (withdrawal && account->balance < paid)
        return simRefusal(request, "51", "SALDO REKENING TIDAK MENCUKUPI");

    // Repeatable, since an account may be used any number of times, unlike a bill that is settled
    // once. Credit marks the withdrawal, where the point pays out cash and its balance rises.
    SimBill bill;
    bill.product = product;
    bill.uniqueNumbers = {account->number};
    bill.name = account->holder;
    bill.amount = *amount;
    bill.adminFee = fee;
    bill.repeatable = true;
    bill.credit = withdrawal;
    // Booking comes before the account is moved: when simBook refuses, the account keeps its
    // balance.
    const std::optional<SimBooking> booked =
        simBook(context, request, *caller, bill, paid, &refusal);
    if (!booked)
        return refusal;
    // The customer's cash goes into the account; a withdrawal takes the amount and the fee.
    moveAccount(world, *account, withdrawal ? -paid : *amount);

    QByteArray title = "BUKTI SETORAN TUNAI";
    if (withdrawal)
        title = "BUKTI TARIK TUNAI";
    else if (product != DepositProduct)
        title = "BUKTI TRANSFER";
    // The reply is built after the booking because field 37 and the receipt both show the
    // booking's reference.
    SimReply reply = simPaymentAnswer(request, booked->reference);
    reply.fields[62] =
        receiptHead(title) + "LFNO REKENING : " + account->number +
        "|LFNAMA        : " + account->holder + "|LFBANK        : " + bankName(account->bank) +
        "|LFNOMINAL     : " + simRupiahText(*amount) + "|LFADMIN BANK  : " + simRupiahText(fee) +
        "|LFTOTAL       : " + simRupiahText(paid) + "|LFNO REF      : " + booked->reference + "|";
    return simSendBooking(world, *booked, bill, reply);
}

// Tells whether an uploaded photo can be fetched; the data itself is dropped. Without a running
// FTP server or with an empty name the answer is false, so an opening is then refused.
bool photoStored(const QByteArray &name)
{
    SimFtpServer *ftp = SimFtpServer::instance();
    QByteArray data;
    QString error;
    return ftp && !name.isEmpty() && ftp->get("branchless", name, &data, &error);
}

// Counts up while keeping the width: "0099" gives "0100". When the digits run over, the text
// grows, "999" to "1000", and qMax keeps the fill from going negative. A number that cannot be
// parsed gets a "1" appended, so "AB" becomes "AB1".
QByteArray nextNumber(const QByteArray &number)
{
    bool ok = false;
    const qulonglong value = number.toULongLong(&ok);
    if (!ok)
        return number + "1";
    QByteArray next = QByteArray::number(value + 1);
    return QByteArray(qMax<qsizetype>(0, number.size() - next.size()), '0') + next;
}

} // namespace

// The checks and payments are registered once per product, because a route names a single product
// code; the shared function reads the product back from the request.
SIM_HANDLER(branchlessDepositCheck, (SimRoute{SimRole::Host, Entry, {}, "380000", "770021"}))
{
    return check(context, request);
}

SIM_HANDLER(branchlessWithdrawalCheck, (SimRoute{SimRole::Host, Entry, {}, "380000", "770031"}))
{
    return check(context, request);
}

SIM_HANDLER(branchlessPartnerCheck, (SimRoute{SimRole::Host, Entry, {}, "380000", "770041"}))
{
    return check(context, request);
}

SIM_HANDLER(branchlessOtherBankCheck, (SimRoute{SimRole::Host, Entry, {}, "380000", "770051"}))
{
    return check(context, request);
}

// Payment routes differ from the check routes only in the processing code, "180000" instead of
// "380000".
SIM_HANDLER(branchlessDeposit, (SimRoute{SimRole::Host, Entry, {}, "180000", "770021"}))
{
    return payment(context, request);
}

SIM_HANDLER(branchlessWithdrawal, (SimRoute{SimRole::Host, Entry, {}, "180000", "770031"}))
{
    return payment(context, request);
}

SIM_HANDLER(branchlessPartnerTransfer, (SimRoute{SimRole::Host, Entry, {}, "180000", "770041"}))
{
    return payment(context, request);
}

SIM_HANDLER(branchlessOtherBankTransfer, (SimRoute{SimRole::Host, Entry, {}, "180000", "770051"}))
{
    return payment(context, request);
}

SIM_HANDLER(branchlessOpening, (SimRoute{SimRole::Host, Entry, {}, "180000", "770011"}))
{
    SimWorld &world = context.world();
    SimReply refusal;
    const std::optional<SimCaller> caller = simCaller(context, request, &refusal);
    if (!caller)
        return refusal;
    const QByteArray data48 = request.field(48);
    // The customer data is split over two fields, 120 first and then 119. They are joined before
    // splitting because an item may run across the border between them.
    const QByteArrayList items = (request.field(120) + request.field(119)).split('|');
    // The item count is tested before items[4] and items[11] are read; short-circuiting makes this
    // order necessary.
    if (data48.size() != OpeningRecordLength || !data48.startsWith("7700110") ||
        data48.mid(27, 2) != "A2" || items.size() != CustomerItems ||
        !QByteArrayList{"0", "1"}.contains(items[4]) ||
        !QByteArrayList{"0", "1"}.contains(items[11]))
        return simRefusal(request, "30", "FORMAT SALAH");
    // Identity number, name and deposit sit at fixed offsets 7, 43 and 73 with widths 20, 30 and
    // 12; the blanks around the two texts are trimmed so that an all-blank one counts as empty.
    const QByteArray ktp = data48.mid(7, 20).trimmed();
    const QByteArray name = data48.mid(43, 30).trimmed();
    const std::optional<qint64> deposit = positiveAmount(data48.mid(73, 12));
    bool ok = false;
    const qint64 paid = request.field(4).toLongLong(&ok);
    if (ktp.isEmpty() || name.isEmpty() || items[28].isEmpty())
        return simRefusal(request, "30", "FORMAT SALAH");
    // An opening has no fee, so field 4 must equal the deposit itself.
    if (!deposit || !ok || paid != *deposit)
        return simRefusal(request, "13", "JUMLAH PEMBAYARAN TIDAK SESUAI");
    // Both photos must have been uploaded before the opening is sent, and this is tested before
    // any number is used or money booked.
    for (const QByteArray &photo : {items[26], items[27]}) {
        if (!photoStored(photo))
            return simRefusal(request, "14", "FOTO TIDAK DITEMUKAN");
    }

    // This copy is taken before the booking and written back after it, so anything stored under
    // "branchless" in between would be lost.
    QJsonObject all = branchless(world);
    QByteArray number = text(all, "next_account");
    if (number.isEmpty())
        number = DefaultNextAccount;
    SimBill bill;
    bill.product = OpeningProduct;
    bill.uniqueNumbers = {number, ktp};
    bill.name = name;
    bill.amount = *deposit;
    bill.repeatable = true;
    // A refused booking returns before the account is added, so the number stays free for the next
    // opening.
    const std::optional<SimBooking> booked =
        simBook(context, request, *caller, bill, paid, &refusal);
    if (!booked)
        return refusal;
    // The new account starts with the deposit as its balance, at the partner bank, with the PIN
    // the customer chose in the last item. Later checks and payments find it through findAccount.
    QJsonArray accounts = all.value(QLatin1String("accounts")).toArray();
    accounts.append(QJsonObject{{"number", QString::fromLatin1(number)},
                                {"bank", QString::fromLatin1(partnerCode())},
                                {"holder", QString::fromLatin1(name)},
                                {"pin", QString::fromLatin1(items[28])},
                                {"otp", all.value(QLatin1String("new_account_otp")).toString()},
                                {"balance", double(*deposit)}});
    all.insert(QLatin1String("accounts"), accounts);
    // The next number is saved in the same write as the account; without it the following opening
    // would hand out this number again.
    all.insert(QLatin1String("next_account"), QString::fromLatin1(nextNumber(number)));
    setBranchless(world, all);

    SimReply reply = simPaymentAnswer(request, booked->reference);
    reply.fields[62] = receiptHead("PEMBUKAAN REKENING TABUNGAN") + "LFNO REKENING : " + number +
                       "|LFNAMA        : " + name + "|LFNO KTP      : " + ktp +
                       "|LFSETORAN AWAL: " + simRupiahText(*deposit) +
                       "|LFNO REF      : " + booked->reference + "|";
    return simSendBooking(world, *booked, bill, reply);
}

namespace
{

// {"cmd": "branchless_accounts"}: the accounts as they stand, {"accounts": [...]}.
[[maybe_unused]] const bool accountsRegistered =
    registerSimControl("branchless_accounts", [](SimContext &context, const QJsonObject &) {
        // Only reads the world, so it shows balances and new accounts as the payments and openings
        // before it left them.
        return QJsonObject{
            {"ok", true},
            {"accounts", branchless(context.world()).value(QLatin1String("accounts"))}};
    });

} // namespace
