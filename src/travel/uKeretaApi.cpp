/*
 * Resets the shared booking record, wholly or with SeatsSaved kept and the dates set to now.
 */
#include "travel/uKeretaApi.h"

#include "platform/uProgramClock.h"

void ResetTrainBooking()
{
    // Read out before the assignment below wipes it.
    const bool seatsSaved = KeretaApi.SeatsSaved;
    KeretaApi = TKeretaApi();
    KeretaApi.SeatsSaved = seatsSaved;
    const QDateTime now = ProgramNow();
    KeretaApi.DepartDate = now;
    KeretaApi.ReturnDate = now;
    for (TKeretaPenumpang &person : KeretaApi.Passengers)
        person.BirthDate = now;
}

void ResetKeretaApi()
{
    KeretaApi = TKeretaApi();
}
