// A speed-dial record file (sys-tan.txt or a .csv) as ReadRecordFile takes it: the header
// record's annotation, then the lines, in both modes (main unit's and local).
#include <algorithm>

#include "fuzz/fuzz_input.h"
#include "phonebook/header_record.h"
#include "phonebook/record_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text = FuzzText(data, size);
    if (HasFileHeaderRecord(text)) {
        (void)ParseHeaderAnnotation(text.substr(0, kFileHeaderSize));
        text.remove_prefix(std::min(text.size(), kFileHeaderSize));
    }
    ParseSpeedDialText(text, 0);
    ParseSpeedDialText(text, 1);
    return 0;
}
