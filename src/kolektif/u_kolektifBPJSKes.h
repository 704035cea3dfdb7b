// The state health insurance collective list (category "900001", entry 33): a member is the
// last 11 characters of its number, checked with the host, stored with its mobile number.
#pragma once

#include "kolektif/collectiveListForm.h"

class Tf_KolektifBPJSKes : public TCollectiveListForm
{
    Q_OBJECT
public:
    explicit Tf_KolektifBPJSKes(QWidget *parent = nullptr);

    QLineEdit *txtNoHP;

    // The last 11 characters of the trimmed number: the member's key.
    static QByteArray memberKey(const QByteArray &Number);

protected:
    void btnTambahAnggotaClick() override;
    QList<QList<QByteArray>> storedMembers(const QByteArray &CollectorId) const override;
    void membersShown() override;
};
