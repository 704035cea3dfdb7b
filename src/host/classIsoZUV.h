#pragma once

// The host's dialect: the ISO 8583 model with the host's field table.

#include "host/classIso8583.h"

class TIsoZUV : public TIso8583
{
public:
    TIsoZUV();

    // Names, length codes and padding of the dialect's fields.
    void InitFieldTable();
};
