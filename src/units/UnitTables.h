// The units list and the constants list the program reads at start-up (from
// the data folder or a distributable program's file), with the state of the
// look-ups over them. One object, one reset.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "units/NamedConstants.h"  // TConstantRec
#include "units/UnitsList.h"       // TUnitRec

namespace kov {

// Upper-case names of the unit records, kept beside the chain so that a
// look-up does not convert every name again. Rebuilt whenever the chain changes.
struct TUpperNameCache {
  std::vector<std::pair<std::string, TUnitRec*>> Names;  // in chain order
  bool Valid = false;
};

struct TUnitTables {
  // ---- Units list
  // First and last record; nullptr when the list is empty.
  TUnitRec* UnitsList = nullptr;
  TUnitRec* UnitsListTail = nullptr;
  // The owner of the records (a deque keeps them in place as it grows); the
  // chain's links are plain pointers into it.
  std::deque<TUnitRec> UnitRecords;
  TUpperNameCache UpperNames;
  // 1 while the second and third readings of UnitConversionFactor run: name
  // look-ups then search from the tail, so the last of two equal names wins.
  uint8_t ReverseUnitSearch = 0;
  // Set by the unit-designations dialog when the user edited the designation
  // lists; they are written back at the end only when it is set.
  uint8_t UnitsListChanged = 0;
  // Where a distributable program keeps its unit block: the program file and
  // the block's offset (set by the reader of the distributable information
  // record; an empty name means none).
  std::string BundleProgramFile;
  int64_t BundleUnitBlockOffset = 0;

  // ---- Constants list
  // In display order (the constants dialog sorts it, Cancel and a reload
  // replace it).
  std::vector<TConstantRec> ConstantList;
  // A folder of the user's own (the remembered documents folder) that holds a
  // copy of the program's data: the constants were read from it and are
  // written back there. Empty: the program's data folder.
  std::string ConstantsFolder;
  // What compiled code names a constant by: the code word -7 is followed by an
  // index into this list of upper-case names, which only grows, so compiled
  // equations keep meaning the same constant whatever becomes of the order of
  // ConstantList.
  std::vector<std::string> ConstantReferenceNames;
  // Where each reference was last found in ConstantList (-1: not looked up),
  // valid while ConstantSlotsRevision equals ConstantListRevision.
  std::vector<int32_t> ConstantReferenceSlots;
  // Counts the changes of ConstantList's order or content.
  uint64_t ConstantListRevision = 0;
  uint64_t ConstantSlotsRevision = 0;
  // 1 when a $CONSTANT directive changed the value of an existing constant in
  // the current unit system; cleared by the compile driver and the reset.
  uint8_t DocumentConstants = 0;
  // +1 or -1: direction of the four comparers (changed by the constants dialog).
  int ConstantSortDirection = 1;
  // False when the last LoadConstants found no constants file (the main menu's
  // constants item is then disabled).
  bool ConstantsFileFound = false;
  // Offset of the constants block in a distributable program's file (0: none);
  // the file itself is BundleProgramFile.
  int64_t BundleConstantsOffset = 0;

  // Frees the units list and empties both lists.
  void Reset();
};
extern TUnitTables UnitTables;

}  // namespace kov
