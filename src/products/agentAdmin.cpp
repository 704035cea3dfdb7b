#include "products/agentAdmin.h"

#include "vkunit/vkStrings.h"

namespace agentadmin
{

QByteArray mobileRegisterData48(const QByteArray &AppNumber, const QByteArray &MaidenName,
                                const QByteArray &Card)
{
    return MobileRegisterSubCode + PadRight(AppNumber, AppNumberWidth) +
           PadRight(MaidenName, MaidenNameWidth) + PadRight(Card, CardWidth);
}

MobileAppItems mobileAppItems(const QByteArray &Field62)
{
    const TExplodeArray items = Explode("|", Field62);
    const auto item = [&items](int n) { return items.value(n); };
    return {item(0), item(1), item(2), item(3), item(4),
            item(5), item(6), item(7), item(8)};
}

DepositAmount checkDepositAmount(qint64 Amount)
{
    if (Amount < MinimumDeposit)
        return DepositAmount::BelowMinimum;
    if (Amount % DepositMultiple != 0)
        return DepositAmount::NotMultiple;
    return DepositAmount::Fine;
}

QByteArray ticketData48(qint64 Amount)
{
    return "001" + ZeroPad(QByteArray::number(Amount), TicketAmountDigits);
}

std::optional<DepositTicket> readTicket(const QByteArray &Field62, const QByteArray &Field48)
{
    if (Field62.isEmpty() || Field62.size() > TicketAmountDigits || !IsAllDigits(Field62))
        return std::nullopt;
    return DepositTicket{Field62.toLongLong(), Field48};
}

QByteArrayList ticketInfoLines(const QByteArray &AccountVnq, const QByteArray &AccountBca,
                               const QByteArray &AccountWke)
{
    return {"Informasi Tiket Deposit",
            "",
            "Setelah melakukan proses Booking Tiket, anda akan mendapatkan kode unik yang telah "
            "dilekatkan ",
            "pada Nilai deposit, Selanjutnya lakukan transfer ke Rekening yang tertera dibawah ini "
            "dengan ",
            "nominal transfer sesuai dengan Total Deposit. Pastikan anda melakukan transfer "
            "sebelum Tgl ",
            "Expired",
            "",
            "1. " + AccountVnq + " (Rekening VNQ)",
            "2. " + AccountBca + " (Rekening BCA)",
            "3. " + AccountWke + " (Rekening WKE)"};
}

} // namespace agentadmin
