/*
 * Ties menu action names to the code that opens their screens. Nothing is opened during
 * registration: each form lambda builds a new form for the parent it is given when it is called.
 */
#include "shell/shellScreens.h"

#include "shell/formHost.h"
#include "shell/u_EditProfile.h"
#include "shell/u_InputBuktiSetorFtp.h"
#include "shell/u_cekpelunasan.h"
#include "shell/u_LapMultibillerFTP.h"
#include "shell/u_RegistrasiMobile.h"
#include "shell/u_TiketDeposit.h"
#include "shell/u_konfigClient.h"
#include "shell/u_update.h"

void RegisterShellScreens()
{
    // Each shell screen of the menu adds its RegisterWorkForm line here.
    RegisterWorkForm("actRekapMultibillFTP",
                     [](QWidget *parent) { return new Tf_LapMultibillerFTP(parent); });
    RegisterWorkForm("actSetorUangFtp",
                     [](QWidget *parent) { return new TF_InputBuktiSetorFtp(parent); });
    // The names mix the prefixes "ac" and "act", so a name has to be copied exactly, not formed by
    // pattern.
    RegisterWorkForm("acKonfig", [](QWidget *parent) { return new Tf_konfigClient(parent); });
    RegisterWorkForm("acCekPelunasan", [](QWidget *parent) { return new TF_cekpelunasan(parent); });
    RegisterWorkForm("actRegisterMobile",
                     [](QWidget *parent) { return new Tf_RegistrasiMobile(parent); });
    RegisterWorkForm("actTiketDeposit", [](QWidget *parent) { return new Tf_TiketDeposit(parent); });
    RegisterWorkForm("actEditProfil", [](QWidget *parent) { return new Tf_EditProfile(parent); });
    // A command, not a work form: it returns no widget, and the menu window passed to it is not
    // used.
    RegisterMenuCommand("acUpdateSistem", [](TF_MenuUtama &) { ShowUpdater(); });
}
