#include "tables/LookupFiles.h"

namespace kov {

TLookupFileState LookupFiles;

TLookupColumnRec* TLookupFileRec::Column(int32_t Col) const {
  for (TLookupColumnRec* c = FirstColumn.get(); c; c = c->Next.get())
    if (c->Number == Col) return c;
  return nullptr;
}

Extended TLookupFileRec::Value(int32_t Row, int32_t Col) const {
  const TLookupColumnRec* c = Column(Col);
  if (!c || Row < 1 || Row > static_cast<int32_t>(c->Values.size())) return BlankValue;
  return c->Values[Row - 1];
}

void TLookupFileState::Reset() { List.reset(); }

void TLookupFileState::ReleaseUnkept() {}

int32_t FindLookupTable(const std::string&, TLookupFileRec*& FileRec) {
  FileRec = nullptr;
  return 0;
}

TLookupFileRec* LookupFileByTag(int32_t Number) {
  for (TLookupFileRec* r = LookupFiles.List.get(); r; r = r->Next.get())
    if (r->Tag == Number) return r;
  return nullptr;
}

void RefreshLookupFile(TLookupFileRec*) {}

void OpenLookupFile(TLookupFileRec*&, TLookupFileRec*, const std::string&, int32_t) {}

void ReadLookupTextFile(const std::string&, TLookupFileRec*) {}

Extended ColumnValueArgument(int32_t, TLookupFileRec*, int32_t) { return BlankValue; }

int32_t ColumnNumberByName(const std::string&, TLookupFileRec*, int32_t) { return 0; }

Extended LookupFileStatistic(TLookupFileRec*, int32_t, const std::string&, int32_t, int32_t,
                             int32_t) {
  return -999.0L;
}

int32_t ReadLookupFile(const std::string&, const std::string&, bool) { return 0; }

void GetLookupTabName(const std::string&, bool, std::string& Name) { Name.clear(); }

bool WriteLookupFile(const std::string&, int32_t, bool, bool, bool, bool, bool, bool) {
  return false;
}

}  // namespace kov
