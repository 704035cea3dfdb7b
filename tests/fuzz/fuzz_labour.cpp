// The labour insurance steps reading a host's answer and a list file: any bytes as the answer
// of every step and as the list file's text.

#include "products/labourRequests.h"
#include "transaction/paymentSend.h"

#include <cstddef>
#include <cstdint>

namespace
{

// Inquiries and payments get the same canned reply whatever their arguments, so one input reaches
// the readers of both.
class Ports : public TransactionPorts
{
public:
    QByteArray answer;
    void selectEntry(int) override {}
    HostReply sendInquiry(const QByteArray &, const QByteArray &, const QByteArray &,
                          const QByteArray &) override
    {
        return {answer};
    }
    HostReply sendPayment(const QByteArray &, const PaymentFields &) override
    {
        return {answer};
    }
    bool printReceipt(const QByteArray &, const QByteArray &, const QByteArray &,
                      const QByteArray &, bool) override
    {
        // Printing reports success, so no run takes the path of a failed print.
        return true;
    }
    void logLine(const QByteArray &) override {}
    void refreshBalance() override {}
    // A fixed clock makes a saved input replay the same way on any day.
    QDateTime now() override { return QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30)); }
};

class Link : public labour::LabourLink
{
public:
    QByteArray text;
    // The requested name is ignored and the optional is engaged even for empty input, so the
    // absent-file case does not arise here.
    std::optional<QByteArray> reportFile(const QByteArray &) override { return text; }
    void dropConnection() override {}
    QByteArray requestEnvelope(const QByteArray &Mti, const QByteArray &ProcessingCode,
                               const QByteArray &Amount, const QByteArray &Data48) override
    {
        TIsoZUV m;
        m.SetBit(3, ProcessingCode);
        m.SetBit(4, Amount);
        m.SetBit(48, Data48);
        // The first two bytes of the packed message are dropped, leaving the envelope without its
        // prefix.
        return m.Pack(0, Mti).mid(2);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(Data), qsizetype(Size));
    Ports ports;
    ports.answer = "XX" + bytes;
    Link link;
    link.text = bytes;
    labour::LabourRequests requests(ports, link);
    // The answer is what is fuzzed, not the journal: the payments go straight to the core.
    TransactionCore core(ports);
    requests.setPayment([&core](PaymentTemplate &Template, const TPaymentRequest &Request) {
        // The lambda holds core by reference, so payments may only be made while core is alive.
        return sendPayment(core, Template, Request, AcceptanceRule::Full);
    });

    // No result below is compared with anything: a run fails only by crashing or tripping a
    // sanitizer.
    requests.identity("3201010101900001", ports.now(), "NAMA", "0812");
    requests.list(labour::StepOffices, "3201010101900001", labour::provinceList().first());
    labour::CalculationEntries entries;
    entries.form = labour::CalculationForm::Member;
    entries.key = "3201010101850003";
    entries.income = 2000000;
    entries.period = "01";
    labour::Calculation calc = requests.calculate(entries);
    labour::ContributionEntries contribution;
    contribution.nik = entries.key;
    // calc is handed on without a look at whether the calculation succeeded, so the payment step
    // also meets values left by a refused or garbled answer.
    requests.payContribution(calc, contribution);
    const labour::MemberStatus member = requests.memberCheck(entries.key);
    (void)member.codeBValue();
    labour::OpenContribution open = requests.InquireOpenContribution("800202");
    requests.payOpenContribution(open);
    (void)labour::listItems(bytes);
    return 0;
}
