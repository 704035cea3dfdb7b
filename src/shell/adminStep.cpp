/*
 * Judges an administration answer in two stages and words its failure for the user. The general
 * step judgement comes first, and only an accepted answer of a checked code is unpacked for
 * checkAdminReply, which can still turn it into a failed step. DmAdminLink supplies the replies
 * through the data module.
 */
#include "shell/adminStep.h"

#include "host/uHostAuth.h"
#include "host/u_DM.h"

TStepResult adminStep(const QByteArray &Answer, const QByteArray &Code, const QByteArray &SubCode,
                      ExchangeFailure Failure)
{
    HostReply reply;
    reply.answer = Answer;
    reply.failure = Failure;
    const TStepResult result = judgeStep(reply, AcceptanceRule::Field39Only);
    if (!result.accepted() || !adminAnswerChecked(Code, SubCode))
        return result;
    TIsoZUV message;
    message.Unpack(result.answer.body());
    return checkAdminReply(message) ? result : checkFailedStep(result.answer);
}

bool adminFailureShown(const TStepResult &Result)
{
    return Result.noAnswer() && TDM::AdminFailureShown(Result.answer.failure());
}

QByteArray adminFailureText(const TStepResult &Result)
{
    // Text that is only blanks counts as missing, so the box falls back to the refusal code or the
    // no-answer text.
    if (!Result.text.trimmed().isEmpty())
        return Result.text;
    if (Result.refused())
        return "PERMINTAAN DITOLAK SERVER ADMINISTRASI (RC " + Result.code + ")";
    return "GAGAL MENERIMA RESPONSE DARI SERVER ADMINISTRASI";
}

HostReply DmAdminLink::send(const QByteArray &Data48, const QByteArray &Code)
{
    HostReply reply;
    reply.failure = dataModule().SendAdminRequest(Data48, Code, true, reply.answer);
    return reply;
}

DmAdminLink &dmAdminLink()
{
    static DmAdminLink link;
    return link;
}
