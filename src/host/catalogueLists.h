#pragma once

// The product catalogues and regions the screens offer, as plain texts: the built-in product
// rows by mask, the provinces, and the parsers of the list and region files the host names.
// TDM's loaders (u_DMCatalogues.cpp) fetch the files and keep the lists.

#include <QByteArray>
#include <QByteArrayList>

#include <optional>

namespace catalogue
{

// Width of the blank gap between a visible name and the code read from an item's end.
inline constexpr int CodeGap = 120;

// Rows of a built-in list whose mask position (from 1) holds "1". A row beyond the mask's end
// is not enabled.
QByteArrayList multifinanceRows(const QByteArray &mask);
QByteArrayList telecomRows(const QByteArray &mask);
QByteArrayList insuranceRows(const QByteArray &mask);
// allRows: also the rows that only the pay-TV screen offers.
QByteArrayList payTvRows(const QByteArray &mask, bool allRows);

// The 34 provinces: name + 120 blanks + two-digit code.
QByteArrayList provinces();

// A "#"-separated list file ending in the trailer "CHK", CR and LF removed first; entry i (from
// 1) is kept when the mask has "1" at position i. No trailer: the list is incomplete (nullopt).
std::optional<QByteArrayList> parseHostFileList(const QByteArray &text, const QByteArray &mask);

// A region file: rows separated by "|" (the part after the last "|" is not a row), each code
// "-" name, upper-cased. Item: name + 120 blanks + "-" + trimmed code. The name is everything
// after the first "-", so a name with a hyphen stays whole; a row without "-" is skipped.
QByteArrayList parseRegionRows(const QByteArray &text);

// A downloaded file as the list loaders read it: its lines, each ended by CR LF (a line ends at
// CR LF, a lone CR or a lone LF; no line end after the last line is needed).
QByteArray textLines(const QByteArray &bytes);

} // namespace catalogue
