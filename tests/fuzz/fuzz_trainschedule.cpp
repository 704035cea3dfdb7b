// Arbitrary bytes as the host's train schedule file: every offer is read by position, so no field
// runs past its width and the key comes from its own piece; no train name runs past 30
// characters, and the texts drawn from an offer (travel time, clock times) never fail.

#include "travel/trainSchedule.h"
#include "vkunit/vkUtility.h"

#include <QDate>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{

bool digits(const QByteArray &text)
{
    if (text.isEmpty())
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const bool roundTrip = !input.isEmpty() && (quint8(input[0]) & 1);
    const TScheduleFile file = parseScheduleFile(input, roundTrip);
    if (!roundTrip && !file.inbound.isEmpty())
        std::abort();

    QByteArray flat = input;
    flat.replace('\r', QByteArray()).replace('\n', QByteArray());
    const QDate travel(2024, 3, 16);
    for (const QList<TScheduleTrain> *direction : {&file.outbound, &file.inbound}) {
        if (direction->size() > flat.count('#'))
            std::abort();
        for (const TScheduleTrain &train : *direction) {
            if (train.name.size() > 30 || train.number.size() > 3)
                std::abort();
            for (const TTrainOffer &offer : train.offers) {
                if (offer.seats.size() > 3 || offer.adultFare.size() > 6 ||
                    offer.infantFare.size() > 6 || offer.departure.size() > 4 ||
                    offer.arrival.size() > 4 || offer.arrivalDate.size() > 8 ||
                    offer.key.size() > 30 || !flat.contains(offer.key))
                    std::abort();
                const QByteArray duration =
                    travelTimeText(travel, offer.departure, offer.arrivalDate, offer.arrival);
                if (!duration.isEmpty() && !duration.contains(" J "))
                    std::abort();
                if (digits(offer.departure) && offer.departure.size() == 4 &&
                    clockText(offer.departure).size() != 5)
                    std::abort();
                GroupThousands(offer.adultFare);
                trainKeyPart(offer.key, 4);
                classText(offer.classLetter);
            }
        }
    }
    return 0;
}
