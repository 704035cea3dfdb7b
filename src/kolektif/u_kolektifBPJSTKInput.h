// The labour-insurance member entry of the labour collective list: a modal form that takes the
// programmes, period, income, work province and job location, job type and working hours, asks
// the host for the contribution once (step "04") and stores the member in the labour table with
// status 1. The list screen sets the entry (NIK, collector, name) and reads back the stored row.
#pragma once

#include <QByteArray>
#include <QDialog>
#include <QList>

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimeEdit;
class THeaderStrip;
class TvkRupiahEdit;

namespace labour
{
class ContributionPanel;
class LabourRequests;
} // namespace labour

class Tf_BPJSTKInput : public QDialog
{
    Q_OBJECT
public:
    explicit Tf_BPJSTKInput(QWidget *parent = nullptr);
    ~Tf_BPJSTKInput() override;

    THeaderStrip *cntHeader;
    QCheckBox *chkJht;
    QCheckBox *chkJKK;
    QCheckBox *chkJamKes;
    QComboBox *cbxPeriodeProgram;
    TvkRupiahEdit *txtJmlPenghasilan;
    QComboBox *cbxProvinsiPekerjaan;
    QComboBox *cbxLokasiPekerjaan;
    QLineEdit *txtJenisPekerjaan;
    QTimeEdit *dtpJamAwal;
    QTimeEdit *dtpJamAkhir;
    QTableWidget *AdvStringGrid1;
    QPushButton *btnHitungIuran;
    QPushButton *btnSimpan;
    QPushButton *buClear;
    QPushButton *BitBtn2;

    // The entry, set before the form is shown.
    void setEntry(const QByteArray &Nik, const QByteArray &CollectorId, const QByteArray &Name);
    QByteArray nik() const { return m_nik; }
    QByteArray collectorId() const { return m_collectorId; }
    QByteArray memberName() const { return m_name; }
    // A member was stored; its row as the table gives it, "|" as "#".
    bool stored() const { return m_stored; }
    QByteArray storedRow() const { return m_storedRow; }

    // Editing: the first province whose last 2 characters are Code, with its job locations
    // fetched; then the first job location whose last 10 characters, trimmed, are Code.
    // False when none has it.
    bool chooseProvince(const QByteArray &Code);
    bool chooseJobLocation(const QByteArray &Code);
    // Period 1, 3, 6, 9 or 12 chooses its item; any other value none.
    void choosePeriod(int Months);

    // Texts of a store the table refused.
    static constexpr char NotStoredKeysText[] =
        "PESERTA TIDAK TERSIMPAN :\r\nID KOLEKTOR ATAU NIK TIDAK LENGKAP.";
    static constexpr char NotStoredDataText[] =
        "PESERTA TIDAK TERSIMPAN :\r\nPERIODE ATAU PENGHASILAN TIDAK VALID.";
    static constexpr char NotStoredTableText[] =
        "PESERTA TIDAK TERSIMPAN :\r\nTABEL ANGGOTA TIDAK DAPAT DITULIS.";

private:
    void FormCreate();
    void cbxProvinsiPekerjaanChange();
    void btnHitungIuranClick();
    void btnSimpanClick();
    void buClearClick();
    void showInfo(const QByteArray &Text);
    // Runs a handler unless another one runs (an exchange lets clicks through).
    void guarded(void (Tf_BPJSTKInput::*Handler)());
    QByteArray periodText() const;

    std::unique_ptr<labour::LabourRequests> m_requests;
    std::unique_ptr<labour::ContributionPanel> m_panel;
    QByteArray m_nik;
    QByteArray m_collectorId;
    QByteArray m_name;
    bool m_stored = false;
    QByteArray m_storedRow;
    bool m_running = false;
};
