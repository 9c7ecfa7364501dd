// vCard 2.1, 3.0 and 4.0 cards (RFC 2426, RFC 6350 and the 2.1 versit text) read into contacts:
// several cards a file, folded lines, quoted-printable values with their CHARSET, FN, N, ORG, the
// readings (X-PHONETIC-LAST-NAME / X-PHONETIC-FIRST-NAME, SOUND;X-IRMC-N, SORT-STRING, SORT-AS of
// N) and every TEL with its type. Other properties are passed over.
#pragma once

#include <string_view>

#include "contacts/contact.h"
#include "platform/text_encoding.h"

// `utf8` is the file's text in UTF-8 (see address_book_text.h); `fileCharset` is what the file
// was written in, the last charset tried for quoted-printable bytes whose CHARSET is not given.
// Never fails: lines outside a card and malformed lines are passed over; a card without its end
// or with a name or number that is not valid text in its charset comes with its Problem.
AddressBook ReadVCards(std::string_view utf8, TextCharset fileCharset);

// The same contacts handed to `take` one at a time, each as soon as its card is read.
void ReadVCardsEach(std::string_view utf8, TextCharset fileCharset, const ContactSink& take);
