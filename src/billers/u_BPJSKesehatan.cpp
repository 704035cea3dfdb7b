/*
 * Sets up the base contribution screen for one fixed product and entry, and registers this screen
 * and Tf_Asuransi as factories under their menu action names.
 */
#include "billers/u_BPJSKesehatan.h"

#include "billers/u_Asuransi.h"

#include "shell/formHost.h"

#include "host/serviceEntries.h"

namespace
{

ContributionFlow healthFlow()
{
    ContributionFlow flow;
    flow.entry = ServiceEntry::HealthInsurance;
    return flow;
}

} // namespace

Tf_BPJSKesehatan::Tf_BPJSKesehatan(QWidget *parent) : TContributionForm(parent, healthFlow())
{
    setObjectName(QStringLiteral("Tf_BPJSKesehatan"));
    setProductCode(HealthProduct);
}

void RegisterInsuranceForms()
{
    // Registration hands over a factory; no form is built here.
    RegisterWorkForm("actBPJSKesehatan",
                     [](QWidget *parent) -> QWidget * { return new Tf_BPJSKesehatan(parent); });
    RegisterWorkForm("actAsuransi",
                     [](QWidget *parent) -> QWidget * { return new Tf_Asuransi(parent); });
}
