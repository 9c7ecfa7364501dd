/*
 * Turns an import plan and its source address book into the Japanese text the desktop shows. The
 * report walks the plan's records in file order and gives one row for a refused record or one for
 * each entry, with wording from the refusal and note helpers. The summary line and the message
 * after storing count outcomes of the same plan. A shortfall of free numbers governs both the rows
 * and the summary: while it is above zero, neither promises that anything will be stored. No state
 * is kept between calls and the plan is only read.
 */
#include "app/import_report_rows.h"

#include <algorithm>
#include <cstdio>

#include "contacts/contact_text.h"

namespace {

// Pads with leading zeros to at least four digits: 7 becomes 0007 and 1234 stays as it is. The
// buffer holds seven characters and the terminator, and snprintf cuts anything longer.
std::string FourDigits(int number) {
    char text[8];
    std::snprintf(text, sizeof text, "%04d", number);
    return text;
}

// The counter word is part of the result, so callers append the next words directly: Count(3)
// followed by を登録 reads 3 件を登録.
std::string Count(int count) { return std::to_string(count) + " 件"; }

// An empty result is a signal, not a text: ImportReportRows then falls back to the wording stored
// in the record. The switch has no default label, so a compiler that checks enum switches can
// point out a new kind without a text.
std::string RefusalReason(const ContactRefusal& why) {
    switch (why.Kind) {
        case RefusalKind::None:
            return {};
        case RefusalKind::NoPhone:
            return "電話番号がありません";
        case RefusalKind::NoWorkPhone:
            return "勤務先の電話番号がありません";
        case RefusalKind::NoMobilePhone:
            return "携帯の電話番号がありません";
        case RefusalKind::CannotDial:
            return "「" + why.Character + "」は電話番号に使えない文字です";
        case RefusalKind::CannotWait:
            return "「" + why.Character + "」（ウェイト）は電話番号に使えない文字です";
        case RefusalKind::NoDigits:
            return "電話番号に数字がありません";
        case RefusalKind::TooLong:
            return "電話番号が 24 文字を超えています";
        case RefusalKind::UsageListFull:
            return "用途 " + std::to_string(why.Usage) + " の一覧は既に 30 件です";
        case RefusalKind::NotRead:
            return "ファイルのこの連絡先を読み取れません（" + why.Problem + "）";
    }
    return {};
}

// Detail is inserted as it stands, and its sense depends on the kind: a number of bytes for a cut
// name, a number of characters for a cut reading, the reading itself where it was left out.
std::string NoteText(const ContactNote& note) {
    switch (note.Kind) {
        case ContactNoteKind::NameCharactersReplaced:
            return "名前の登録できない文字を置き換えました（" + note.Detail + "）";
        case ContactNoteKind::NameControlBlanked:
            return "名前の制御文字を空白にしました";
        case ContactNoteKind::NameSignsBlanked:
            return "名前の " + note.Detail + " を空白にしました";
        case ContactNoteKind::NameCut:
            return "名前を " + note.Detail + " バイトに切り詰めました";
        case ContactNoteKind::ReadingLeftOut:
            return "ヨミガナ「" + note.Detail + "」はカナ以外を含むため省きました";
        case ContactNoteKind::ReadingInLatin:
            return "ヨミガナ「" + note.Detail + "」はローマ字のため省きました";
        case ContactNoteKind::ReadingControlBlanked:
            return "ヨミガナの制御文字を空白にしました";
        case ContactNoteKind::ReadingSignsBlanked:
            return "ヨミガナの " + note.Detail + " を空白にしました";
        case ContactNoteKind::ReadingCut:
            return "ヨミガナを " + note.Detail + " 文字に切り詰めました";
    }
    return {};
}

// The separator goes in only between two non-empty parts, so none can lead or trail. Appending A,
// an empty part and then B to an empty text gives A、B.
void Append(std::string& text, const std::string& part) {
    if (part.empty()) return;
    if (!text.empty()) text += "、";
    text += part;
}

}  // namespace

std::vector<ImportReportRow> ImportReportRows(const ImportPlan& plan) {
    // With too few free numbers nothing is stored, so no row may show a number.
    const bool storing = plan.Shortfall() == 0;
    std::vector<ImportReportRow> rows;
    for (std::size_t i = 0; i < plan.Records.size(); ++i) {
        const RecordPlacement& record = plan.Records[i];
        std::string notes;
        // Notes concern the contact as a whole, so they are joined once and then repeated in the
        // reason of each of its entry rows. The row of a refused record leaves them out.
        for (const ContactNote& note : record.Notes) Append(notes, NoteText(note));
        ImportReportRow row;
        row.Record = static_cast<int>(i) + 1;
        // A list row shows one line: control characters in caret notation.
        row.Name = PrintableText(record.Name);
        // A record without entries must take this path too: the entry loop below would run zero
        // times and the contact would be missing from the report.
        if (record.Refused() || record.Entries.empty()) {
            row.Result = ImportRowResult::Refused;
            row.Phone = PrintableText(record.Why.Number);
            row.ResultText = "× 登録不可";
            row.Reason = RefusalReason(record.Why);
            // A refusal not given as a value yet is shown as the import words it.
            if (row.Reason.empty()) row.Reason = record.Refusal;
            // Done after the fallback, so that both wordings pass through PrintableText; a reason
            // can quote a character or problem text that came from the file.
            row.Reason = PrintableText(row.Reason);
            rows.push_back(std::move(row));
            continue;
        }
        for (const EntryPlacement& entry : record.Entries) {
            // Each entry starts from a fresh copy that carries only the record number and the
            // printable name, so nothing set for one entry leaks into the next.
            ImportReportRow line = row;
            line.Phone = entry.Phone;
            std::string reason;
            switch (entry.Outcome) {
                case EntryOutcome::Imported:
                    if (storing) {
                        line.Result = ImportRowResult::Stored;
                        line.ResultText = "登録";
                        line.SpeedDial = FourDigits(entry.Number);
                    } else {
                        // A shortfall stops the whole import, so even an entry planned as imported
                        // is listed as having no room, in line with the summary.
                        line.Result = ImportRowResult::NoRoom;
                        line.ResultText = "× 登録しない";
                        reason = "範囲の空きが足りないため登録しません";
                    }
                    break;
                case EntryOutcome::Updated:
                    line.Result = ImportRowResult::Updated;
                    line.ResultText = "更新";
                    // Under a shortfall the number is withheld and the reason says that the update
                    // will not take place.
                    if (storing) line.SpeedDial = FourDigits(entry.Number);
                    reason = storing ? "登録済みの名前とヨミガナを更新します"
                                     : "範囲の空きが足りないため更新しません";
                    break;
                case EntryOutcome::Duplicate:
                    line.Result = ImportRowResult::Skipped;
                    line.ResultText = "－ 重複";
                    // The number goes into the reason and not into SpeedDial, which is filled only
                    // where this entry itself will be stored.
                    reason = "短縮番号 " + FourDigits(entry.Number) + " に登録済みです";
                    break;
                case EntryOutcome::NoFreeNumber:
                case EntryOutcome::UsageListFull:
                    line.Result = ImportRowResult::NoRoom;
                    line.ResultText = "× 登録しない";
                    reason = "範囲の空きが足りないため登録しません";
                    break;
            }
            // The reason of the outcome comes first and the notes follow. A stored entry has no
            // reason of its own, so its notes stand alone without a separator.
            Append(reason, notes);
            line.Reason = PrintableText(reason);
            rows.push_back(std::move(line));
        }
    }
    return rows;
}

// The shortfall is handled first, because the counts below describe an import that would not
// happen. With a shortfall of 1, 5 numbers needed and 4 free, the line ends in （必要 5 件・空き 4 件）.
std::string ImportSummaryLine(const ImportPlan& plan) {
    if (const int shortfall = plan.Shortfall(); shortfall > 0) {
        return "空きが " + Count(shortfall) + "足りないため登録できません（必要 " +
               Count(plan.NeededNumbers) + "・空き " + Count(plan.FreeNumbers) + "）";
    }
    const int stored = plan.Count(EntryOutcome::Imported);
    const int updated = plan.Count(EntryOutcome::Updated);
    std::string others;
    if (const int skipped = plan.Count(EntryOutcome::Duplicate); skipped > 0) {
        others = "重複 " + Count(skipped);
    }
    if (const int refused = plan.RefusedRecords(); refused > 0) {
        if (!others.empty()) others += "・";
        others += "登録不可 " + Count(refused);
    }
    // The brackets are added only around existing text. One duplicate and two refused records give
    // （重複 1 件・登録不可 2 件）; with neither, nothing follows the sentence.
    if (!others.empty()) others = "（" + others + "）";
    if (stored == 0 && updated == 0) return "登録するものがありません" + others;
    std::string line = "登録すると ";
    // The three parts combine into one sentence: 3 stored and 2 updated read 登録すると 3 件を登録し、2
    // 件を更新します, while a count of zero drops its part and the joining し、.
    if (stored > 0) line += Count(stored) + "を登録";
    if (stored > 0 && updated > 0) line += "し、";
    if (updated > 0) line += Count(updated) + "を更新";
    return line + "します" + others;
}

// Counts contacts and not numbers: a contact with several phones adds one to the second figure.
std::string ImportFoundText(const AddressBook& book) {
    const auto withPhone = std::count_if(book.Contacts.begin(), book.Contacts.end(),
                                         [](const Contact& c) { return !c.Phones.empty(); });
    return "連絡先 " + Count(static_cast<int>(book.Contacts.size())) + "（電話番号あり " +
           Count(static_cast<int>(withPhone)) + "）";
}

// Only the last component of the path is quoted, not the folder. Each message states the problem
// on its first line and what to choose instead below it.
std::string ImportProblemMessage(ImportProblem problem, const std::filesystem::path& file) {
    const std::string name = "「" + file.filename().string() + "」";
    switch (problem) {
        case ImportProblem::None:
        case ImportProblem::TooFewNumbers:
            return {};
        case ImportProblem::Unreadable:
            return name + "を読み込めません。\n別のファイルを選択して下さい。";
        case ImportProblem::NotDecoded:
            return name +
                   "の文字コードを判別できません。\n"
                   "UTF-8 または Shift_JIS のアドレス帳ファイルを選択して下さい。";
        case ImportProblem::NoContact:
            return name + "には連絡先がありません。\n別のファイルを選択して下さい。";
        case ImportProblem::NoColumns:
            return name +
                   "にはアドレス帳の列（名前・電話番号）が見つかりません。\n"
                   "vCard またはアドレス帳の CSV ファイルを選択して下さい。";
        case ImportProblem::PhoneBookFile:
            return name +
                   "はこのツールの電話帳ファイルです。アドレス帳ではありません。\n"
                   "電話帳ファイルは「電話帳ファイル」から読み込んで下さい。";
    }
    return {};
}

// Finds the lowest and highest number over the puts, which therefore need not be sorted: 105, 101
// and 103 give 短縮番号 0101～0105, and a single put gives one number. The range is only a span;
// numbers inside it may be untouched.
std::string ImportStoredMessage(const ImportPlan& plan) {
    int first = -1;
    int last = -1;
    for (const PlannedPut& put : plan.Puts) {
        // A negative first means that no put has been seen yet. Without this test std::min would
        // keep the starting -1.
        first = first < 0 ? put.Number : std::min(first, put.Number);
        last = std::max(last, put.Number);
    }
    const int stored = plan.Count(EntryOutcome::Imported);
    const int updated = plan.Count(EntryOutcome::Updated);
    std::string where = first == last ? "短縮番号 " + FourDigits(first)
                                      : "短縮番号 " + FourDigits(first) + "～" + FourDigits(last);
    std::string text = where + " に ";
    if (stored > 0) text += Count(stored) + "を登録";
    if (stored > 0 && updated > 0) text += "し、";
    if (updated > 0) text += Count(updated) + "を更新";
    text +=
        "しました。\n"
        "電話帳ファイルに保存するか主装置に書込するまで、この内容はツールの中だけにあります。";
    return text;
}
