// The records an import refused, as a CSV the user can mend and import again: the source's own
// columns (a vCard source: the columns of export's CSV) and a last column 理由 with the reason.
#pragma once

#include <string>

#include "contacts/contact.h"
#include "contacts/contact_placement.h"

// UTF-8 with a byte-order mark; only the column line when nothing was refused.
std::string ImportRejectsCsv(const AddressBook& book, const ImportPlan& plan);
