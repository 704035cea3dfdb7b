/*
 * Calls the register function of each product screen group, one after another and with no result
 * to check; a new group needs both its include above and its call below, or its menu actions find
 * no screen.
 */
#include "billers/billerScreens.h"

#include "billers/u_BPJSKesehatan.h"
#include "billers/u_Multipayment.h"
#include "billers/u_Bpjs.h"
#include "billers/u_Televisi.h"
#include "billers/u_VoucherGame.h"
#include "billers/u_pdam.h"
#include "billers/u_WKETransfer.h"
#include "billers/u_praindosat.h"
#include "billers/u_plnPostpaidVX.h"
#include "billers/u_plnprepaidvx.h"
#include "billers/u_telkomunikasi.h"

void RegisterBillerScreens()
{
    RegisterPrepaidForms();
    RegisterPostpaidForms();
    RegisterPayTvForms();
    RegisterLabourForms();
    RegisterTelecomForm();
    RegisterInsuranceForms();
    RegisterGameVoucherForms();
    RegisterAirtimeForms();
    RegisterWaterForm();
    RegisterMultipaymentForm();
    RegisterBranchlessForms();
}
