// The state health insurance screen (product 900001 on entry 33): one participant's contribution
// for 1 to 12 months, by virtual-account number, with the phone number the host may ask for.
#pragma once

#include "billers/contributionForm.h"

inline constexpr char HealthProduct[] = "900001";

class Tf_BPJSKesehatan : public TContributionForm
{
    Q_OBJECT
public:
    explicit Tf_BPJSKesehatan(QWidget *parent = nullptr);
};

// Makes the health insurance and insurance screens available to their menu actions.
void RegisterInsuranceForms();
