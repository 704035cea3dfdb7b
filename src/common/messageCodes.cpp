/*
 * Turns a message code and a number into everything a message box shows, without creating a
 * widget. The fifth character of the code picks icon, buttons and default caption; the seventh
 * picks a preset table, in which the number picks the wording. messageBoxContent normalises the
 * code first and takes every later step from the result, while responseErrorContent uses the code
 * as given and has its own short list of wordings.
 */
#include "common/messageCodes.h"

#include "common/uLoginState.h"

namespace
{

// "%s" replaced once, from the left, by each argument in turn.
QByteArray fillIn(const char *pattern, std::initializer_list<QByteArray> args)
{
    QByteArray result(pattern);
    qsizetype from = 0;
    for (const QByteArray &arg : args) {
        const qsizetype at = result.indexOf("%s", from);
        // Arguments beyond the last placeholder are dropped; a placeholder without an argument
        // stays in the text.
        if (at < 0)
            break;
        result.replace(at, 2, arg);
        // The search goes on behind the inserted argument, so a "%s" inside the caller's text is
        // not filled by the next one. With "%s" at 5 and a two-byte argument it resumes at 7.
        from = at + arg.size();
    }
    return result;
}

QByteArray presetD(quint8 number, const QByteArray &text)
{
    switch (number) {
    case 0:
        return fillIn("User %s Tidak terdaftar di Payment Point %s", {text, PaymentPointId});
    case 10:
        return fillIn("Password User : \"%s\"\rSUDAH EXPIRED !!!\r\rGanti segera untuk keamanan "
                      "Loket Anda !!!\r\r[Menu Penggantian Password ->\rMenu Utility - Seting "
                      "Keamanan]",
                      {UserId});
    case 21:
        return fillIn("Data %s tidak ada !", {text});
    case 40:
        return "Yakin proses booking data ?";
    case 41:
        return "Yakin membatalkan proses booking data ?\r\r[BOOKING AKAN DIBATALKAN !!!]";
    case 42:
        return "Yakin membatalkan semua proses ?\r\r[PELUNASAN AKAN DIBATALKAN !!!]";
    case 100:
        return "[DB] :: " + text;
    default:
        return text;
    }
}

QByteArray presetT(quint8 number, const QByteArray &text)
{
    switch (number) {
    case 13:
        return fillIn("Uang yang di bayar kurang dari jumlah tagihan %s", {text});
    case 16:
        return fillIn("Input %s harus diisi !", {text});
    case 51:
        return fillIn("Data Laporan %s Tidak Ada !", {text});
    case 61:
        return "Pilihan Bulan Laporan Tidak Ada !";
    case 64:
        return "\r\nTRANSAKSI SELESAI\r\n";
    case 99:
        return fillIn("Ada kegagalan proses sistem\rPenyebab --> %s", {text});
    default:
        return text;
    }
}

// Index 4 of "U02:I-TR" is 'I'. A code too short for it gives '\0', which messageKindLayout
// answers with its default: no icon, OK, no caption.
char kindOf(const QByteArray &code)
{
    return code.size() > 4 ? code.at(4) : '\0';
}

} // namespace

MessageKindLayout messageKindLayout(char kind)
{
    switch (kind) {
    case 'C':
        return {MessageIcon::Question, {MessageButton::Ya, MessageButton::Tidak}, "Konfirmasi"};
    case 'E':
        return {MessageIcon::Error, {MessageButton::OK}, "Error"};
    case 'I':
        return {MessageIcon::Information, {MessageButton::OK}, "Informasi"};
    case 'W':
        return {MessageIcon::Warning, {MessageButton::OK}, "Peringatan"};
    default:
        return {MessageIcon::None, {MessageButton::OK}, QByteArray()};
    }
}

QByteArray normalisedMessageCode(const QByteArray &code)
{
    return code.size() == 8 ? code : QByteArray(MalformedMessageCode);
}

QByteArray messageCodeLabel(const QByteArray &code, quint8 number)
{
    // Padding leaves three digits as they are and left(2) then cuts them, so 100 and 10 share a
    // label; the box's number field keeps the full value.
    return code + ':' + QByteArray::number(number).rightJustified(2, '0').left(2);
}

QByteArray messagePresetText(const QByteArray &code, quint8 number, const QByteArray &text)
{
    // Index 6 of "U02:I-TR" is 'T'. The substitute for a malformed code has 'T' there too, so such
    // a box still gets the wordings of presetT.
    const char table = code.size() > 6 ? code.at(6) : '\0';
    if (table == 'D')
        return presetD(number, text);
    if (table == 'T')
        return presetT(number, text);
    return text;
}

MessageBoxContent messageBoxContent(const QByteArray &code, quint8 number, const QByteArray &text,
                                    const QByteArray &caption)
{
    MessageBoxContent box;
    box.code = normalisedMessageCode(code);
    box.number = number;
    box.label = messageCodeLabel(box.code, number);
    box.text = messagePresetText(box.code, number, text);
    const MessageKindLayout layout = messageKindLayout(kindOf(box.code));
    // For an unknown kind the default is empty as well, so the caption then stays empty.
    box.caption = caption.isEmpty() ? layout.defaultCaption : caption;
    box.icon = layout.icon;
    box.buttons = layout.buttons;
    box.fixedFont = true;
    return box;
}

MessageBoxContent responseErrorContent(const QByteArray &code, const QByteArray &numberText,
                                       const QByteArray &text, const QByteArray &caption)
{
    bool ok = false;
    // "0020" gives 20. Text of two characters or fewer, or with anything but a number after them,
    // ends as 0 and so shows "Unknown error !".
    int number = numberText.mid(2).toInt(&ok);
    if (!ok)
        number = 0;

    MessageBoxContent box;
    box.code = code;
    box.number = number;
    // Unlike messageCodeLabel this neither pads nor cuts: 5 stays "5" and 100 stays "100".
    box.label = code + ':' + QByteArray::number(number);
    switch (number) {
    case 0:
        box.text = "Unknown error !";
        break;
    case 20:
        box.text = "Data Pelanggan tidak ditemukan di server\rCek Id Pelanggan !";
        break;
    case 53:
        box.text = "Data Pelanggan yang Dicari Tidak Ada !";
        break;
    default:
        box.text = text;
    }
    const MessageKindLayout layout = messageKindLayout(kindOf(code));
    box.caption = caption.isEmpty() ? layout.defaultCaption : caption;
    box.icon = layout.icon;
    box.buttons = layout.buttons;
    box.fixedFont = false;
    return box;
}
