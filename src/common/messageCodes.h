#pragma once

// The message-code table of the message box: a code such as "U02:I-TR" (area, ":", kind
// letter, separator, preset table) and a number choose the icon, the buttons, the default
// caption and, for some numbers, a preset wording around the caller's text.

#include <QByteArray>
#include <QList>
#include <QtGlobal>

// The value ShowMessageCode returns: the Tag of the button that closed the box.
namespace MessageButton
{
constexpr quint8 Ya = 0;
constexpr quint8 Tidak = 1;
constexpr quint8 OK = 2;
} // namespace MessageButton

// Icons of the box, by their control names.
enum class MessageIcon {
    None,
    Warning,     // im1
    Error,       // im2
    Information, // im3
    Question     // im4
};

// What the kind letter (fifth character of the code) chooses.
struct MessageKindLayout {
    MessageIcon icon = MessageIcon::None;
    QList<quint8> buttons;     // Tags of the visible buttons, in screen order
    QByteArray defaultCaption; // empty for unknown kinds
};

// Everything a message box shows, worked out before any widget exists; the test hook
// receives exactly this.
struct MessageBoxContent {
    QByteArray code;    // the code used (a malformed one is already replaced)
    int number = 0;     // the preset-text number
    QByteArray label;   // text of the code label, e.g. "U02:I-TR:10"
    QByteArray text;    // the final text, preset applied
    QByteArray caption; // the final caption, default applied
    MessageIcon icon = MessageIcon::None;
    QList<quint8> buttons; // Tags of the visible buttons
    bool fixedFont = true; // ShowMessageCode sets a monospaced font; ShowResponseError does not
};

// Substitute for a code that is not exactly 8 characters long.
inline constexpr char MalformedMessageCode[] = "F00:W-TR";

MessageKindLayout messageKindLayout(char kind);
// Code unchanged when it has 8 characters, else the substitute.
QByteArray normalisedMessageCode(const QByteArray &code);
// Code + ":" + the number as two digits ("05", "99", 100 -> "10").
QByteArray messageCodeLabel(const QByteArray &code, quint8 number);
// The text shown for a (normalised) code and number; reads PaymentPointId and UserId.
QByteArray messagePresetText(const QByteArray &code, quint8 number, const QByteArray &text);
// The box of ShowMessageCode.
MessageBoxContent messageBoxContent(const QByteArray &code, quint8 number, const QByteArray &text,
                                    const QByteArray &caption);
// The box of ShowResponseError: number read from NumberText's third character on.
MessageBoxContent responseErrorContent(const QByteArray &code, const QByteArray &numberText,
                                       const QByteArray &text, const QByteArray &caption);
