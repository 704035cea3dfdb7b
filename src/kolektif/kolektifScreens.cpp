#include "kolektif/kolektifScreens.h"

#include "kolektif/u_PaymentKolektifBPJSKes.h"
#include "kolektif/u_PaymentKolektifBPJSTK.h"
#include "kolektif/u_PaymentKolektifMB.h"
#include "kolektif/u_PaymentKolektifPLN.h"

#include "shell/formHost.h"

void RegisterKolektifScreens()
{
    RegisterWorkForm("actBayarMudahPLN",
                     [](QWidget *parent) { return new Tf_PaymentKolektifPLN(parent); });
    RegisterWorkForm("actBayarMudahMB",
                     [](QWidget *parent) { return new Tf_PaymentKolektifMB(parent); });
    RegisterWorkForm("actBayarMudahBPJS",
                     [](QWidget *parent) { return new Tf_PaymentKolektifBPJSKes(parent); });
    RegisterWorkForm("actBayarMudahBPJSTK",
                     [](QWidget *parent) { return new Tf_PaymentKolektifBPJSTK(parent); });
}
