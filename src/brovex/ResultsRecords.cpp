/*
 * Builds the results records handed to the hook and keeps account of the texts behind them. A
 * mutex-guarded ledger maps each record's address to its UTF-16 texts and to whether the library
 * allocated the record. fill stores the texts there and points the record's fields into them; map
 * nodes do not move, so those pointers stay valid until freeResults erases the entry. fillResults
 * first drops any earlier entry for the same record.
 */
#include "ResultsRecords.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace brovex {

namespace {

struct Owned
{
    std::u16string fileName;
    std::u16string fileNames;
    // True for records made by newResults; only those are deleted on release.
    bool ownsRecord = false;
};

struct Ledger
{
    std::mutex mutex;
    std::map<TOpenDialogResults*, Owned> records;
    // Records never released go with the library.
    ~Ledger()
    {
        for (auto& [record, texts] : records)
            if (texts.ownsRecord)
                delete record;
    }
};

Ledger& ledger()
{
    static Ledger instance;
    return instance;
}

void fill(TOpenDialogResults* record, const QStringList& names, int filterIndex, bool owns)
{
    Owned texts;
    texts.ownsRecord = owns;
    if (!names.isEmpty())
        texts.fileName = names.first().toStdU16String();
    for (const QString& name : names) {
        texts.fileNames += name.toStdU16String();
        texts.fileNames += u'\0';
    }
    // Worked sizes: the names "a" and "bc" give "a\0bc\0\0", six units, so FileNamesSize is 12
    // bytes and FileNameSize is (1+1)*2 = 4. No names give a lone terminator, 2 bytes in each
    // size, and Successfull 0.
    texts.fileNames += u'\0';

    std::lock_guard guard(ledger().mutex);
    auto [it, inserted] = ledger().records.insert_or_assign(record, std::move(texts));
    (void)inserted;
    const Owned& o = it->second;
    *record = TOpenDialogResults();
    record->Successfull = names.isEmpty() ? 0 : 1;
    record->FileName = o.fileName.c_str();
    record->FileNameSize = std::int64_t((o.fileName.size() + 1) * sizeof(char16_t));
    record->FileCount = std::uint32_t(names.size());
    record->FileNames = o.fileNames.c_str();
    record->FileNamesSize = std::int64_t(o.fileNames.size() * sizeof(char16_t));
    record->FilterIndex = filterIndex;
}

} // namespace

TOpenDialogResults* newResults(const QStringList& names, int filterIndex)
{
    auto* record = new TOpenDialogResults();
    fill(record, names, filterIndex, true);
    return record;
}

void fillResults(TOpenDialogResults* record, const QStringList& names, int filterIndex)
{
    freeResults(record);
    fill(record, names, filterIndex, false);
}

void freeResults(TOpenDialogResults* record)
{
    // Declared outside the locked block, so an allocated record is deleted only after the mutex is
    // released.
    std::unique_ptr<TOpenDialogResults> owned;
    {
        std::lock_guard guard(ledger().mutex);
        const auto it = ledger().records.find(record);
        if (it == ledger().records.end())
            return;
        if (it->second.ownsRecord)
            owned.reset(record);
        else
            *record = TOpenDialogResults();
        ledger().records.erase(it);
    }
}

} // namespace brovex
