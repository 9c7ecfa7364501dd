// How a failing comparison of contacts shows them.
#pragma once

#include <ostream>

#include "contacts/contact.h"

// GoogleTest finds this overload by argument type when a comparison of contacts fails. Phone kinds
// appear as their enum numbers, and SourceFields are left out.
inline void PrintTo(const Contact& c, std::ostream* os) {
    *os << "{FN=" << c.DisplayName << " N=" << c.FamilyName << "/" << c.GivenName
        << " ORG=" << c.Company << " reading=" << c.FamilyReading << "/" << c.GivenReading << "/"
        << c.Reading << " problem=" << c.Problem << " phones=";
    for (const ContactPhone& p : c.Phones)
        *os << p.Number << "(" << static_cast<int>(p.Kind) << ") ";
    *os << "}";
}
