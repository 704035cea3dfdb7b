// The report files the reporting server names in answers to "509": the filter lists, the daily
// list of paid bills and the monthly recap. Records are separated by "#" and fields by "|"; the
// line ends the transfer adds belong to no field, and the piece after the last "#" is not read.
#pragma once

#include "vkunit/vkUtility.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QList>

#include <optional>

namespace reportfile
{

// The records of a file: the pieces before each "#", with every CR and LF removed first.
QByteArrayList records(const QByteArray &Text);

// A decimal amount ("25000", "2500.50", "-7"; blanks around it allowed); nothing for anything
// that is not one.
std::optional<Currency> decimalAmount(const QByteArray &Text);
// The same, 0 for anything that is not one.
Currency amount(const QByteArray &Text);

// Filter lists: record 1 the cashier codes, 2 the product entries, 3 the counters, each a list
// of items before a "|" (the piece after the last "|" is dropped). complete is false when the
// file has fewer than three records; the lists then hold what was there.
struct FilterLists {
    QByteArrayList cashiers;
    QByteArrayList products;
    QByteArrayList counters;
    bool complete = false;
};
FilterLists parseFilterFile(const QByteArray &Text);

// One record of the daily list. Missing fields are empty, amounts that are no number 0.
struct PaidBill {
    QByteArray productCode;
    QByteArray productName;
    QByteArray customerId;
    QByteArray customerName;
    Currency sheets = 0;
    Currency adminFee = 0;
    Currency total = 0;
    QByteArray cashier;

    Currency bill() const { return total - adminFee; }
};
// A blank record (two "#" in a row) is no paid bill.
QList<PaidBill> parseDailyFile(const QByteArray &Text);

// The same records as views into the file's own text, which it keeps: the report lays a busy
// day's thousands of bills out without a copy of each field.
struct PaidBillView {
    QByteArrayView productCode;
    QByteArrayView productName;
    QByteArrayView customerId;
    QByteArrayView customerName;
    Currency sheets = 0;
    Currency adminFee = 0;
    Currency total = 0;
    QByteArrayView cashier;

    Currency bill() const { return total - adminFee; }
};
class DailyFile
{
public:
    explicit DailyFile(const QByteArray &Text);
    DailyFile(const DailyFile &) = delete;
    DailyFile &operator=(const DailyFile &) = delete;

    const QList<PaidBillView> &bills() const { return m_bills; }

private:
    QByteArray m_text; // without its line ends; the views point into it
    QList<PaidBillView> m_bills;
};

// One day of the monthly recap.
struct RecapDay {
    QByteArray day;
    Currency sheets = 0;
    Currency adminFee = 0;
    Currency total = 0;

    Currency bill() const { return total - adminFee; }
};
// The file loses its last character (the line feed that ends the downloaded text) before it is
// split; its line ends are no part of a record.
QList<RecapDay> parseRecapFile(const QByteArray &Text);

} // namespace reportfile
