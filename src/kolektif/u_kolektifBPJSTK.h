// The labour social insurance collective list (category "999981", entry 21): a member's NIK is
// checked with the labour host (step "06"), then the member entry form takes and stores the
// member's data; "EDIT PELANGGAN" opens it on a listed member. The grid's hidden fourth column
// holds each member's stored row with "#" for "|".
#pragma once

#include "kolektif/collectiveListForm.h"

class Tf_BPJSTKInput;

namespace labour
{
class LabourRequests;
}

class Tf_KolektifBPPJSTK : public TCollectiveListForm
{
    Q_OBJECT
public:
    explicit Tf_KolektifBPPJSTK(QWidget *parent = nullptr);
    ~Tf_KolektifBPPJSTK() override;

    QPushButton *btnEdit;

    // The hidden row of the selected member; empty when none is selected.
    QByteArray selectedRowText() const;

protected:
    void btnTambahAnggotaClick() override;
    void btnEditClick();
    QList<QList<QByteArray>> storedMembers(const QByteArray &CollectorId) const override;
    bool markMemberDeleted(int Row) override;

private:
    std::unique_ptr<labour::LabourRequests> m_requests;
};
