// The records an import refused, as a CSV the user can mend and import again: the source's own
// columns (a vCard source: the columns of export's CSV) and a last column 理由 with the reason.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "contacts/contact.h"
#include "contacts/contact_placement.h"

// UTF-8 with a byte-order mark; only the column line when nothing was refused.
std::string ImportRejectsCsv(const AddressBook& book, const ImportPlan& plan);

// Takes one refused record: the contact as read and the reason's English text.
using RejectedRecordSink = std::function<void(const Contact& contact, const std::string& refusal)>;

// The same file for a book whose refused records are handed over one at a time: `each` gives
// them to the sink it is called with, in the file's order. `columns` is the book's column line
// (empty for vCard).
std::string ImportRejectsCsv(const std::vector<std::string>& columns,
                             const std::function<void(const RejectedRecordSink&)>& each);
