// The seat map's routines: loading a leg's file onto the map (the seat buttons made once, the
// wagon strip made anew), a wagon switch, a seat click with its refusals, and saving a leg
// ("04", and on a round trip the return leg's "03"). They work on the map's plain state and
// let the form's refresh() show it.
#pragma once

#include <QByteArray>

class Tf_KeretaApiSeatMap;

// The boxes of the map.
inline constexpr char SeatListFailedText[] =
    "PROSES MENAMPILKAN DAFTAR KURSI MENGALAMI GANGGUAN, SILAHKAN COBA KEMBALI.";
// The return leg's own text after a failed "04".
inline constexpr char ReturnSeatSaveFailedText[] =
    "PROSES MENAMPILKAN DAFTAR KURSI MENGALAMI GANGGUAN,\rSILAHKAN COBA KEMBALI.";
inline constexpr char SeatSaveFailedText[] =
    "PROSES PEMESANAN KURSI MENGALAMI GANGGUAN, SILAHKAN COBA KEMBALI.";
inline constexpr char OneWagonText[] =
    "PEMESANAN TIKET LEBIH DARI 1 PENUMPANG\rHARUS DALAM 1 GERBONG";
inline constexpr char SeatTakenText[] = "KURSI SUDAH TERISI,SILAHKAN MEMESAN KURSI YANG LAIN.";

// "PERJALANAN PERGI\r" + origin + "   KE   " + destination, or the return leg's.
QByteArray SeatJourneyText(bool Outbound);

// "03" for a leg and its file: true with the file's text in Text; otherwise the box has been
// shown (no answer, a refusal, a file not fetched or holding no wagon).
bool FetchSeatFile(bool Outbound, QByteArray &Text);

// Loads the memo's file as the leg's map; the seat buttons are made on the first load only.
void LoadSeatMap(Tf_KeretaApiSeatMap &Form, bool Outbound);
void SwitchWagon(Tf_KeretaApiSeatMap &Form, int Wagon);
void ClickSeat(Tf_KeretaApiSeatMap &Form, int Button);
void SaveSeats(Tf_KeretaApiSeatMap &Form);
