// The network-management codes of field 70 and the processing codes of field 3. Requests to the
// administration server go through TDM::SendAdminRequest unless noted, report requests through
// TDM::SendReportRequest, and the echoes through TDM::SendHostEcho.
#pragma once

namespace AdminCode
{

inline constexpr char Login[] = "001";          // SendLogin; the login text in field 61
inline constexpr char HostEcho[] = "001";       // transaction host; the answer is not read
inline constexpr char BranchlessEcho[] = "002"; // transaction host; field 62: the FTP endpoint
inline constexpr char Balance[] = "200";        // RefreshBalance: balance and minimum
inline constexpr char DepositId[] = "500";
inline constexpr char Status[] = "501";            // server time, product masks, menu rights
inline constexpr char PaidBillLookup[] = "502";    // for a receipt reprint
inline constexpr char LoginPreCheck[] = "503";     // accepted versions, security-login flag
inline constexpr char InformationText[] = "504";   // field 48 "||"
inline constexpr char SecurityLogin[] = "505";     // get and set
inline constexpr char DepositSlipInsert[] = "506"; // admin and report: insert and settings
inline constexpr char DepositSlip[] = "508";       // the list ("001|") runs without busy window
inline constexpr char DailyPaidReport[] = "509";   // report
inline constexpr char Collective[] = "510";        // admin and report, sub-codes "001" to "010"
inline constexpr char Regencies[] = "608";         // report
inline constexpr char Districts[] = "609";         // report
inline constexpr char Villages[] = "610";          // report
inline constexpr char Location[] = "611";          // location check and registration
inline constexpr char Logout[] = "612";            // busy window off; the answer is not read
inline constexpr char TerminalEnrolment[] = "613";
inline constexpr char MobileAppRegistration[] = "614";
inline constexpr char AirtimeList[] = "615";
inline constexpr char WaterCompanyList[] = "616";
inline constexpr char GameVoucherList[] = "617";
inline constexpr char Registration[] = "618"; // payment-point registration and password reset
inline constexpr char DepositTicket[] = "619";
inline constexpr char AgentProfile[] = "620";

} // namespace AdminCode

namespace ProcessingCode
{

inline constexpr char Inquiry[] = "380000";
inline constexpr char Payment[] = "180000";
inline constexpr char FollowUp[] = "170000"; // further receipt sheet, status re-check
inline constexpr char Plane[] = "370000";    // schedule, booking and cancellation

} // namespace ProcessingCode
