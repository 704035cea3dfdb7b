// Libraries that most runs never need (file transfers, the print spooler) are opened on their
// first use rather than linked: every start would otherwise load them and what they need.
#pragma once

#include <QLibrary>

// Target gets Name's address in Library; false when the library or the name is missing.
template <class Function> bool resolveSymbol(QLibrary &Library, const char *Name, Function &Target)
{
    Target = reinterpret_cast<Function>(Library.resolve(Name));
    return Target != nullptr;
}
