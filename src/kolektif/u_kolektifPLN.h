// The electricity postpaid collective list (category "100301", entry 1): members are checked
// with the postpaid host before they are listed.
#pragma once

#include "kolektif/collectiveListForm.h"

class Tf_Kolektif : public TCollectiveListForm
{
    Q_OBJECT
public:
    explicit Tf_Kolektif(QWidget *parent = nullptr);

protected:
    void btnTambahAnggotaClick() override;
};
