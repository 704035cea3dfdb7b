/*
 * Pairs eight action names with small factories and hands each pair to RegisterWorkForm. A factory
 * builds its collective form, with the parent it is given, only when it is called.
 */
#include "kolektif/kolektifScreens.h"

#include "kolektif/u_PaymentKolektifBPJSKes.h"
#include "kolektif/u_PaymentKolektifBPJSTK.h"
#include "kolektif/u_PaymentKolektifMB.h"
#include "kolektif/u_PaymentKolektifPLN.h"
#include "kolektif/u_kolektifBPJSKes.h"
#include "kolektif/u_kolektifBPJSTK.h"
#include "kolektif/u_kolektifPDAM.h"
#include "kolektif/u_kolektifPLN.h"

#include "shell/formHost.h"

void RegisterKolektifScreens()
{
    // The factories capture nothing, so they stay valid after this function has returned.
    RegisterWorkForm("actBayarMudahPLN",
                     [](QWidget *parent) { return new Tf_PaymentKolektifPLN(parent); });
    RegisterWorkForm("actBayarMudahMB",
                     [](QWidget *parent) { return new Tf_PaymentKolektifMB(parent); });
    RegisterWorkForm("actBayarMudahBPJS",
                     [](QWidget *parent) { return new Tf_PaymentKolektifBPJSKes(parent); });
    RegisterWorkForm("actBayarMudahBPJSTK",
                     [](QWidget *parent) { return new Tf_PaymentKolektifBPJSTK(parent); });
    // Each collective screen adds its RegisterWorkForm line here.
    RegisterWorkForm("actKolektif", [](QWidget *parent) { return new Tf_Kolektif(parent); });
    RegisterWorkForm("actKolektifPdam",
                     [](QWidget *parent) { return new Tf_KolektifPDAM(parent); });
    RegisterWorkForm("actKolektifBpjsKes",
                     [](QWidget *parent) { return new Tf_KolektifBPJSKes(parent); });
    // Unlike its three neighbours, this name has no "actKolektif" prefix. "actBayarMudahBPJSTK"
    // above is a separate entry that builds a different form.
    RegisterWorkForm("actBPJSTK", [](QWidget *parent) { return new Tf_KolektifBPPJSTK(parent); });
}
